#pragma once

// Builders of ISO base media boxes for the movie readers' tests and seeds.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

namespace vt::test {

inline QByteArray be32(std::uint32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (24 - 8 * i)) & 0xFF);
    return b;
}

inline QByteArray be64(std::uint64_t v)
{
    return be32(std::uint32_t(v >> 32)) + be32(std::uint32_t(v));
}

inline QByteArray be16(std::uint16_t v)
{
    return QByteArray(1, char(v >> 8)) + QByteArray(1, char(v & 0xFF));
}

// The type as Latin-1 bytes, so "©day" is A9 64 61 79.
inline QByteArray boxType(const QString& type)
{
    return type.toLatin1();
}

inline QByteArray box(const QString& type, const QByteArray& body)
{
    return be32(std::uint32_t(8 + body.size())) + boxType(type) + body;
}

inline QByteArray box64(const QString& type, const QByteArray& body)
{
    return be32(1) + boxType(type) + be64(std::uint64_t(16 + body.size())) + body;
}

inline QByteArray mvhd0(std::uint32_t created, std::uint32_t modified)
{
    return box(
        QStringLiteral("mvhd"), QByteArray(4, '\0') + be32(created) + be32(modified) + QByteArray(88, '\0'));
}

inline QByteArray mvhd1(std::uint64_t created, std::uint64_t modified)
{
    return box(QStringLiteral("mvhd"),
        QByteArray(1, '\1') + QByteArray(3, '\0') + be64(created) + be64(modified) + QByteArray(96, '\0'));
}

struct KeyValue {
    QString key;
    QByteArray value;
    std::uint32_t type = 1; // UTF-8 text
};

// A "meta" box with a handler, a key list and an item list (version and flags first).
inline QByteArray metaBox(const QList<KeyValue>& entries, bool versioned = true)
{
    QByteArray keys = be32(0) + be32(std::uint32_t(entries.size()));
    QByteArray items;
    std::uint32_t number = 1;
    for (const KeyValue& e : entries) {
        const QByteArray name = e.key.toUtf8();
        keys += be32(std::uint32_t(8 + name.size())) + "mdta" + name;
        const QByteArray data = box(QStringLiteral("data"), be32(e.type) + be32(0) + e.value);
        items += be32(std::uint32_t(8 + data.size())) + be32(number++) + data;
    }
    const QByteArray hdlr = box(QStringLiteral("hdlr"), QByteArray(8, '\0') + "mdta" + QByteArray(13, '\0'));
    const QByteArray body = hdlr + box(QStringLiteral("keys"), keys) + box(QStringLiteral("ilst"), items);
    return box(QStringLiteral("meta"), versioned ? QByteArray(4, '\0') + body : body);
}

// A QuickTime user-data text: 16-bit length, language code, then the text.
inline QByteArray quickTimeText(const QByteArray& text)
{
    return be16(std::uint16_t(text.size())) + be16(0x55C4) + text;
}

inline QByteArray ftyp()
{
    return box(QStringLiteral("ftyp"), QByteArray("qt  ") + be32(0) + QByteArray("qt  "));
}

} // namespace vt::test
