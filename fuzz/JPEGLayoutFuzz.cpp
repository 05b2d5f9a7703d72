// Reads arbitrary bytes as a photo whose stored previews are looked for: the
// walk over its head (EXIF, MPF and XMP blocks), the displacement search of
// the MPF index, and the judging of every preview found.
#include "details/JPEGHead.h"
#include "metadata/ReadAhead.h"
#include "previews/StoredPreview.h"

#include <QString>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    vt::ReadAhead memory(bytes);
    if (const auto layout = vt::JPEGHead::layout(memory)) {
        if (layout->orientation < 1 || layout->orientation > 8 || layout->width < 0 || layout->height < 0)
            std::abort();
        (void)vt::StoredPreview::mpfShift(memory, *layout);
    }
    (void)vt::StoredPreview::isGainMap(bytes);

    const int fd = memfd_create("photo", MFD_CLOEXEC);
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
    const vt::StoredPreview::Examined examined = vt::StoredPreview::examineJPEG(path);
    if (examined.found && examined.refusal)
        std::abort();
    if (examined.found && (examined.found->image.isNull() || examined.found->longSide <= 0))
        std::abort();
    ::close(fd);
    return 0;
}
