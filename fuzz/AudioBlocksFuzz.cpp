// Reads arbitrary bytes as a FLAC file's picture blocks and as one PICTURE block
// body: a picture found lies inside the bytes and is never empty.
#include "details/AudioInfo.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto picture = vt::AudioInfo::pictureBlockImage(bytes)) {
        if (picture->isEmpty() || picture->size() > bytes.size())
            std::abort();
    }
    const int fd = memfd_create("flac", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n <= 0)
            break;
        written += std::size_t(n);
    }
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    if (const auto picture = vt::AudioInfo::flacPicture(path)) {
        if (picture->isEmpty() || picture->size() > bytes.size())
            std::abort();
    }
    ::close(fd);
    return 0;
}
