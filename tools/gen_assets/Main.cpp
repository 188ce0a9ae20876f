// Draws every scaled image of the resource catalogue, the six tour slides and a contact sheet.
//
// gen_assets <images.txt> <theme.json> <regular.ttf> <bold.ttf> <output folder>
//
// Writes <output>/images/<base><scale>.png for the five scales, <output>/images/slide1..6.png
// and <output>/contact_sheet.png. The output depends only on the inputs, so a build that runs
// it twice produces the same bytes.

#include "ArtContext.h"
#include "PalettePng.h"

#include <iostream>

namespace
{
constexpr int scales[] = { 100, 150, 200, 250, 300 };

struct ImageSpec
{
    std::string base;
    int width = 0, height = 0;
};

[[noreturn]] void fail(const juce::String& message)
{
    std::cerr << "gen_assets: " << message << std::endl;
    std::exit(1);
}

std::vector<ImageSpec> readManifest(const juce::File& file)
{
    juce::StringArray lines;
    file.readLines(lines);
    std::vector<ImageSpec> specs;

    for (const auto& line : lines)
    {
        if (line.trim().isEmpty() || line.startsWith("#"))
            continue;

        const auto fields = juce::StringArray::fromTokens(line, " ", "");

        if (fields.size() != 3 || fields[1].getIntValue() <= 0 || fields[2].getIntValue() <= 0)
            fail("bad manifest line: " + line);

        specs.push_back({ fields[0].toStdString(), fields[1].getIntValue(), fields[2].getIntValue() });
    }

    if (specs.empty())
        fail("empty manifest " + file.getFullPathName());

    return specs;
}

// Opaque pictures are stored without an alpha channel: a quarter fewer bytes to embed.
juce::Image withoutUnusedAlpha(const juce::Image& image)
{
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour(x, y).getAlpha() != 0xff)
                return image;

    return image.convertedToFormat(juce::Image::RGB);
}

void writePng(const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;

    if (!out.openedOk())
        fail("cannot write " + file.getFullPathName());

    if (!gen::writePalettePng(image, out) && !png.writeImageToStream(withoutUnusedAlpha(image), out))
        fail("cannot write " + file.getFullPathName());
}

juce::Image renderScaled(const gen::Painter& painter, const gen::ArtContext& art, const ImageSpec& spec, int scale)
{
    if ((spec.width * scale) % 100 != 0 || (spec.height * scale) % 100 != 0)
        fail("size of " + juce::String(spec.base) + " is not whole at scale " + juce::String(scale));

    juce::Image image(juce::Image::ARGB, spec.width * scale / 100, spec.height * scale / 100, true,
                       juce::SoftwareImageType());
    juce::Graphics g(image);
    // One layout unit is 4 pixels at scale 100.
    const float pixelsPerUnit = (float) scale / 25.0f;
    g.addTransform(juce::AffineTransform::scale(pixelsPerUnit));
    painter(g, art, (float) spec.width / 4.0f, (float) spec.height / 4.0f);
    return image;
}
}

int main(int argc, char* argv[])
{
    if (argc != 6)
        fail("usage: gen_assets <images.txt> <theme.json> <regular.ttf> <bold.ttf> <output folder>");

    // Shuts JUCE's caches (typefaces, images) down cleanly at exit, so leak checkers stay quiet.
    const juce::ScopedJuceInitialiser_GUI juceLifetime;
    const auto specs = readManifest(juce::File(argv[1]));
    const gen::ArtContext art { juce::File(argv[2]), juce::File(argv[3]), juce::File(argv[4]) };
    const juce::File output(argv[5]);
    const auto imageFolder = output.getChildFile("images");

    if (! imageFolder.createDirectory())
        fail("cannot create " + imageFolder.getFullPathName());

    gen::PainterTable painters;
    gen::addFacePainters(painters);
    gen::addControlPainters(painters);

    std::set<std::string> listed;
    for (const auto& spec : specs)
        listed.insert(spec.base);

    for (const auto& [name, painter] : painters)
        if (listed.count(name) == 0)
            fail("painter " + juce::String(name) + " has no manifest entry");

    std::map<std::string, juce::Image> scale100, knobStripsAt300;

    for (const auto& spec : specs)
    {
        const auto found = painters.find(spec.base);

        if (found == painters.end())
            fail("no painter for " + juce::String(spec.base));

        for (int scale : scales)
        {
            const auto file = imageFolder.getChildFile(spec.base + std::to_string(scale) + ".png");
            writePng(renderScaled(found->second, art, spec, scale), file);

            // The contact sheet shows the pictures as they ship, decoded from the written files.
            if (scale == 100)
                scale100[spec.base] = juce::ImageFileFormat::loadFrom(file);
            else if (scale == 300 && spec.base.rfind("knob_stripe_", 0) == 0)
                knobStripsAt300[spec.base] = juce::ImageFileFormat::loadFrom(file);
        }
    }

    std::vector<juce::Image> slides;

    for (int i = 0; i < gen::slideCount; ++i)
    {
        const auto file = imageFolder.getChildFile("slide" + std::to_string(i + 1) + ".png");
        writePng(gen::renderSlide(i, art, painters), file);
        slides.push_back(juce::ImageFileFormat::loadFrom(file));
    }

    writePng(gen::renderContactSheet(scale100, knobStripsAt300, slides, art), output.getChildFile("contact_sheet.png"));
    return 0;
}
