#pragma once

#include <juce_core/juce_core.h>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kvn
{
// Reads a small file of the per-user data folder (settings, preset documents) whatever lies at
// its path. Only a regular file is read, a link only when it leads to one: a FIFO would block the
// reading thread for ever, a device such as /dev/zero never ends, and a directory is no file. The
// file is opened without blocking and checked again on the opened descriptor, so something put
// in its place between the look and the open is not read either. No more than `limit` bytes are
// ever read: a file of `limit` bytes or more is too large for the format and is not read at all.
class SmallFileReader
{
public:
    // The settings file is a few hundred bytes; a preset document a few kilobytes, with room for
    // curves of many points.
    static constexpr size_t settingsLimit = 64 * 1024;
    static constexpr size_t presetDocumentLimit = 4 * 1024 * 1024;

    enum class Status
    {
        read,           // `bytes` holds the whole file
        missing,        // nothing at the path, not even a link
        notRegularFile, // a directory, FIFO, device, socket, or a link that leads to none of a file
        tooLarge,       // `limit` bytes or more
        failed          // a regular file that could not be opened or read
    };

    // What the path leads to, as far as telling a changed file from an unchanged one needs.
    struct Stamp
    {
        bool exists = false;
        std::uint64_t device = 0, inode = 0;
        std::int64_t size = 0, modifiedNs = 0;

        bool operator==(const Stamp& other) const;
        bool operator!=(const Stamp& other) const { return ! (*this == other); }
    };

    struct Result
    {
        Status status = Status::missing;
        std::string bytes;
        // How many bytes were taken from the file, whatever the status.
        size_t bytesRead = 0;
        Stamp stamp;

        bool wasRead() const { return status == Status::read; }
    };

    static Result read(const juce::File& file, size_t limit);
    // The stamp of what the path leads to now (links followed), without opening it.
    static Stamp stampOf(const juce::File& file);
    // Whether nothing lies at the path (not even a dangling link) or a regular file (links
    // followed): a file another library opens itself (the preset database) is left to it only then.
    static bool isRegularFileOrNothing(const juce::File& file);
};
} // namespace kvn
