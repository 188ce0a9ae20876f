/*
 * Builds a palette PNG out of an image's pixels. Colours are counted once, then grouped with 0, 1,
 * 2 and at last 3 low bits dropped until the groups fit; each group becomes one palette entry
 * holding its weighted mean. The pixels are then read again, mapped through the same grouping and
 * compressed, and the chunks go out in the order PNG demands. Nothing reaches the stream before a
 * grouping fits, so a refused image leaves it untouched.
 */
#include "PalettePng.h"

#include <array>
#include <map>

namespace gen
{
namespace
{
// Returns the running CRC without the final inversion, which writeChunk applies. Passing an
// earlier result as crc continues over further bytes.
juce::uint32 crc32(const juce::uint8* data, size_t size, juce::uint32 crc = 0xffffffffu)
{
    static const auto table = [] {
        std::array<juce::uint32, 256> t {};
        for (juce::uint32 n = 0; n < 256; ++n)
        {
            juce::uint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();

    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return crc;
}

// The length counts the body alone, while the CRC covers type and body, hence the joined block.
// type must have at least four characters.
void writeChunk(juce::OutputStream& out, const char* type, const juce::MemoryBlock& body)
{
    juce::MemoryBlock typed(type, 4);
    typed.append(body.getData(), body.getSize());
    out.writeIntBigEndian((int) body.getSize());
    out.write(typed.getData(), typed.getSize());
    const auto crc = crc32(static_cast<const juce::uint8*>(typed.getData()), typed.getSize()) ^ 0xffffffffu;
    out.writeIntBigEndian((int) crc);
}

juce::uint32 pixelKey(juce::Colour c)
{
    return ((juce::uint32) c.getAlpha() << 24) | ((juce::uint32) c.getRed() << 16)
         | ((juce::uint32) c.getGreen() << 8) | (juce::uint32) c.getBlue();
}

// Pixels whose channels agree above the dropped bits share a palette entry. Fully transparent
// and fully opaque pixels never share one with translucent pixels, so the face stays exactly
// transparent over the curve surface and opaque elsewhere.
juce::uint64 bucketOf(juce::uint32 key, int shift)
{
    const juce::uint32 alpha = key >> 24;

    if (alpha == 0)
        return 0;

    // With shift 3, keep is 0xf8 and the product 0xf8f8f8f8, one mask for all four channels.
    const juce::uint32 keep = (0xffu >> shift) << shift;
    // The kind sits above the 32 colour bits: at shift 3 alpha 0xff and 0xf9 both mask to 0xf8,
    // and this keeps them apart.
    const juce::uint64 kind = alpha == 0xff ? 2 : 1;
    return (kind << 32) | (key & (keep * 0x01010101u));
}

struct Sum
{
    juce::uint64 a = 0, r = 0, g = 0, b = 0, n = 0;
};
}

bool writePalettePng(const juce::Image& image, juce::OutputStream& out)
{
    const int w = image.getWidth(), h = image.getHeight();
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    std::map<juce::uint32, juce::uint64> counts;

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ++counts[pixelKey(pixels.getPixelColour(x, y))];

    for (int shift = 0; shift <= 3; ++shift)
    {
        // Buckets in key order keep the palette, and so the file, deterministic.
        std::map<juce::uint64, Sum> buckets;
        for (const auto& [key, n] : counts)
        {
            auto& s = buckets[bucketOf(key, shift)];
            s.a += (key >> 24) * n;
            s.r += ((key >> 16) & 0xff) * n;
            s.g += ((key >> 8) & 0xff) * n;
            s.b += (key & 0xff) * n;
            s.n += n;
        }

        if (buckets.size() > 256)
            continue;

        std::map<juce::uint64, juce::uint8> index;
        juce::MemoryBlock palette, alpha;
        bool translucent = false;

        for (const auto& [bucket, s] : buckets)
        {
            // C++17 evaluates the right side first, so size() is read before the insertion and
            // numbering starts at 0.
            index[bucket] = (juce::uint8) index.size();
            const juce::uint64 n = s.n;
            // Rounds to nearest: a sum of 5 over 2 pixels gives (5 + 1) / 2 = 3.
            const auto mean = [n](juce::uint64 sum) { return (juce::uint8) ((sum + n / 2) / n); };
            const juce::uint8 rgb[] = { mean(s.r), mean(s.g), mean(s.b) };
            palette.append(rgb, 3);
            const auto a = mean(s.a);
            alpha.append(&a, 1);
            translucent = translucent || a != 0xff;
        }

        juce::MemoryOutputStream header;
        header.writeIntBigEndian(w);
        header.writeIntBigEndian(h);
        const juce::uint8 format[] = { 8, 3, 0, 0, 0 }; // 8 bits, palette, deflate, no filter, no interlace
        header.write(format, sizeof(format));

        // The streams must end before compressed is read, as the memory stream then trims the
        // block to its real size.
        juce::MemoryBlock compressed;
        {
            juce::MemoryOutputStream compressedStream(compressed, false);
            juce::GZIPCompressorOutputStream zlib(compressedStream, 9, 15);
            juce::HeapBlock<juce::uint8> row((size_t) w + 1);
            for (int y = 0; y < h; ++y)
            {
                row[0] = 0; // filter type none: palette indices do not predict well
                for (int x = 0; x < w; ++x)
                    row[(size_t) x + 1] = index[bucketOf(pixelKey(pixels.getPixelColour(x, y)), shift)];
                zlib.write(row, (size_t) w + 1);
            }
            zlib.flush();
        }

        const juce::uint8 signature[] = { 137, 80, 78, 71, 13, 10, 26, 10 };
        out.write(signature, sizeof(signature));
        writeChunk(out, "IHDR", header.getMemoryBlock());
        writeChunk(out, "PLTE", palette);
        // tRNS belongs between PLTE and IDAT; without it readers take every entry as opaque.
        if (translucent)
            writeChunk(out, "tRNS", alpha);
        writeChunk(out, "IDAT", compressed);
        writeChunk(out, "IEND", {});
        return true;
    }

    return false;
}
}
