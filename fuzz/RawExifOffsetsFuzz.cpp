// Reads arbitrary bytes as a RAW file's offset-time tags; only the three keys, never blank.
#include "capture/RawExifOffsets.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

// Copies the input into an anonymous memory file, because the reader works on a descriptor, then
// checks each offset it returns. An empty result passes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int fd = memfd_create("raw-exif-offsets", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    // A write may take fewer bytes than asked, so it goes on from where it stopped. If one fails,
    // the shorter file is still a usable input.
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n <= 0)
            break;
        written += std::size_t(n);
    }
    vt::RawExifOffsets::Bytes bytes(fd);
    const vt::RawExifOffsets::Offsets offsets = vt::RawExifOffsets::read(bytes);
    for (auto it = offsets.cbegin(); it != offsets.cend(); ++it) {
        if (it.value().isEmpty())
            std::abort();
        // Stays true once one listed tag has matched this key.
        bool known = false;
        for (const vt::RawExifOffsets::Tag& tag : vt::RawExifOffsets::tags())
            known = known || tag.key == it.key();
        if (!known)
            std::abort();
    }
    ::close(fd);
    return 0;
}
