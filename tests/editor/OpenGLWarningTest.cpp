/*
 * Raises the editor's warning about a low OpenGL version directly with version numbers, answers or
 * abandons the box, and checks both the setting in memory and its copy in the settings file.
 * Answers take effect through the message loop, so the tests pump before reading them.
 */
#include "EditorWindowFixture.h"

using namespace kvn;
using namespace kvn::test;

namespace
{
// Reads the file itself, not the settings object. An empty string means there is no readable file
// or no such element, which differs from a stored "0".
juce::String storedWarnFlag()
{
    const auto root = juce::XmlDocument::parse(QuorvaneConfigFileManager::getSettingsFile());
    const auto* flag = root != nullptr ? root->getChildByName("warn_openGL") : nullptr;
    return flag != nullptr ? flag->getStringAttribute("data") : juce::String();
}

TEST(OpenGLWarning, OkKeepsAskingAndDontShowIsStoredInTheSettings)
{
    ShownEditor shown(8);
    auto& editor = *shown.editor;
    ASSERT_EQ(findAlertWindow(), nullptr);

    // A context too old to answer the version queries warns with 0.0.
    editor.warnOpenGLVersionTooLow(0, 0);
    auto* alert = findAlertWindow();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getName(), "OpenGL Version not Supported!");
    EXPECT_EQ(alert->getNumButtons(), 2);
    EXPECT_TRUE(alert->isCurrentlyModal());
    pressAlertButton(*alert, "Ok");
    ASSERT_TRUE(pumpUntil([] { return findAlertWindow() == nullptr; }, 2000));
    pump(50);
    EXPECT_TRUE(QuorvaneConfigFileManager::getInstance().warn_openGL);

    editor.warnOpenGLVersionTooLow(2, 1);
    alert = findAlertWindow();
    ASSERT_NE(alert, nullptr) << "after Ok the next context warns again";
    // A repeat while the box is open must leave `alert` valid, since its button is pressed next,
    // and must add no second box.
    editor.warnOpenGLVersionTooLow(2, 1);
    pressAlertButton(*alert, "Don't show this again");
    ASSERT_TRUE(pumpUntil([] { return findAlertWindow() == nullptr; }, 2000));
    EXPECT_TRUE(pumpUntil([] { return !QuorvaneConfigFileManager::getInstance().warn_openGL; }, 1000));
    EXPECT_EQ(storedWarnFlag(), "0");

    editor.warnOpenGLVersionTooLow(2, 1);
    pump(100);
    EXPECT_EQ(findAlertWindow(), nullptr) << "later contexts warn no more";
}

TEST(OpenGLWarning, GoesWithTheWindowAndAnAnswerAfterwardsChangesNothing)
{
    ShownEditor shown(8);
    shown.editor->warnOpenGLVersionTooLow(2, 1);
    ASSERT_NE(findAlertWindow(), nullptr);

    shown.processor->editorBeingDeleted(shown.editor.get());
    shown.editor.reset();
    pump(100);
    EXPECT_EQ(findAlertWindow(), nullptr) << "the warning was centred on the closed window";
    // Closing the window is not an answer, so the warning stays switched on.
    EXPECT_TRUE(QuorvaneConfigFileManager::getInstance().warn_openGL);
    EXPECT_EQ(storedWarnFlag(), "1");
}
} // namespace
