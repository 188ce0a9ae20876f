/*
 * Renders the curve surface and its GL building blocks in real OpenGL contexts and judges them by
 * the pixels read back and by counts of live GL objects. The pixel helpers at the top compare
 * captured colours with expected ones, and the object counters need a current context, so they are
 * called inside runInFrame. Picture prepares a processor and a surface before attaching the
 * context, so that its first frame already holds the features the pixel tests look for. Tests that
 * work inside a frame callback store results in locals and assert on them after the callback
 * returns. The last two tests follow changes from other threads and the flags that decide whether
 * a surface draws at all.
 */
#include "CurveEditorFixture.h"
#include "engine/PresetDocumentFixture.h"
#include "toolkit/ColorThemeManager.h"
#include <cmath>
#include <string>
#include <vector>

using namespace kvn;
using namespace kvn::test;
using namespace kvn::test::curve;
using namespace juce::gl;

namespace
{
// Compares each channel on its own with an inclusive tolerance and ignores alpha, so with
// tolerance 0 a transparent black pixel still equals opaque black.
bool close(juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
           && std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

// The largest of the three channel differences, not their sum: (10, 20, 30) against (12, 20, 25)
// gives 5. Alpha does not count.
int distance(juce::Colour a, juce::Colour b)
{
    return juce::jmax(std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                      std::abs(a.getBlue() - b.getBlue()));
}

// The pixel within `radius` of `at` closest to `expected` (lines and discs a few pixels wide land
// on whole pixels differently in each line mode).
juce::Colour nearest(const juce::Image& image, juce::Point<float> at, int radius, juce::Colour expected)
{
    // toInt cuts off the fraction, so 48.5, the centre of pixel column 48, picks column 48 rather
    // than 49.
    const auto centre = at.toInt();
    // The search starts from the centre and replaces it on a strictly smaller distance, so a tie
    // keeps the earlier pixel. With radius 0 the centre is the sole candidate.
    auto best = image.getPixelAt(centre.x, centre.y);
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
        {
            const auto pixel = image.getPixelAt(centre.x + dx, centre.y + dy);
            if (distance(pixel, expected) < distance(best, expected))
                best = pixel;
        }
    return best;
}

bool anyPixelNear(const juce::Image& image, juce::Point<float> at, int radius, juce::Colour expected, int tolerance)
{
    return distance(nearest(image, at, radius, expected), expected) <= tolerance;
}

// Whether a pixel near `at` shows `colour` at `strength` or more of its full intensity, alone or
// over a background of the same hue (a line over its own fill), as partly covered pixels of
// smoothed lines and bands do.
juce::Colour strongest(const juce::Image& image, juce::Point<float> at, int radius, juce::Colour colour, float& strength)
{
    // The colour must not be black: the division below would then give NaN, which fails the hue
    // test, and the strength would stay 0.
    const auto centre = at.toInt();
    const float cr = colour.getRed(), cg = colour.getGreen(), cb = colour.getBlue();
    auto best = image.getPixelAt(centre.x, centre.y);
    // Reset here because the caller's variable is an output. If no pixel matches, it stays 0 and
    // the returned pixel is the centre one, so the colour alone does not tell a match from a miss.
    strength = 0.0f;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
        {
            const auto p = image.getPixelAt(centre.x + dx, centre.y + dy);
            // The multiple of the colour that fits the pixel best by least squares. For colour
            // (200, 100, 0), the pixel (100, 50, 0) gives 25000 / 50000 = 0.5 with nothing left
            // over, while (100, 100, 0) gives 0.6 and misses red by 20, so it is another hue.
            const float k = (p.getRed() * cr + p.getGreen() * cg + p.getBlue() * cb) / (cr * cr + cg * cg + cb * cb);
            // The allowance of 10 is absolute, so nearly black pixels pass for many hues: (10, 10,
            // 10) against (200, 100, 0) passes with k = 0.06. Callers therefore need a minimum
            // well above that.
            const bool sameHue = std::abs(p.getRed() - k * cr) <= 10.0f && std::abs(p.getGreen() - k * cg) <= 10.0f
                                 && std::abs(p.getBlue() - k * cb) <= 10.0f;
            if (sameHue && k > strength)
            {
                strength = k;
                best = p;
            }
        }
    return best;
}

// Uses the strength alone and drops the returned pixel. A missing hue has strength 0 and fails for
// a minimum above 0.
bool shows(const juce::Image& image, juce::Point<float> at, int radius, juce::Colour colour, float minimum)
{
    float strength = 0.0f;
    strongest(image, at, radius, colour, strength);
    return strength >= minimum;
}

// A macro rather than a function, so a failure is reported at the caller's line and the caller can
// stream more text after it. Its arguments are evaluated more than once and should have no side
// effects.
#define EXPECT_SHOWS(image, at, radius, colour, minimum)                                                                \
    EXPECT_TRUE(shows(image, at, radius, colour, minimum))                                                              \
        << "at the centre " << (image).getPixelAt((int) (at).x, (int) (at).y).toDisplayString(false) << ", expected "  \
        << (colour).toDisplayString(false)

// Checks the best match within the radius, so a larger radius makes the check more lenient. The
// search runs again for the message, but gtest evaluates the streamed part just when the check
// fails.
#define EXPECT_PIXEL_NEAR(image, at, radius, expected, tolerance)                                                       \
    EXPECT_LE(distance(nearest(image, at, radius, expected), expected), tolerance)                                      \
        << "found " << nearest(image, at, radius, expected).toDisplayString(false) << ", expected "                    \
        << (expected).toDisplayString(false)

juce::Colour scaled(juce::Colour colour, float alpha)
{
    return juce::Colour((juce::uint8) juce::roundToInt(colour.getRed() * alpha),
                        (juce::uint8) juce::roundToInt(colour.getGreen() * alpha),
                        (juce::uint8) juce::roundToInt(colour.getBlue() * alpha));
}

juce::File screenshotFolder()
{
    // Next to the build's test programs: <build>/screenshots.
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile)
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile("screenshots");
}

void savePng(const juce::Image& image, const juce::String& name)
{
    const auto file = screenshotFolder().getChildFile(name);
    file.getParentDirectory().createDirectory();
    // juce::FileOutputStream appends to a file that exists, so the picture of an earlier run has
    // to go first.
    file.deleteFile();
    juce::FileOutputStream out(file);
    // A failed ASSERT leaves this function but not the calling test, whose pixel checks still run.
    ASSERT_TRUE(out.openedOk()) << file.getFullPathName();
    juce::PNGImageFormat().writeImageToStream(image, out);
}

// The live GL objects of one kind, found by name (JUCE's own included).
int liveObjects(GLboolean (*isObject)(GLuint))
{
    // The name GL hands out for a new buffer serves as an estimate of how far the names in use
    // reach, and the scan goes 4096 beyond it for safety. The probe is deleted before the scan so
    // that it cannot count itself. Name 0 is never an object, so the scan starts at 1.
    GLuint probe = 0;
    glGenBuffers(1, &probe);
    glDeleteBuffers(1, &probe);
    int live = 0;
    for (GLuint name = 1; name < probe + 4096; ++name)
        live += isObject(name) ? 1 : 0;
    return live;
}

int liveBuffers()
{
    return liveObjects([](GLuint name) { return glIsBuffer(name); });
}

// GL still reports a program that was deleted while in use as live, so unbind it before counting
// what a deletion has freed.
int livePrograms()
{
    return liveObjects([](GLuint name) { return glIsProgram(name); });
}

// Asks GL for the link status itself, so the answer does not depend on what the code that built
// the program reported.
bool linked(const juce::OpenGLShaderProgram& program)
{
    GLint status = 0;
    glGetProgramiv(program.getProgramID(), GL_LINK_STATUS, &status);
    return status == GL_TRUE;
}

// A white square over the whole of clip space, in the order bottom left, top left, bottom right,
// top right, which the index list below relies on.
std::vector<GLUtils::Vertex> quad(float alpha = 1.0f)
{
    return { { -1, -1, 1, 1, 1, alpha }, { -1, 1, 1, 1, 1, alpha }, { 1, -1, 1, 1, 1, alpha }, { 1, 1, 1, 1, 1, alpha } };
}

// Two triangles that share the diagonal from vertex 1 to vertex 2.
const std::vector<unsigned> quadIndices { 0, 1, 2, 1, 2, 3 };
} // namespace

// Six programs are enough to cover the nine sources: five vertex shaders and four fragment
// shaders, with the plain fragment shader and the band vertex shader used more than once.
TEST(GLKit, TheNineShadersLinkOnTheCoreContext)
{
    TestWindow window(64, 64);
    window.attachContext({});
    std::vector<std::string> failures;
    GLint major = 0, profile = 0;
    ASSERT_TRUE(window.runInFrame(
        [&]
        {
            using namespace GLUtils;
            glGetIntegerv(GL_MAJOR_VERSION, &major);
            glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
            struct Program
            {
                const char* name;
                const char* vertex;
                const char* fragment;
                bool band;
                // Names the program has to expose. They are looked up in the branch for plain
                // shapes, so a band entry's list would go unread.
                std::vector<const char*> uniforms;
            };
            for (const auto& p : { Program { "textured", texturedVertexShader, texturedFragmentShader, false, {} },
                                   Program { "inlay", inlayVertexShader, plainFragmentShader, false, {} },
                                   Program { "trail", trailVertexShader, plainFragmentShader, false, { "pos", "speed" } },
                                   Program { "dot", dotVertexShader, plainFragmentShader, false, { "pos_x", "pos_y" } },
                                   Program { "square band", bandVertexShader, bandFragmentShaderSquare, true, {} },
                                   Program { "cubic band", bandVertexShader, bandFragmentShaderCubic, true, {} } })
            {
                std::unique_ptr<juce::OpenGLShaderProgram> program;
                std::unique_ptr<Attributes> attributes;
                if (p.band)
                {
                    // Bands have a shape type of their own with one more attribute. Both branches
                    // move the shader and the attributes out, so the checks after them are written
                    // once, and both objects die at the end of the iteration while the context is
                    // still current.
                    LineShape shape;
                    shape.createShader(window.context, p.vertex, p.fragment);
                    if (shape.attributes->fakeTexCoord == nullptr)
                        failures.push_back(std::string(p.name) + ": no fakeTexCoord");
                    program = std::move(shape.shader);
                    attributes = std::move(shape.attributes);
                }
                else
                {
                    Shape shape;
                    shape.createShader(window.context, p.vertex, p.fragment);
                    for (const auto* uniform : p.uniforms)
                    {
                        shape.addUniform(uniform);
                        // GL answers -1 for a uniform that is missing or that the linker removed
                        // because nothing reads it, so this also catches a uniform that is
                        // declared but unused.
                        if (shape.uniforms.back()->uniformID < 0)
                            failures.push_back(std::string(p.name) + ": no uniform " + uniform);
                    }
                    program = std::move(shape.shader);
                    attributes = std::move(shape.attributes);
                }
                if (! linked(*program))
                    failures.push_back(std::string(p.name) + ": " + program->getLastError().toStdString());
                if (attributes->position == nullptr || attributes->sourceColour == nullptr)
                    failures.push_back(std::string(p.name) + ": attributes missing");
            }
        }));
    EXPECT_GE(major, 3);
    EXPECT_TRUE((profile & GL_CONTEXT_CORE_PROFILE_BIT) != 0) << "a core context";
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

TEST(GLKit, ReplacingBuffersLeaksNoGLObject)
{
    TestWindow window(64, 64);
    window.attachContext({});
    std::vector<std::string> failures;
    auto check = [&](bool ok, const char* what)
    {
        if (! ok)
            failures.push_back(what);
    };
    ASSERT_TRUE(window.runInFrame(
        [&]
        {
            using namespace GLUtils;
            // The counts include objects of JUCE's own, so the checks below compare with this
            // starting point instead of with fixed numbers.
            const int buffersBefore = liveBuffers();
            const int programsBefore = livePrograms();
            {
                // The inner scope ends the shape's life before the final count, which puts its
                // destructor under test as well.
                Shape shape;
                shape.createShader(window.context, trailVertexShader, plainFragmentShader);
                shape.setObjectData({ quad(), quad() }, { quadIndices, quadIndices }, { 0.7f, -1.0f });
                check(shape.buffers.size() == 2, "two lists, two records");
                check(shape.buffers[0]->mode == GL_LINE_STRIP && shape.buffers[1]->mode == GL_TRIANGLES,
                      "widths 0.7 and -1 give a strip and triangles");
                // The names are kept because the next call replaces the records that hold them.
                // One comes from each list, so both a vertex and an index buffer are followed.
                const GLuint oldVertices = shape.buffers[0]->vertexBuffer;
                const GLuint oldIndices = shape.buffers[1]->indexBuffer;

                shape.setObjectData(quad(), quadIndices, 0.0f);
                check(shape.buffers.size() == 1 && shape.buffers[0]->mode == GL_TRIANGLES, "width 0 gives triangles");
                check(! glIsBuffer(oldVertices) && ! glIsBuffer(oldIndices), "replaced buffers are deleted");
                check(liveBuffers() == buffersBefore + 2, "one list, two buffers");

                // A list without vertices and no list at all are different inputs: the first keeps
                // one record with nothing to draw, the second removes the records and their
                // buffers.
                shape.setObjectData(std::vector<std::vector<Vertex>> { {} }, std::vector<std::vector<unsigned>> { {} });
                check(shape.buffers.size() == 1 && shape.buffers[0]->numIndices == 0, "an empty inner list keeps a record");
                shape.setObjectData(std::vector<std::vector<Vertex>> {}, std::vector<std::vector<unsigned>> {});
                check(shape.buffers.isEmpty() && liveBuffers() == buffersBefore, "an empty outer list leaves none");
            }
            check(liveBuffers() == buffersBefore && livePrograms() == programsBefore, "a destroyed shape frees all");

            Shape trail;
            trail.createShader(window.context, trailVertexShader, plainFragmentShader);
            trail.addUniform("missing");
            trail.addUniform("speed");
            check(trail.uniforms.size() == 2 && trail.uniforms[0]->uniformID < 0 && trail.uniforms[1]->uniformID >= 0,
                  "a missing uniform keeps the later ones' indices");
        }));
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

TEST(GLKit, BandsFadeAcrossTheirWidth)
{
    TestWindow window(64, 64);
    window.attachContext({});
    struct Case
    {
        bool cubic;
        float t;
        float alpha;
    };
    // The expected alphas follow 1 - t² for the square shader and 1 - |t|³ for the cubic one: t =
    // 0.5 gives 0.75 and 0.875. Both signs of t are tried because the fade must be the same on
    // either side of the middle.
    const std::vector<Case> cases { { false, 0.0f, 1.0f },  { false, 1.0f, 0.0f },  { false, -1.0f, 0.0f },
                                    { false, 0.5f, 0.75f }, { false, -0.5f, 0.75f }, { true, 0.0f, 1.0f },
                                    { true, -1.0f, 0.0f },  { true, 0.5f, 0.875f }, { true, -0.5f, 0.875f } };
    std::vector<juce::Colour> seen;
    ASSERT_TRUE(window.runInFrame(
        [&]
        {
            using namespace GLUtils;
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            for (const auto& c : cases)
            {
                // The band is blended over what is there, so without a clear the previous case
                // would shine through and raise the red channel.
                glClear(GL_COLOR_BUFFER_BIT);
                LineShape band;
                band.createShader(window.context, bandVertexShader,
                                  c.cubic ? bandFragmentShaderCubic : bandFragmentShaderSquare);
                std::vector<LineVertex> vertices;
                // The four corners get the same t, so the whole quad has one alpha and the single
                // pixel read at its centre stands for all of it.
                for (const auto& v : quad())
                    vertices.push_back({ v.x, v.y, v.r, v.g, v.b, v.a, c.t });
                band.setObjectData(vertices, quadIndices);
                band.shader->use();
                band.draw();
                // White over black: the red channel is the band's alpha.
                seen.push_back(window.readPixels({ 32, 32, 1, 1 }).getPixelAt(0, 0));
            }
        }));
    // Stops here if a case was not drawn, since the loop indexes both vectors together.
    ASSERT_EQ(seen.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_NEAR(seen[i].getRed(), 255.0f * cases[i].alpha, 2.0f)
            << (cases[i].cubic ? "cubic" : "square") << " at t = " << cases[i].t;
}

namespace
{
// A surface of curve 1, 400 x 200 at (20, 30) in a 440 x 260 window, drawn in `mode` with a
// curve that shows every kind of feature: grid, phase bars, a running generator's trails and
// dots, the unipolar fill, a bent and a hovered segment, points and handles.
struct Picture
{
    // The parameters, the curve and the play positions are set before the context is attached,
    // which comes last so that no frame shows a half-prepared picture.
    explicit Picture(GLLineRenderMode mode)
    {
        // The drawable width is 392 pixels starting at window column 24, so 16 columns are 24.5
        // pixels apart and the first inner line falls on 24 + 24.5 = 48.5. The phase bars are
        // placed the same way: 24 + 78.5 = 102.5.
        setParameter(app.processor, "mseg1_grid_x", 16.0f);
        setParameter(app.processor, "mseg1_grid_y", 4.0f);
        // Phase bars 0.003 wide land on the pixel columns 102 and 200.
        setCurve(curve(), { { 0.0f, 0.1f }, { 0.3f, 0.8f }, { 0.6f, 0.3f }, { 1.0f, 0.6f } }, { 0.4f, 0.0f, -0.5f },
                 78.5f / 392.0f, 176.5f / 392.0f);
        s.surface.bipolar = false;
        // Segments count from 0, so this is the third one, from x 0.6 to 1.0, and the highlight
        // colours are expected there.
        s.surface.hoveredCurvature = 2;
        auto& generator = app.processor.msegs[0];
        // Index 0 is the left channel and 1 the right. Different positions keep the two dots apart
        // so that each can be checked alone.
        generator.currentPhase[0] = 0.7f;
        generator.currentPhase[1] = 0.85f;
        generator.currentSpeed[0] = 1.0f;
        generator.currentSpeed[1] = 1.0f;
        generator.isRunning = true;
        s.surface.positionPhaseMarkers();
        s.attachContext(mode);
    }

    // Runs before the members are destroyed, so the generator has stopped by the time the surface
    // and then the processor go.
    ~Picture() { app.processor.msegs[0].isRunning = false; }

    ThreadSafeMSEGData& curve() { return app.processor.msegData[0]; }
    juce::Point<float> at(float x, float value) const { return s.at(x, value); }

    // The frame with the surface's markers painted over it, as JUCE composites them.
    juce::Image withMarkers(juce::Image frame)
    {
        // Copies of a juce::Image share their pixels, so the markers are painted into the caller's
        // frame too, and what is read from it afterwards includes them.
        const auto markers = s.surface.createComponentSnapshot(s.surface.getLocalBounds(), true, 1.0f);
        juce::Graphics g(frame);
        g.drawImageAt(markers, s.surface.getX(), s.surface.getY());
        return frame;
    }

    juce::Colour colour(const char* group, const char* key) const
    {
        return ColorThemeManager::getColor(group, key);
    }

    // Declared before the surface, which is built from it and must be destroyed first. Members go
    // in reverse order of declaration, so keep these two as they are.
    EditorUnderTest app;
    SurfaceUnderTest s { app, 1, { 20, 30, 400, 200 }, 440, 260 };
};

struct SurfacePixels : ::testing::TestWithParam<GLLineRenderMode>
{
};
} // namespace

TEST_P(SurfacePixels, EachKindOfFeatureShowsWhereItBelongs)
{
    const auto mode = GetParam();
    Picture picture(mode);
    const auto frame = picture.s.window.captureFrame();
    ASSERT_TRUE(frame.isValid());
    const bool band = mode == GLLineRenderMode::FakeAA;
    savePng(picture.withMarkers(frame), band ? "curve_fakeaa.png" : "curve_lines.png");

    const auto grid = picture.colour("MSEG", "Grid");
    const auto lines = picture.colour("MSEG", "Lines1");
    const auto highlight = picture.colour("MSEG", "LinesHighlight1");
    const auto points = picture.colour("MSEG", "Points1");
    const auto left = picture.colour("Knobs", "Mod Indicator");
    const auto right = picture.colour("Knobs", "Mod Indicator2");
    auto at = [&](float x, float value) { return picture.at(x, value); };
    auto value = [&](float x) { return picture.curve().evaluateSample(x); };

    // The surface covers x 20 to 420 and y 30 to 230, so this point and the one at (430, 250) lie
    // in the window but outside it. Tolerance 0 demands that they stay untouched.
    EXPECT_TRUE(close(frame.getPixelAt(10, 10), juce::Colours::black, 0)) << "nothing outside the viewport";
    EXPECT_TRUE(close(frame.getPixelAt(430, 250), juce::Colours::black, 0));
    EXPECT_TRUE(close(frame.getPixelAt(50, 44), juce::Colours::black, 0)) << "above the curve, between lines";

    // With 16 columns the grid line x = 1/16 lies on the centre of pixel column 48.
    EXPECT_PIXEL_NEAR(frame, juce::Point<float>(48.5f, at(0, 0.95f).y), 0, grid, 6) << "a vertical grid line";
    // With 4 rows, 0.75 is a grid level. Its pixel row is not pinned to a centre as the columns
    // are, hence the radius of 1.
    EXPECT_PIXEL_NEAR(frame, at(0.05f, 0.75f), 1, grid, 6) << "a horizontal grid line";
    EXPECT_PIXEL_NEAR(frame, juce::Point<float>(102.5f, at(0, 0.93f).y), 0, left, 12) << "the left phase bar";
    EXPECT_PIXEL_NEAR(frame, juce::Point<float>(200.5f, at(0, 0.93f).y), 0, right, 12) << "the right phase bar";

    // The trail fades from 13 % of the play colour at the play line to nothing 0.35 behind it.
    EXPECT_PIXEL_NEAR(frame, at(0.69f, 0.95f), 0, scaled(left, 0.13f), 3) << "the left trail";
    EXPECT_PIXEL_NEAR(frame, at(0.4f, 0.95f), 0, juce::Colours::black, 2) << "behind the trail";
    EXPECT_SHOWS(frame, at(0.7f, value(0.7f)), 1, left, 0.9f) << "the left dot";
    EXPECT_SHOWS(frame, at(0.85f, value(0.85f)), 1, right, 0.9f) << "the right dot";

    // The unipolar fill: 20 % of the line colour under the curve, 10 % below the bottom edge
    // (value -0.01); the hovered segment's fill takes its highlight.
    auto fill = [&](juce::Colour colour, float x, float at)
    { return scaled(colour, 0.2f - 0.1f * (value(x) - at) / (value(x) + 0.01f)); };
    // The strength falls in a straight line with depth below the curve: for a curve value of 0.6,
    // the level 0.15 gives 0.2 - 0.1 * 0.45 / 0.61, about 0.126.
    EXPECT_PIXEL_NEAR(frame, at(0.42f, 0.15f), 0, fill(lines, 0.42f, 0.15f), 3) << "the fill";
    EXPECT_PIXEL_NEAR(frame, at(0.9f, 0.15f), 0, fill(highlight, 0.9f, 0.15f), 3) << "the hovered segment's fill";
    EXPECT_SHOWS(frame, at(0.42f, value(0.42f)), 1, lines, 0.6f) << "the curve";
    EXPECT_SHOWS(frame, at(0.8f, value(0.8f)), 1, highlight, 0.6f) << "the hovered segment";
    EXPECT_SHOWS(frame, at(0.6f, 0.3f), 0, points, 0.9f) << "a point";
    // A handle sits halfway along its segment, here x = (0.6 + 1.0) / 2 = 0.8, at the start value
    // plus the rise times the bend at 0.5. The first segment below works alike, with its middle at
    // 0.15 and a rise of 0.7.
    const float handleValue = 0.3f + (0.6f - 0.3f) * MSEGData::bend(0.5f, -0.5f);
    EXPECT_SHOWS(frame, at(0.8f, handleValue), 0, highlight, 0.9f) << "the hovered bend handle";
    const float firstHandle = 0.1f + 0.7f * MSEGData::bend(0.5f, 0.4f);
    EXPECT_SHOWS(frame, at(0.15f, firstHandle), 0, lines, 0.9f) << "a bend handle";

    // A brush mode shows the hovered column and no points.
    picture.s.surface.mode = BrushMode::Square;
    picture.s.surface.hoveredColumn = 2;
    // The fields above are written directly, so the redraw has to be requested by hand.
    picture.s.surface.setRepaintNeeded();
    const auto brush = picture.s.window.captureFrame();
    savePng(picture.withMarkers(brush), band ? "curve_fakeaa_brush.png" : "curve_lines_brush.png");
    // Column 2 of 16: x 0.125 to 0.1875.
    EXPECT_PIXEL_NEAR(brush, at(0.16f, 0.9f), 0, scaled(grid, 0.5f), 3) << "the column highlight";
    EXPECT_PIXEL_NEAR(brush, at(0.4f, 0.9f), 0, juce::Colours::black, 2) << "outside the column";
    // The first point's disc reaches into the margin left of the curve.
    const auto leftOfPoint = at(0.0f, 0.1f) - juce::Point<float>(2.0f, 0.0f);
    // Reads the earlier frame at the same spot as the brush frame below, which shows that the disc
    // was there before the mode changed and that the black pixel is not just a wrong position.
    EXPECT_SHOWS(frame, leftOfPoint, 0, points, 0.5f) << "a point's outline, free editing";
    EXPECT_PIXEL_NEAR(brush, leftOfPoint, 0, juce::Colours::black, 2) << "no point in a brush mode";

    // A curve that stops running shows no trails or dots.
    picture.app.processor.msegs[0].isRunning = false;
    picture.s.surface.mode = 10;
    picture.s.surface.hoveredColumn = -1;
    picture.s.surface.setRepaintNeeded();
    const auto stopped = picture.s.window.captureFrame();
    EXPECT_FALSE(anyPixelNear(stopped, at(0.69f, 0.95f), 0, scaled(left, 0.13f), 3));
    // The minimum is lower than the 0.9 asked of a visible dot, so a dot that is merely dimmed
    // fails as well.
    EXPECT_FALSE(shows(stopped, at(0.85f, value(0.85f)), 1, right, 0.5f));
}

// gtest builds test names from these strings and accepts just letters, digits and underscores in
// them.
INSTANTIATE_TEST_SUITE_P(CurveSurface, SurfacePixels, ::testing::Values(GLLineRenderMode::Lines, GLLineRenderMode::FakeAA),
                         [](const auto& info) { return info.param == GLLineRenderMode::Lines ? "Lines" : "FakeAA"; });

TEST(CurveSurface, RebuildsReplaceTheirBuffersAndAClosingContextFreesThem)
{
    for (const auto mode : { GLLineRenderMode::Lines, GLLineRenderMode::FakeAA })
    {
        Picture picture(mode);
        auto& surface = picture.s.surface;
        auto& window = picture.s.window;
        int buffers = 0, programs = 0;
        ASSERT_TRUE(window.runInFrame(
            [&]
            {
                buffers = liveBuffers();
                programs = livePrograms();
            }));
        for (int i = 0; i < 10; ++i)
        {
            // Ten rebuilds in a row make even one leaked buffer per rebuild show up as a
            // difference of ten.
            surface.setRepaintNeeded();
            window.captureFrame();
        }
        int held = 0, heldPrograms = 0, afterRebuilds = 0, afterFree = 0, programsAfterFree = 0, afterNewContext = 0;
        ASSERT_TRUE(window.runInFrame(
            [&]
            {
                afterRebuilds = liveBuffers();
                // The pointers are split over two loops because a braced list needs a single
                // element type. Those that belong to the other line mode are null and are skipped,
                // which leaves 12 of the 14.
                for (auto* shape : { surface.columnHighlight.get(), surface.phaseLineLeft.get(), surface.phaseLineRight.get(),
                                     surface.fill.get(), surface.curveLine.get(), surface.pointDiscs.get(),
                                     surface.outlines.get(), surface.trailLeft.get(), surface.dotLeft.get(),
                                     surface.trailRight.get(), surface.dotRight.get() })
                    if (shape != nullptr)
                    {
                        // A record owns a vertex and an index buffer, hence the factor of two. The
                        // sums are taken right before the objects are freed, while the pointers
                        // are still valid.
                        held += 2 * shape->buffers.size();
                        heldPrograms += shape->shader != nullptr ? 1 : 0;
                    }
                for (auto* shape : { surface.grid.get(), surface.curveLineAA.get(), surface.outlinesAA.get() })
                    if (shape != nullptr)
                    {
                        held += 2 * shape->buffers.size();
                        heldPrograms += shape->shader != nullptr ? 1 : 0;
                    }
                surface.freeAllContextObjects();
                // A program still in use is deleted only once another one is.
                glUseProgram(0);
                afterFree = liveBuffers();
                programsAfterFree = livePrograms();
                // Plays the part of a new context on the one that is still current, so the surface
                // has to start again from empty objects.
                surface.newOpenGLContextCreated(mode);
            }));
        // The next frame recompiles and rebuilds on the new objects.
        window.captureFrame();
        // Counted after a full frame, since the new objects have no buffers until one has been
        // drawn.
        ASSERT_TRUE(window.runInFrame([&] { afterNewContext = liveBuffers(); }));

        EXPECT_EQ(afterRebuilds, buffers) << "rebuilds leave as many buffers as they found";
        // One vertex and one index buffer per drawn list: every batch of items is one list, the
        // rims in mode Lines two (one per width).
        EXPECT_EQ(held, 2 * (mode == GLLineRenderMode::Lines ? 13 : 12));
        EXPECT_EQ(afterFree, buffers - held) << "freeing the context objects deletes every buffer";
        EXPECT_EQ(heldPrograms, 12) << "the ten shared objects and two of the line mode";
        EXPECT_EQ(programsAfterFree, programs - heldPrograms);
        EXPECT_EQ(afterNewContext, buffers);
        EXPECT_TRUE(surface.shadersCompiled);
    }
}

TEST(CurveSurface, ACurveChangedOnAnotherThreadShowsOnTheNextFrame)
{
    EditorUnderTest app;
    setParameter(app.processor, "mseg1_grid_x", 1.0f);
    setParameter(app.processor, "mseg1_grid_y", 4.0f);
    auto& curve = app.processor.msegData[0];
    SurfaceUnderTest s(app, 1);
    const auto lines = ColorThemeManager::getColor("MSEG", "Lines1");

    // A host state whose first curve is a flat line at 0.9.
    setCurve(curve, { { 0.0f, 0.9f }, { 1.0f, 0.9f } }, { 0.0f });
    // The state is saved while the curve is at 0.9 and the curve is then put back to 0.2, so
    // loading it later makes a change that can be seen.
    const auto state = hostState(app.processor);
    setCurve(curve, { { 0.0f, 0.2f }, { 1.0f, 0.2f } }, { 0.0f });

    s.attachContext(GLLineRenderMode::Lines);
    const auto before = s.window.captureFrame();
    EXPECT_SHOWS(before, s.at(0.9f, 0.2f), 1, lines, 0.6f);
    // The first frame must have used up the request. Otherwise a leftover one could redraw the
    // curve and hide a change that raised no flag of its own.
    ASSERT_FALSE(s.surface.repaintNeeded.load());

    // The audio thread redraws at random from the old end value 0.2 to a new level of the grid.
    AudioThreadRedraw audio(app.processor, 1);
    audio.redraw();
    int frame = 0;
    const auto redrawn = s.window.captureFrame(&frame);
    EXPECT_EQ(frame, 1);
    const float newValue = curve.evaluateSample(0.9f);
    // The old and new lines must be far enough apart to tell from each other. The level nearest to
    // 0.2 is 0.25, and a straight run there stands at 0.245 by x = 0.9, which is 0.045 away and
    // just clears the limit.
    ASSERT_GT(std::abs(newValue - 0.2f), 0.04f);
    EXPECT_SHOWS(redrawn, s.at(0.9f, newValue), 1, lines, 0.6f) << "the redrawn curve";
    EXPECT_FALSE(shows(redrawn, s.at(0.9f, 0.2f), 1, lines, 0.6f)) << "the old curve is gone";

    // A host loads a state on a thread of its own.
    std::thread host([&] { setHostState(app.processor, state); });
    // The load is complete before the capture starts, so the very next frame has no excuse for
    // showing the old curve.
    host.join();
    const auto loaded = s.window.captureFrame(&frame);
    EXPECT_EQ(frame, 1);
    EXPECT_SHOWS(loaded, s.at(0.5f, 0.9f), 1, lines, 0.6f) << "the loaded curve";
}

TEST(CurveSurface, OnlyTheSelectedCurvesSurfaceDrawsAndRebuilds)
{
    EditorUnderTest app(true);
    // Frames flat out, as a context repainting continuously renders them: the hidden surface's
    // requests must still draw nothing.
    app.editor->openGLContext.setContinuousRepainting(true);
    // Surfaces are numbered from 1 but the generators from 0, so surface 3 belongs to msegs[2].
    auto& shown = app.surface(1);
    auto& hidden = app.surface(3);
    ASSERT_TRUE(waitFor([&] { return shown.framesRendered.load() > 2; })) << "the editor draws curve 1";
    EXPECT_EQ(hidden.framesRendered.load(), 0);

    hidden.setRepaintNeeded();
    app.processor.msegs[2].curveChanged = true;
    // Waiting for more frames of the visible surface gives the hidden one time to draw by mistake,
    // so the zero counts below mean something.
    const int frames = shown.framesRendered.load();
    ASSERT_TRUE(waitFor([&] { return shown.framesRendered.load() > frames + 5; }));
    EXPECT_EQ(hidden.rebuildsDone.load(), 0);
    EXPECT_EQ(hidden.framesRendered.load(), 0);
    EXPECT_TRUE(app.processor.msegs[2].curveChanged.load()) << "its flags wait for it";

    // Frame pacing, with the test as the pacer: frames come only when it asks for one.
    auto& context = app.editor->openGLContext;
    // Continuous frames would use up a request before needsFrame could be read, so they are off
    // while single frames are checked.
    context.setContinuousRepainting(false);
    auto frame = [&]
    {
        // The count is read before the trigger. Read afterwards, it could already include the new
        // frame and the wait would time out.
        const int before = shown.framesRendered.load();
        context.triggerRepaint();
        return waitFor([&] { return shown.framesRendered.load() > before; });
    };
    auto& generator = app.processor.msegs[0];
    // Draws whatever is still pending, so that the checks start from a surface with nothing to do.
    ASSERT_TRUE(frame());
    EXPECT_FALSE(shown.needsFrame()) << "nothing changed";
    shown.setRepaintNeeded();
    EXPECT_TRUE(shown.needsFrame());
    ASSERT_TRUE(frame());
    EXPECT_FALSE(shown.needsFrame());
    generator.isRunning = true;
    EXPECT_TRUE(shown.needsFrame()) << "trails and dots appear";
    ASSERT_TRUE(frame());
    // Running alone is no reason for a frame: what counts is whether a play position differs from
    // the one last drawn.
    EXPECT_FALSE(shown.needsFrame()) << "play positions standing still";
    generator.currentPhase[0] = 0.5f;
    EXPECT_TRUE(shown.needsFrame()) << "a moving play position";
    ASSERT_TRUE(frame());
    EXPECT_FALSE(shown.needsFrame());
    generator.currentPhase[0] = 0.6f;
    EXPECT_TRUE(shown.needsFrame()) << "at once: how often moving positions show is the frame pacer's choice";
    ASSERT_TRUE(frame());
    EXPECT_FALSE(shown.needsFrame());
    generator.isRunning = false;
    EXPECT_TRUE(shown.needsFrame()) << "trails and dots go";
    ASSERT_TRUE(frame());
    // Needed for the rest of the test, which waits for frames without asking for any.
    context.setContinuousRepainting(true);

    app.editor->modulationSection.setMSEGActive(3);
    // The requests raised while curve 3 was hidden are still pending, so its first frames must
    // carry out the rebuild without a new request.
    ASSERT_TRUE(waitFor([&] { return hidden.rebuildsDone.load() > 0; }));
    EXPECT_TRUE(hidden.shadersCompiled);
    EXPECT_FALSE(app.processor.msegs[2].curveChanged.load());
    // Read once the other surface has rebuilt, when the switch is complete, so the count must stay
    // exactly the same from here on.
    const int shownFrames = shown.framesRendered.load();
    ASSERT_TRUE(waitFor([&] { return hidden.framesRendered.load() > 3; }));
    EXPECT_EQ(shown.framesRendered.load(), shownFrames);
}
