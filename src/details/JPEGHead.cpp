#include "details/JPEGHead.h"

#include "metadata/DetailsIO.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vt::JPEGHead {
namespace {

// The bytes read so far, grown by sequential reads within the limits.
class Buffer {
public:
    explicit Buffer(int handle)
        : m_handle(handle)
    {
    }

    bool have(qsizetype count)
    {
        if (m_bytes.size() >= count)
            return true;
        if (count > bufferLimit)
            return false;
        while (m_reads < readLimit) {
            ++m_reads;
            const qsizetype wanted = std::max(readSize, count - m_bytes.size());
            const qsizetype start = m_bytes.size();
            m_bytes.resize(start + wanted);
            qsizetype got = 0;
            while (got < wanted) {
                const ssize_t r = ::pread(
                    m_handle, m_bytes.data() + start + got, size_t(wanted - got), off_t(start + got));
                if (r < 0 && errno == EINTR)
                    continue;
                if (r <= 0)
                    break;
                got += r;
            }
            m_bytes.resize(start + got);
            if (got == 0)
                return false;
            if (m_bytes.size() >= count)
                return true;
        }
        return false;
    }

    quint8 at(qsizetype i) const { return quint8(m_bytes.at(i)); }
    const QByteArray& bytes() const { return m_bytes; }

private:
    int m_handle;
    int m_reads = 0;
    QByteArray m_bytes;
};

std::optional<QByteArray> walk(Buffer& in)
{
    if (!in.have(2) || in.at(0) != 0xFF || in.at(1) != 0xD8)
        return std::nullopt;
    qsizetype position = 2;
    for (int turn = 0; turn < markerLimit; ++turn) {
        if (!in.have(position + 2) || in.at(position) != 0xFF)
            return std::nullopt;
        const quint8 code = in.at(position + 1);
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD8)) {
            position += 2;
            continue;
        }
        if (code == 0xFF) {
            position += 1;
            continue;
        }
        if (code == 0xD9)
            return std::nullopt;
        if (!in.have(position + 4))
            return std::nullopt;
        const int length = (in.at(position + 2) << 8) | in.at(position + 3);
        if (length < 2)
            return std::nullopt;
        const qsizetype end = position + 2 + length;
        if (!in.have(end))
            return std::nullopt;
        if (code == 0xDA)
            return in.bytes().first(end) + QByteArray("\xFF\xD9", 2);
        position = end;
    }
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> read(int fileDescriptor)
{
    Buffer in(fileDescriptor);
    std::optional<QByteArray> head = walk(in);
    if (DetailsIO::Box* box = DetailsIO::box())
        box->f.own += in.bytes().size();
    return head;
}

std::optional<QByteArray> read(const QString& filePath)
{
    const int fd = ::open(QFile::encodeName(filePath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> head = read(fd);
    ::close(fd);
    return head;
}

} // namespace vt::JPEGHead
