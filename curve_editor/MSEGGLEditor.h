#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>
#include <atomic>
#include <string>

namespace kvn
{
class QuorvaneAudioProcessor;
class QuorvaneEditor;
class ThreadSafeMSEGData;

// How the surface draws its lines: as GL lines, or as anti-aliased triangles where the driver's
// widest line is too thin.
enum class GLLineRenderMode : int
{
    Lines = 0,
    FakeAA = 1
};

// The OpenGL surface of one curve. (Drawing and editing come with the curve surface's own work;
// until then it counts the calls of its render-thread hooks.)
class MSEGGLEditor : public juce::Component
{
public:
    MSEGGLEditor(QuorvaneAudioProcessor& processor, QuorvaneEditor& editor, juce::AudioProcessorValueTreeState& apvts,
                 ThreadSafeMSEGData& curve, juce::OpenGLContext& context, const std::string& index);
    ~MSEGGLEditor() override;

    void paint(juce::Graphics&) override;

    // Render thread only, called from the editor's renderer callbacks.
    void newOpenGLContextCreated(GLLineRenderMode mode);
    void renderOpenGL();
    void freeAllContextObjects();

    // Message thread: whether the next frame would show something new (a rebuilt curve, moving
    // play positions). The editor renders only when something visible changed.
    bool needsFrame() const;

    std::atomic<int> framesRendered { 0 };
    std::atomic<int> lineRenderMode { static_cast<int>(GLLineRenderMode::Lines) };
};
} // namespace kvn
