#include "curve_editor/MSEGGLEditor.h"

namespace kvn
{
MSEGGLEditor::MSEGGLEditor(QuorvaneAudioProcessor&, QuorvaneEditor&, juce::AudioProcessorValueTreeState&,
                           ThreadSafeMSEGData&, juce::OpenGLContext&, const std::string&)
{
}

MSEGGLEditor::~MSEGGLEditor() = default;

void MSEGGLEditor::paint(juce::Graphics&) {}

void MSEGGLEditor::newOpenGLContextCreated(GLLineRenderMode mode)
{
    lineRenderMode.store(static_cast<int>(mode));
}

void MSEGGLEditor::renderOpenGL()
{
    framesRendered.fetch_add(1);
}

void MSEGGLEditor::freeAllContextObjects() {}

bool MSEGGLEditor::needsFrame() const
{
    return false;
}
} // namespace kvn
