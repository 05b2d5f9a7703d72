/*
 * Walks a GIF's blocks in file order and gathers delays, the loop count and comments into one
 * dictionary. The reader over a path opens the file and hands it to the reader over a device,
 * which does all the parsing through Blocks. Every step moves the device forward, so each block
 * must be consumed to its end before the next introducer is read. A short read after the signature
 * ends the walk and keeps what was gathered.
 */
#include "platform/GifContainer.h"

#include "platform/RegularFile.h"

#include <QFile>
#include <QVariantList>

namespace vt::GifContainer {

namespace {

// Each frame's reading stops at the first short read: the file was cut.
class Blocks {
public:
    explicit Blocks(QIODevice& device)
        : m_device(device)
    {
    }

    bool byte(quint8& value)
    {
        char c;
        if (!m_device.getChar(&c))
            return false;
        value = quint8(c);
        return true;
    }

    bool bytes(char* into, qint64 count) { return m_device.read(into, count) == count; }

    bool skip(qint64 count) { return m_device.skip(count) == count; }

    // Sub-blocks up to the terminator; their bytes are appended when wanted.
    bool subBlocks(QByteArray* data = nullptr)
    {
        quint8 size;
        while (byte(size)) {
            if (size == 0)
                return true;
            if (data) {
                // A sub-block's size is a single byte, so 255 bytes hold the largest one.
                char block[255];
                if (!bytes(block, size))
                    return false;
                data->append(block, size);
            } else if (!skip(size)) {
                return false;
            }
        }
        return false;
    }

private:
    QIODevice& m_device;
};

QString commentText(const QByteArray& bytes)
{
    // Bytes that are not valid UTF-8 do not survive the round trip, so they are read as Latin-1: a
    // lone 0xE9 becomes "é".
    const QString utf8 = QString::fromUtf8(bytes);
    return utf8.toUtf8() == bytes ? utf8 : QString::fromLatin1(bytes);
}

} // namespace

std::optional<Properties> read(QIODevice& device)
{
    Blocks in(device);
    char header[13];
    if (!in.bytes(header, 13))
        return std::nullopt;
    const QByteArray signature(header, 6);
    if (signature != "GIF87a" && signature != "GIF89a")
        return std::nullopt;
    const auto packed = quint8(header[10]);
    // The low three bits give the size of the colour table: 0xF7 has 7 there, so 3 << 8 = 768
    // bytes are skipped.
    if ((packed & 0x80) && !in.skip(3LL << ((packed & 7) + 1)))
        return Properties { { { gifDictionary, QVariantMap() } }, 0 };

    QVariantMap gif;
    QVariantList frames;
    QStringList comments;
    double pendingDelay = 0;
    bool delayPending = false;
    int images = 0;
    quint8 introducer;
    while (in.byte(introducer)) {
        if (introducer == 0x3B)
            break;
        if (introducer == 0x21) {
            quint8 label;
            if (!in.byte(label))
                break;
            QByteArray data;
            if (label == 0xF9) {
                if (!in.subBlocks(&data))
                    break;
                if (data.size() >= 3) {
                    // Stored low byte first in hundredths of a second: 0x0A, 0x00 gives 0.1. It
                    // waits here for the next image, as the control block precedes the image it
                    // describes.
                    pendingDelay = (quint8(data[1]) | quint8(data[2]) << 8) / 100.0;
                    delayPending = true;
                }
            } else if (label == 0xFF) {
                if (!in.subBlocks(&data))
                    break;
                // The identifier block (11 bytes) then the loop block: 1, count low, count high.
                const QByteArray identifier = data.left(11);
                // The 14 bytes are the identifier and the three of the loop block; 1, 5, 0 there
                // gives a count of 5. A later loop block replaces an earlier one.
                if ((identifier == "NETSCAPE2.0" || identifier == "ANIMEXTS1.0") && data.size() >= 14
                    && data[11] == 1)
                    gif.insert(loopCount, int(quint8(data[12]) | quint8(data[13]) << 8));
            } else if (label == 0xFE) {
                if (!in.subBlocks(&data))
                    break;
                comments.append(commentText(data));
            } else if (!in.subBlocks()) {
                break;
            }
            continue;
        }
        if (introducer != 0x2C)
            break;
        char descriptor[9];
        if (!in.bytes(descriptor, 9))
            break;
        const auto local = quint8(descriptor[8]);
        if ((local & 0x80) && !in.skip(3LL << ((local & 7) + 1)))
            break;
        quint8 codeSize;
        if (!in.byte(codeSize))
            break;
        // Counted before the picture data are passed over, so an image cut within them still has
        // its entry.
        ++images;
        QVariantMap frame;
        if (delayPending)
            frame.insert(delayTime, pendingDelay);
        // An image without a delay adds an empty map, which keeps the list's positions equal to
        // the image numbers.
        frames.append(frame);
        delayPending = false;
        if (!in.subBlocks())
            break;
    }
    if (!frames.isEmpty())
        gif.insert(frameInfo, frames);
    for (qsizetype i = 0; i < comments.size(); ++i)
        gif.insert(i == 0 ? QString::fromLatin1(comment) : QString::fromLatin1(comment) + QString::number(i),
            comments[i]);
    return Properties { { { gifDictionary, gif } }, images };
}

std::optional<Properties> read(const QString& filePath)
{
    const RegularFile regular = RegularFile::open(filePath);
    QFile file;
    if (!regular.attach(file))
        return std::nullopt;
    return read(file);
}

} // namespace vt::GifContainer
