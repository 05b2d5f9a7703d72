/*
 * Searches a tree of tagged items depth first for the first text under a four-byte key. Each call
 * of walk() covers one level and recurses into containers, while the shared Walk carries the item
 * count across levels. Data that does not fit ends its level, and the level above goes on with its
 * next item.
 */
#include "capture/GPMF.h"

#include "platform/StrictUtf8.h"
#include "platform/TextTrim.h"

#include <QByteArray>

#include <cstdint>

namespace vt::GPMF {
namespace {

struct Walk {
    QByteArray key;
    QByteArrayView stream;
    int counter = 0;
};

// The answer of one level: found a text, ended with nothing, or ended by the
// item ceiling (which stops every level).
struct Outcome {
    std::optional<QString> text;
    bool stop = false;
};

Outcome walk(Walk& w, qsizetype start, qsizetype end, int depth)
{
    qsizetype at = start;
    // A level needs room for an 8-byte header; the depth limit bounds the recursion on nested
    // input.
    while (end - at >= 8 && depth <= 7) {
        if (w.counter > 4095)
            return { std::nullopt, true };
        ++w.counter;
        const QByteArrayView item = w.stream.sliced(at, 8);
        const auto type = std::uint8_t(item.at(4));
        const auto size = std::uint8_t(item.at(5));
        // The repeat count is big-endian: bytes 0x01 0x02 give 258.
        const auto repeat = std::uint16_t((std::uint8_t(item.at(6)) << 8) | std::uint8_t(item.at(7)));
        const qsizetype length = qsizetype(size) * repeat;
        const qsizetype payload = at + 8;
        // A payload may not reach past its own container, which also keeps the slices below inside
        // the stream.
        if (length > end - payload)
            return {};
        if (item.first(4) == QByteArrayView(w.key)) {
            if (type == 'c') {
                const std::optional<QString> decoded = StrictUtf8::decode(w.stream.sliced(payload, length));
                if (!decoded)
                    return {};
                const QString text = TextTrim::whitespaceNewlinesAndNul(*decoded);
                if (text.isEmpty())
                    return {};
                return { text, false };
            }
        }
        if (type == 0) {
            const Outcome nested = walk(w, payload, payload + length, depth + 1);
            if (nested.text || nested.stop)
                return nested;
        }
        // Payloads are padded to four bytes, so a length of 5 moves on by 8.
        const qsizetype padded = (length + 3) / 4 * 4;
        if (padded > end - payload)
            break;
        at = payload + padded;
    }
    return {};
}

} // namespace

std::optional<QString> text(const QByteArray& key, QByteArrayView stream)
{
    Walk w { key.left(4), stream };
    return walk(w, 0, stream.size(), 0).text;
}

} // namespace vt::GPMF
