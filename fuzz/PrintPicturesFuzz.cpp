// Reads arbitrary bytes as the 3D-print files whose stored pictures are looked
// for: a 3MF zip (its directory and entries), G-code comment blocks and binary
// G-code blocks.
#include "previews/Model3DPicture.h"

#include <QString>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    auto picture = [](const std::optional<QByteArray>& found) {
        if (found && found->size() > vt::Model3DPicture::kLargestPicture)
            std::abort();
    };
    picture(vt::Model3DPicture::gcodeThumbnailOf(bytes));

    const int fd = memfd_create("print", MFD_CLOEXEC);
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
    picture(vt::Model3DPicture::threeMFThumbnail(path));
    picture(vt::Model3DPicture::binaryGcodeThumbnail(path));
    if (const auto zip = vt::ZipReader::open(path))
        for (const QString& name : zip->names())
            (void)zip->read(name, 1 << 20);
    ::close(fd);
    return 0;
}
