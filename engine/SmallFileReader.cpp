#include "engine/SmallFileReader.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvn
{
namespace
{
SmallFileReader::Stamp stampFrom(const struct stat& info)
{
    SmallFileReader::Stamp stamp;
    stamp.exists = true;
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    stamp.size = static_cast<std::int64_t>(info.st_size);
    stamp.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return stamp;
}

// Closes the descriptor on every way out.
struct Descriptor
{
    explicit Descriptor(int d) : fd(d) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    const int fd;
};
} // namespace

bool SmallFileReader::Stamp::operator==(const Stamp& other) const
{
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size
           && modifiedNs == other.modifiedNs;
}

SmallFileReader::Stamp SmallFileReader::stampOf(const juce::File& file)
{
    struct stat info {};
    if (::stat(file.getFullPathName().toRawUTF8(), &info) != 0)
        return {};
    return stampFrom(info);
}

bool SmallFileReader::isRegularFileOrNothing(const juce::File& file)
{
    const auto* path = file.getFullPathName().toRawUTF8();
    struct stat info {};
    if (::stat(path, &info) == 0)
        return S_ISREG(info.st_mode);
    return errno == ENOENT && ::lstat(path, &info) != 0;
}

SmallFileReader::Result SmallFileReader::read(const juce::File& file, size_t limit)
{
    Result result;
    const auto* path = file.getFullPathName().toRawUTF8();

    // A dangling link is something at the path too: it is not replaced by a new file.
    struct stat info {};
    if (::stat(path, &info) != 0)
    {
        struct stat link {};
        result.status = errno == ENOENT && ::lstat(path, &link) != 0 ? Status::missing : Status::notRegularFile;
        return result;
    }
    result.stamp = stampFrom(info);
    // Opening some devices alone has effects (a tape rewinds, a terminal becomes the controlling
    // one): anything but a regular file is not even opened.
    if (! S_ISREG(info.st_mode))
    {
        result.status = Status::notRegularFile;
        return result;
    }

    const Descriptor descriptor(::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (descriptor.fd < 0 || ::fstat(descriptor.fd, &info) != 0)
    {
        result.status = Status::failed;
        return result;
    }
    result.stamp = stampFrom(info);
    if (! S_ISREG(info.st_mode))
    {
        result.status = Status::notRegularFile;
        return result;
    }
    if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) >= limit)
    {
        result.status = Status::tooLarge;
        return result;
    }

    // The size is checked again while reading: the file may grow meanwhile, and some regular
    // files (those of /proc) tell a size of 0 whatever they hold. One byte beyond the told size
    // lets the usual file end in the first pass.
    result.bytes.resize(static_cast<size_t>(info.st_size) + 1);
    while (result.bytesRead < limit)
    {
        if (result.bytesRead == result.bytes.size())
            result.bytes.resize(std::min(limit, 2 * result.bytes.size()));
        const auto got = ::read(descriptor.fd, result.bytes.data() + result.bytesRead,
                                result.bytes.size() - result.bytesRead);
        if (got == 0)
            break;
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            result.bytes.clear();
            result.status = Status::failed;
            return result;
        }
        result.bytesRead += static_cast<size_t>(got);
    }
    if (result.bytesRead >= limit)
    {
        result.bytes.clear();
        result.status = Status::tooLarge;
        return result;
    }
    result.bytes.resize(result.bytesRead);
    result.status = Status::read;
    return result;
}
} // namespace kvn
