#pragma once

#include <QByteArray>
#include <QtEndian>

namespace vt::test {

// Hand-made JPEG marker streams for the head and structure readers.
inline QByteArray segment(quint8 code, const QByteArray& payload)
{
    QByteArray out;
    out.append(char(0xFF)).append(char(code));
    const quint16 length = quint16(payload.size() + 2);
    out.append(char(length >> 8)).append(char(length & 0xFF));
    return out + payload;
}

inline QByteArray soi()
{
    return QByteArray("\xFF\xD8", 2);
}

// A start-of-scan header followed by some "image data" and the end of the image.
inline QByteArray scanAndData()
{
    return segment(0xDA, QByteArray(10, '\x01')) + QByteArray(5000, '\x55') + QByteArray("\xFF\xD9", 2);
}

inline QByteArray xmpSegment(const QByteArray& packet)
{
    return segment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + packet);
}

inline QByteArray be16(quint16 v)
{
    QByteArray b(2, '\0');
    qToBigEndian(v, b.data());
    return b;
}

inline QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

} // namespace vt::test
