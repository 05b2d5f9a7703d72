// Walks arbitrary bytes as a GIF; the facts read from them must be sound.
#include "metadata/GIFInfo.h"
#include "platform/GifContainer.h"

#include <QBuffer>

#include <cmath>
#include <cstdint>
#include <cstdlib>

// Passes the reader's container and image count on to the GIF facts and aborts if a count,
// duration or loop number breaks its bounds. Input that is refused ends the run quietly.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The array borrows the input without copying it, so it must not outlive this call.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const std::optional<vt::GifContainer::Properties> read = vt::GifContainer::read(buffer);
    if (!read)
        return 0;
    if (read->imageCount < 0 || qint64(read->imageCount) > qint64(size))
        std::abort();
    const std::optional<vt::GIFInfo::Found> found = vt::GIFInfo::from(read->container, read->imageCount);
    if (!found || found->frameCount != read->imageCount)
        std::abort();
    // NaN and infinity would both pass the test against zero, hence the separate finite check.
    if (found->duration && (!std::isfinite(*found->duration) || *found->duration <= 0))
        std::abort();
    if (found->loopCount && (*found->loopCount < 0 || *found->loopCount > 65535))
        std::abort();
    return 0;
}
