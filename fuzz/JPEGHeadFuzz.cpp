// Reads arbitrary bytes as a JPEG file's head: a head is a marker stream from the
// start of the image to a scan header, closed by an end-of-image marker.
#include "details/IIMBlock.h"
#include "details/JPEGHead.h"
#include "details/XMPPacket.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int fd = memfd_create("jpeg-head", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n <= 0)
            break;
        written += std::size_t(n);
    }
    const std::optional<QByteArray> head = vt::JPEGHead::read(fd);
    ::close(fd);
    if (!head)
        return 0;
    if (head->size() < 8 || head->size() > vt::JPEGHead::bufferLimit + 2 || !head->startsWith("\xFF\xD8")
        || !head->endsWith("\xFF\xD9"))
        std::abort();
    // The head is all the later readers get of the file.
    if (const auto count = vt::XMPPacket::byteCountOfJPEGHead(*head); count && *count < 0)
        std::abort();
    (void)vt::IIMBlock::readJPEGHead(*head);
    return 0;
}
