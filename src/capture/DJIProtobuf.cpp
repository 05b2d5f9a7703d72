/*
 * Reads a device model name out of a protobuf message without a schema. The field search walks one
 * message level and returns a view of the first match, which the model lookup searches again to go
 * deeper. Malformed data ends the search with nothing.
 */
#include "capture/DJIProtobuf.h"

#include "capture/QuickTimeDates.h"
#include "platform/StrictUtf8.h"
#include "platform/TextTrim.h"

#include <cstdint>

namespace vt::DJIProtobuf {
namespace {

// A base-128 varint at `at`, moving past it; none past the range or over 10 bytes.
std::optional<std::uint64_t> varint(QByteArrayView range, qsizetype& at)
{
    std::uint64_t value = 0;
    for (int i = 0; i < 10; ++i) {
        if (at >= range.size())
            return std::nullopt;
        const auto byte = std::uint8_t(range.at(at++));
        // Each byte adds seven bits, lowest first, and a clear top bit ends the number: 0x85 0x01
        // gives 5 + (1 << 7) = 133.
        value |= std::uint64_t(byte & 0x7F) << (7 * i);
        if ((byte & 0x80) == 0)
            return value;
    }
    return std::nullopt;
}

} // namespace

std::optional<QByteArrayView> field(int number, QByteArrayView range)
{
    qsizetype at = 0;
    for (int fields = 0; at < range.size() && fields < 4096; ++fields) {
        const auto key = varint(range, at);
        if (!key)
            return std::nullopt;
        // The low three bits give the wire type and the rest the field number: 0x52 is field 10,
        // type 2.
        const std::uint64_t fieldNumber = *key >> 3;
        switch (*key & 7) {
        case 0:
            if (!varint(range, at))
                return std::nullopt;
            break;
        case 1:
            if (range.size() - at < 8)
                return std::nullopt;
            at += 8;
            break;
        case 5:
            if (range.size() - at < 4)
                return std::nullopt;
            at += 4;
            break;
        case 2: {
            const auto length = varint(range, at);
            // Compared as unsigned before the cast, so a huge length cannot turn negative.
            if (!length || *length > std::uint64_t(range.size() - at))
                return std::nullopt;
            // The view points into the caller's bytes and must not outlive them. Only
            // length-delimited fields can match; other types are skipped.
            if (fieldNumber == std::uint64_t(number))
                return range.sliced(at, qsizetype(*length));
            at += qsizetype(*length);
            break;
        }
        default:
            // Other wire types have no length to skip by, so the walk cannot go on.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<QString> model(const QByteArray& sample)
{
    const auto f1 = field(1, sample);
    const auto f2 = f1 ? field(1, *f1) : std::nullopt;
    const auto f3 = f2 ? field(1, *f2) : std::nullopt;
    if (!f3)
        return std::nullopt;
    const std::optional<QString> protocol = StrictUtf8::decode(*f3);
    if (!protocol || !protocol->endsWith(QLatin1String(".proto")))
        return std::nullopt;
    // Drops the six characters of ".proto" before the lookup.
    if (!QuickTimeDates::djiModelProtocols().contains(protocol->chopped(6)))
        return std::nullopt;
    // The name is a sibling of the protocol text, so the search restarts from the second level.
    const auto f10 = field(10, *f2);
    if (!f10)
        return std::nullopt;
    const std::optional<QString> decoded = StrictUtf8::decode(*f10);
    if (!decoded)
        return std::nullopt;
    const QString text = TextTrim::whitespaceNewlinesAndNul(*decoded);
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text) {
        if (c.unicode() < 32)
            return std::nullopt;
    }
    return text;
}

} // namespace vt::DJIProtobuf
