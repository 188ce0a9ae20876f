#pragma once

#include <juce_opengl/juce_opengl.h>
#include <memory>
#include <vector>

// The curve surface's drawing kit: vertex formats, drawables that own GL buffer objects and a
// shader program, and the shader sources. It knows nothing about curves. Everything here runs
// on the thread that has the OpenGL context current, destruction included.
namespace kvn::GLUtils
{
// The margin the vertex shaders leave around the surface square, as fractions of the viewport:
// the curve's inlay, which the editing model and the phase markers use too.
constexpr float editorInlayX = 0.01f;
constexpr float editorInlayY = 0.02441f;

// Surface coordinates (-1..1 on both axes) and a colour that is not premultiplied.
struct Vertex
{
    float x, y, r, g, b, a;
};

// A vertex of an anti-aliased band: fakeTexCoord runs from -1 at one edge through 0 on the centre
// line to +1 at the other, and the band shaders turn it into an alpha falloff.
struct LineVertex
{
    float x, y, r, g, b, a, fakeTexCoord;
};

// One drawn list: its vertices and indices in two buffer objects.
struct VertexBuffer
{
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    int numIndices = 0;
    // Above 0: the list is a line strip drawn that many pixels wide; otherwise triangles.
    float lineWidth = -1.0f;
    GLenum mode = juce::gl::GL_TRIANGLES;
};

// The program's vertex inputs; null where the linked program has no such active attribute.
struct Attributes
{
    std::unique_ptr<juce::OpenGLShaderProgram::Attribute> position;
    std::unique_ptr<juce::OpenGLShaderProgram::Attribute> sourceColour;
    std::unique_ptr<juce::OpenGLShaderProgram::Attribute> fakeTexCoord;
};

// Lists of plain vertices drawn as triangles or line strips. The caller makes the program current
// (glUseProgram on shader->getProgramID()) before draw() and sets uniforms by their index.
class Shape
{
public:
    Shape() = default;
    ~Shape();

    // Replaces all buffers by one list; a lineWidth above 0 makes it a line strip.
    void setObjectData(const std::vector<Vertex>& vertices, const std::vector<unsigned>& indices, float lineWidth);
    // Replaces all buffers by one triangle list per pair.
    void setObjectData(const std::vector<std::vector<Vertex>>& vertexLists,
                       const std::vector<std::vector<unsigned>>& indexLists);
    // The same, list i taking lineWidths[i].
    void setObjectData(const std::vector<std::vector<Vertex>>& vertexLists,
                       const std::vector<std::vector<unsigned>>& indexLists, const std::vector<float>& lineWidths);

    // Builds the program (compile and link failures are silent) and its attribute handles;
    // the buffers stay.
    void createShader(juce::OpenGLContext& context, const juce::String& vertexShader,
                      const juce::String& fragmentShader);
    // Appends a handle for the uniform `name`; a name the program lacks still takes its index.
    void addUniform(const char* name);
    void draw();

    juce::OwnedArray<VertexBuffer> buffers;
    std::unique_ptr<juce::OpenGLShaderProgram> shader;
    std::vector<std::unique_ptr<juce::OpenGLShaderProgram::Uniform>> uniforms;
    std::unique_ptr<Attributes> attributes;

private:
    JUCE_DECLARE_NON_COPYABLE(Shape)
};

// Lists of band vertices, always drawn as triangles.
class LineShape
{
public:
    LineShape() = default;
    ~LineShape();

    void setObjectData(const std::vector<std::vector<LineVertex>>& vertexLists,
                       const std::vector<std::vector<unsigned>>& indexLists);
    void setObjectData(const std::vector<LineVertex>& vertices, const std::vector<unsigned>& indices);

    void createShader(juce::OpenGLContext& context, const juce::String& vertexShader,
                      const juce::String& fragmentShader);
    void draw();

    juce::OwnedArray<VertexBuffer> buffers;
    std::unique_ptr<juce::OpenGLShaderProgram> shader;
    std::unique_ptr<Attributes> attributes;

private:
    JUCE_DECLARE_NON_COPYABLE(LineShape)
};

// Shader sources in the legacy GLSL dialect; they reach the driver only through JUCE's
// translation to the dialect of the 3.2 context. Every vertex shader ends with the inlay.
extern const char* const plainFragmentShader;
extern const char* const inlayVertexShader;
extern const char* const texturedVertexShader;
extern const char* const texturedFragmentShader;
extern const char* const bandVertexShader;
extern const char* const bandFragmentShaderSquare;
extern const char* const bandFragmentShaderCubic;
extern const char* const trailVertexShader;
extern const char* const dotVertexShader;
} // namespace kvn::GLUtils
