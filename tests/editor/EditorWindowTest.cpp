#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"
#include "toolkit/QuietX11Errors.h"
#include "toolkit/TemporaryHome.h"
#include "toolkit/ConfigFileManager.h"
#include <gtest/gtest.h>
#include <memory>

namespace
{
TEST(EditorWindow, OpensAtTheSavedZoomAndClearsTheProcessorsPointerWhenClosed)
{
    quietX11Errors();
    TemporaryHome home;
    kvn::QuorvaneConfigFileManager::getInstance().loadFromFile();

    kvn::QuorvaneAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(processor.openEditor, editor.get());
    EXPECT_EQ(editor->getWidth(), 1152);
    EXPECT_EQ(editor->getHeight(), 768);

    processor.editorBeingDeleted(editor.get());
    editor.reset();
    EXPECT_EQ(processor.openEditor, nullptr);
}
} // namespace
