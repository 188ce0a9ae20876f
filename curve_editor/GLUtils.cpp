/*
 * Puts vertex and index lists into OpenGL buffer objects, draws them, and holds the GLSL sources
 * for the programs that colour and move them. A list passes through upload into a VertexBuffer,
 * which a shape keeps until new data or its destructor deletes it. createShader builds the program
 * and looks up its attributes, and draw feeds the buffers to those attributes in the order they
 * were added. Drawing does not activate the program or set uniforms, so the caller does both
 * before draw. The calls go straight to OpenGL, so the context has to be active on the calling
 * thread.
 */
#include "curve_editor/GLUtils.h"

#include <cstddef>

namespace kvn::GLUtils
{
using namespace juce::gl;

namespace
{
// The GL names are deleted before clear destroys the records that hold them, because afterwards
// nothing could name those buffers. An empty array makes no GL call, so a shape that never
// received data passes through harmlessly.
void deleteBuffers(juce::OwnedArray<VertexBuffer>& buffers)
{
    for (auto* buffer : buffers)
    {
        glDeleteBuffers(1, &buffer->vertexBuffer);
        glDeleteBuffers(1, &buffer->indexBuffer);
    }
    buffers.clear();
}

// Copies both lists into GL memory, so the caller's vectors may change or go away afterwards. Both
// buffers stay bound on return, which is no problem for drawBuffers because it binds its own.
// Empty lists give a buffer with an index count of 0, which draws nothing.
template <typename VertexType>
VertexBuffer* upload(const std::vector<VertexType>& vertices, const std::vector<unsigned>& indices)
{
    auto buffer = std::make_unique<VertexBuffer>();
    glGenBuffers(1, &buffer->vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer->vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr) (vertices.size() * sizeof(VertexType)), vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &buffer->indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer->indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr) (indices.size() * sizeof(unsigned)), indices.data(),
                 GL_STATIC_DRAW);
    buffer->numIndices = (int) indices.size();
    // Ownership passes to the caller as a raw pointer; the callers here hand it straight to an
    // OwnedArray.
    return buffer.release();
}

// The width also picks the primitive: 1.5 makes the indices a line strip, while 0 or a negative
// width makes them separate triangles. The index list must have been built for the matching kind.
void setLineWidth(VertexBuffer& buffer, float lineWidth)
{
    buffer.lineWidth = lineWidth;
    buffer.mode = lineWidth > 0.0f ? GL_LINE_STRIP : GL_TRIANGLES;
}

// Buffer i comes from list i, so the order of the lists is the drawing order. With a null
// lineWidths the buffers keep the width and mode that a new VertexBuffer starts with.
template <typename VertexType>
void replaceBuffers(juce::OwnedArray<VertexBuffer>& buffers, const std::vector<std::vector<VertexType>>& vertexLists,
                    const std::vector<std::vector<unsigned>>& indexLists, const std::vector<float>* lineWidths)
{
    deleteBuffers(buffers);
    jassert(vertexLists.size() == indexLists.size());
    jassert(lineWidths == nullptr || lineWidths->size() == vertexLists.size());
    // Where the assertions are compiled out, unequal counts are cut to the shorter one: 5 vertex
    // lists with 4 index lists give 4 buffers, and nothing is read past an end.
    const size_t count = juce::jmin(vertexLists.size(), indexLists.size());
    for (size_t i = 0; i < count; ++i)
    {
        auto* buffer = buffers.add(upload(vertexLists[i], indexLists[i]));
        if (lineWidths != nullptr && i < lineWidths->size())
            setLineWidth(*buffer, (*lineWidths)[i]);
    }
}

// The GLSL linker drops attributes that do not affect the result, and their location is then -1,
// as it is for a program that did not link. Returning null for these lets pointAttribute and
// disableAttribute skip them instead of passing -1 on as a huge unsigned index.
std::unique_ptr<juce::OpenGLShaderProgram::Attribute> attributeIfActive(const juce::OpenGLShaderProgram& program,
                                                                        const char* name)
{
    if (glGetAttribLocation(program.getProgramID(), name) < 0)
        return {};
    return std::make_unique<juce::OpenGLShaderProgram::Attribute>(program, name);
}

// Compile and link problems leave a program that draws nothing; they are not reported.
std::unique_ptr<Attributes> buildProgram(std::unique_ptr<juce::OpenGLShaderProgram>& shader,
                                         juce::OpenGLContext& context, const juce::String& vertexShader,
                                         const juce::String& fragmentShader, bool withFakeTexCoord)
{
    shader = std::make_unique<juce::OpenGLShaderProgram>(context);
    // The sources are written in the old attribute and varying style; the JUCE helpers translate
    // them where the context needs newer GLSL. Linking is tried only if both stages compiled.
    if (shader->addVertexShader(juce::OpenGLHelpers::translateVertexShaderToV3(vertexShader))
        && shader->addFragmentShader(juce::OpenGLHelpers::translateFragmentShaderToV3(fragmentShader)))
        shader->link();

    // Locations are fixed by linking, so the lookup has to come after it.
    auto attributes = std::make_unique<Attributes>();
    attributes->position = attributeIfActive(*shader, "position");
    attributes->sourceColour = attributeIfActive(*shader, "sourceColour");
    // Without this the handle stays null, and drawBuffers passes over it.
    if (withFakeTexCoord)
        attributes->fakeTexCoord = attributeIfActive(*shader, "fakeTexCoord");
    return attributes;
}

// Describes the buffer bound to GL_ARRAY_BUFFER at the time of the call, so the vertex buffer must
// be bound first.
void pointAttribute(const std::unique_ptr<juce::OpenGLShaderProgram::Attribute>& attribute, GLint components,
                    size_t stride, size_t offset)
{
    if (attribute == nullptr)
        return;
    // With a buffer bound, OpenGL takes this pointer argument as a byte offset into it, not as an
    // address; hence the cast from a plain number.
    glVertexAttribPointer(attribute->attributeID, components, GL_FLOAT, GL_FALSE, (GLsizei) stride,
                          reinterpret_cast<const void*>(offset));
    glEnableVertexAttribArray(attribute->attributeID);
}

// Undoes pointAttribute after a draw, so that no array stays enabled for a later draw that uses
// other buffers or another program.
void disableAttribute(const std::unique_ptr<juce::OpenGLShaderProgram::Attribute>& attribute)
{
    if (attribute != nullptr)
        glDisableVertexAttribArray(attribute->attributeID);
}

// VertexType must match the type the buffers were uploaded with, since stride and offsets are
// taken from it and the buffers do not record it. The flag setLineWidth hides the function of that
// name here; when false, widths and modes are ignored and triangles are drawn.
template <typename VertexType>
void drawBuffers(const juce::OwnedArray<VertexBuffer>& buffers, const Attributes& attributes, bool setLineWidth)
{
    for (auto* buffer : buffers)
    {
        glBindBuffer(GL_ARRAY_BUFFER, buffer->vertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer->indexBuffer);
        // The line width is context state that outlives this call, so it is set again for each
        // buffer that has one. Triangles are not affected by it.
        if (setLineWidth && buffer->lineWidth > 0.0f)
            glLineWidth(buffer->lineWidth);

        // Two floats feed a vec4 attribute; OpenGL fills in z = 0 and w = 1, so the shaders can
        // use the position directly as clip coordinates.
        pointAttribute(attributes.position, 2, sizeof(VertexType), offsetof(VertexType, x));
        // Reads four floats starting at r, so the colour components must lie next to each other in
        // the vertex.
        pointAttribute(attributes.sourceColour, 4, sizeof(VertexType), offsetof(VertexType, r));
        // Decided at compile time, so Vertex does not need a fakeTexCoord member for this to
        // compile.
        if constexpr (std::is_same_v<VertexType, LineVertex>)
            pointAttribute(attributes.fakeTexCoord, 1, sizeof(VertexType), offsetof(VertexType, fakeTexCoord));

        // The null pointer means offset 0 in the bound index buffer. Primitive restart is not
        // switched on here: strips separated by a restart index need the caller to enable it
        // first.
        glDrawElements(setLineWidth ? buffer->mode : GL_TRIANGLES, buffer->numIndices, GL_UNSIGNED_INT, nullptr);

        disableAttribute(attributes.position);
        disableAttribute(attributes.sourceColour);
        disableAttribute(attributes.fakeTexCoord);
    }
}
} // namespace

// Deletes GL objects, so the shape has to be destroyed while its context still exists and is
// active.
Shape::~Shape()
{
    deleteBuffers(buffers);
}

// Replaces whatever the shape held, even several buffers, with a single one. A positive lineWidth
// makes the indices a line strip, otherwise they are triangles.
void Shape::setObjectData(const std::vector<Vertex>& vertices, const std::vector<unsigned>& indices, float lineWidth)
{
    deleteBuffers(buffers);
    setLineWidth(*buffers.add(upload(vertices, indices)), lineWidth);
}

void Shape::setObjectData(const std::vector<std::vector<Vertex>>& vertexLists,
                          const std::vector<std::vector<unsigned>>& indexLists)
{
    replaceBuffers(buffers, vertexLists, indexLists, nullptr);
}

// Strips and triangles can be mixed in one shape: widths of 0 and 2 draw the first list as
// triangles and the second as a strip of width 2.
void Shape::setObjectData(const std::vector<std::vector<Vertex>>& vertexLists,
                          const std::vector<std::vector<unsigned>>& indexLists, const std::vector<float>& lineWidths)
{
    replaceBuffers(buffers, vertexLists, indexLists, &lineWidths);
}

void Shape::createShader(juce::OpenGLContext& context, const juce::String& vertexShader,
                         const juce::String& fragmentShader)
{
    // Handles of the previous program would name its locations; they go with it.
    uniforms.clear();
    // The handles are replaced together with the program, because locations from the old one mean
    // nothing in the new one. Passing false leaves out the band coordinate, which Vertex data does
    // not supply.
    attributes = buildProgram(shader, context, vertexShader, fragmentShader, false);
}

// Needs createShader first, since the handle is looked up in the current program. Handles are kept
// in the order of these calls, and after another createShader they have to be added again.
void Shape::addUniform(const char* name)
{
    jassert(shader != nullptr);
    uniforms.push_back(std::make_unique<juce::OpenGLShaderProgram::Uniform>(*shader, name));
}

void Shape::draw()
{
    jassert(attributes != nullptr);
    if (attributes != nullptr)
        drawBuffers<Vertex>(buffers, *attributes, true);
}

LineShape::~LineShape()
{
    deleteBuffers(buffers);
}

void LineShape::setObjectData(const std::vector<std::vector<LineVertex>>& vertexLists,
                              const std::vector<std::vector<unsigned>>& indexLists)
{
    replaceBuffers(buffers, vertexLists, indexLists, nullptr);
}

// Always triangles, as LineShape::draw ignores widths: a band gets its thickness from its
// vertices.
void LineShape::setObjectData(const std::vector<LineVertex>& vertices, const std::vector<unsigned>& indices)
{
    deleteBuffers(buffers);
    buffers.add(upload(vertices, indices));
}

void LineShape::createShader(juce::OpenGLContext& context, const juce::String& vertexShader,
                             const juce::String& fragmentShader)
{
    // Passing true also looks up fakeTexCoord, which the band shaders fade by.
    attributes = buildProgram(shader, context, vertexShader, fragmentShader, true);
}

void LineShape::draw()
{
    jassert(attributes != nullptr);
    if (attributes != nullptr)
        drawBuffers<LineVertex>(buffers, *attributes, false);
}

// The inlay: x scaled by 1 - 2 * 0.01, y by 1 - 2 * 0.02441, applied to the final position.
#define KVN_INLAY_CONSTANTS                                                                        \
    "const float editorInlayX = 0.01;\n"                                                           \
    "const float editorInlayY = 0.02441;\n"
// Expects a vec4 named p in the shader, already moved to its final place. Scaling is about the
// centre: x = 1 becomes 0.98 and y = 1 becomes 0.95118, while 0 stays put.
#define KVN_APPLY_INLAY                                                                            \
    "    p.x *= 1.0 - 2.0 * editorInlayX;\n"                                                       \
    "    p.y *= 1.0 - 2.0 * editorInlayY;\n"

// Goes with a vertex shader that writes destinationColour; the varying's name and type must agree
// in both stages or the program does not link.
const char* const plainFragmentShader = "varying vec4 destinationColour;\n"
                                        "void main()\n"
                                        "{\n"
                                        "    gl_FragColor = destinationColour;\n"
                                        "}\n";

const char* const inlayVertexShader = "attribute vec4 position;\n"
                                      "attribute vec4 sourceColour;\n"
                                      "varying vec4 destinationColour;\n" KVN_INLAY_CONSTANTS
                                      "void main()\n"
                                      "{\n"
                                      "    destinationColour = sourceColour;\n"
                                      "    vec4 p = position;\n" KVN_APPLY_INLAY
                                      "    gl_Position = p;\n"
                                      "}\n";

// The texture coordinate is taken after the inlay, so the picture spans the whole viewport and not
// just the inset surface. A vertex at x = 1 lands at 0.98 and samples at 0.5 + 0.49 = 0.99.
const char* const texturedVertexShader = "attribute vec4 position;\n"
                                         "attribute vec4 sourceColour;\n"
                                         "varying vec4 destinationColour;\n"
                                         "varying vec2 texCoordOut;\n" KVN_INLAY_CONSTANTS
                                         "void main()\n"
                                         "{\n"
                                         "    destinationColour = sourceColour;\n"
                                         "    vec4 p = position;\n" KVN_APPLY_INLAY
                                         "    texCoordOut = 0.5 + 0.5 * p.xy;\n"
                                         "    gl_Position = p;\n"
                                         "}\n";

// The curve area's background picture is bound to texture unit 0 while the surface draws; its red
// channel shades the fill and the column highlight.
const char* const texturedFragmentShader = "varying vec4 destinationColour;\n"
                                           "varying vec2 texCoordOut;\n"
                                           "uniform sampler2D image;\n"
                                           "void main()\n"
                                           "{\n"
                                           "    vec4 colour = destinationColour;\n"
                                           "    colour.a *= 0.3 + 0.7 * texture(image, texCoordOut).r;\n"
                                           "    gl_FragColor = colour;\n"
                                           "}\n";

// Hands the band coordinate on unchanged; interpolation between the vertices gives each fragment
// its place across the band, from which the fragment shader works out the fade.
const char* const bandVertexShader = "attribute vec4 position;\n"
                                     "attribute vec4 sourceColour;\n"
                                     "attribute float fakeTexCoord;\n"
                                     "varying vec4 destinationColour;\n"
                                     "varying float fakeTexCoordFrag;\n" KVN_INLAY_CONSTANTS
                                     "void main()\n"
                                     "{\n"
                                     "    destinationColour = sourceColour;\n"
                                     "    fakeTexCoordFrag = fakeTexCoord;\n"
                                     "    vec4 p = position;\n" KVN_APPLY_INLAY
                                     "    gl_Position = p;\n"
                                     "}\n";

// Opacity is full at coordinate 0 and reaches zero at -1 and 1; halfway out, at 0.5, it is 1 -
// 0.25 = 0.75.
const char* const bandFragmentShaderSquare = "varying vec4 destinationColour;\n"
                                             "varying float fakeTexCoordFrag;\n"
                                             "void main()\n"
                                             "{\n"
                                             "    float t = abs(fakeTexCoordFrag);\n"
                                             "    vec4 colour = destinationColour;\n"
                                             "    colour.a *= 1.0 - t * t;\n"
                                             "    gl_FragColor = colour;\n"
                                             "}\n";

const char* const bandFragmentShaderCubic = "varying vec4 destinationColour;\n"
                                            "varying float fakeTexCoordFrag;\n"
                                            "void main()\n"
                                            "{\n"
                                            "    float t = fakeTexCoordFrag;\n"
                                            "    vec4 colour = destinationColour;\n"
                                            "    colour.a *= 1.0 - t * t * abs(t);\n"
                                            "    gl_FragColor = colour;\n"
                                            "}\n";

// The trail quad is built behind x = 0: its far edge (x = -1) moves to -speed, and the whole
// trail to the play position.
const char* const trailVertexShader = "attribute vec4 position;\n"
                                      "attribute vec4 sourceColour;\n"
                                      "varying vec4 destinationColour;\n"
                                      "uniform float pos;\n"
                                      "uniform float speed;\n" KVN_INLAY_CONSTANTS
                                      "void main()\n"
                                      "{\n"
                                      "    destinationColour = sourceColour;\n"
                                      "    vec4 p = position;\n"
                                      "    if (p.x < -0.5)\n"
                                      "        p.x = -speed;\n"
                                      "    p.x += pos;\n" KVN_APPLY_INLAY
                                      "    gl_Position = p;\n"
                                      "}\n";

// The offset is added before the inlay, so a dot built around the origin lands where the curve's
// own vertices do: pos_x = 0.5 puts its centre at 0.49.
const char* const dotVertexShader = "attribute vec4 position;\n"
                                    "attribute vec4 sourceColour;\n"
                                    "varying vec4 destinationColour;\n"
                                    "uniform float pos_x;\n"
                                    "uniform float pos_y;\n" KVN_INLAY_CONSTANTS
                                    "void main()\n"
                                    "{\n"
                                    "    destinationColour = sourceColour;\n"
                                    "    vec4 p = position;\n"
                                    "    p.x += pos_x;\n"
                                    "    p.y += pos_y;\n" KVN_APPLY_INLAY
                                    "    gl_Position = p;\n"
                                    "}\n";

#undef KVN_INLAY_CONSTANTS
#undef KVN_APPLY_INLAY
} // namespace kvn::GLUtils
