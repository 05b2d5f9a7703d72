/*
 * Builders append encoded property list objects to a byte string and note where each one starts;
 * the numbers they hand out are what containers store as references. An element is therefore built
 * before the array or dictionary that names it. Joining puts the header, each builder's bytes, one
 * offset table and a trailer in sequence, shifting the references of any builder whose numbering
 * began elsewhere. Builders share no state, so they can be filled separately and then joined. The
 * result stays in pieces until a single byte array is asked for.
 */
#include "platform/BinaryPlistBuilder.h"

#include "platform/BinaryPlistBytes.h"

#include <QLatin1StringView>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>

namespace vt::BinaryPlist {

namespace {

using namespace Bytes;

// Fixed rather than fitted to the object count, so references can be renumbered in place without
// moving the bytes after them.
constexpr int kRefSize = 4;
// Longer texts are nearly always unique (paths, identifiers): looking them up
// would only cost time.
constexpr qsizetype kShareLimit = 32;

// Fills from the last byte backwards and drops bits above `width`: 300 in two bytes becomes 01 2C.
void putBigEndian(char* out, quint64 value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char(quint8(value));
        value >>= 8;
    }
}

} // namespace

Builder::Builder(Ref first)
    : m_first(first)
{
}

// Must run before the object's first byte is appended, as it records the current end as the start.
// Offsets leave out the 8-byte file header. With m_first 10 and 3 objects already taken, the next
// object is number 13.
Builder::Ref Builder::begin()
{
    m_offsets.push_back(m_takenBytes + m_bytes.size());
    return m_first + Ref(m_taken + m_offsets.size() - 1);
}

// Hands over what has been built so far; numbers and offsets carry on as if nothing had left, so
// shared strings and keys keep valid references. The reference lists are dropped, so the bytes
// taken can no longer be renumbered.
void Builder::take(std::string& bytes, std::vector<quint64>& offsets)
{
    bytes.clear();
    offsets.clear();
    bytes.swap(m_bytes);
    offsets.swap(m_offsets);
    m_taken += offsets.size();
    m_takenBytes += bytes.size();
    m_refLists.clear();
}

// `width` may be at most 8, the size of the buffer.
void Builder::bigEndian(quint64 value, int width)
{
    char buffer[8];
    putBigEndian(buffer, value, width);
    m_bytes.append(buffer, size_t(width));
}

// Counts up to 14 fit in the low half of the marker byte. From 15 on, that half is 0xF and the
// count follows as an integer object: a 15-letter ASCII string starts 5F 10 0F.
void Builder::marker(quint8 kind, quint64 count)
{
    if (count < 0xF) {
        m_bytes.push_back(char((kind << 4) | count));
        return;
    }
    m_bytes.push_back(char((kind << 4) | 0xF));
    const int width = widthFor(count);
    m_bytes.push_back(char(0x10 | log2OfWidth(width)));
    bigEndian(count, width);
}

Builder::Ref Builder::boolean(bool flag)
{
    Ref& made = m_bool[flag ? 1 : 0];
    if (made == kNone) {
        made = begin();
        m_bytes.push_back(char(flag ? 0x09 : 0x08));
    }
    return made;
}

Builder::Ref Builder::integer(std::int64_t number)
{
    const Ref ref = begin();
    // Readers take integers of 1, 2 or 4 bytes as unsigned and only 8-byte ones as signed, so even
    // -1 needs all eight bytes.
    if (number < 0) {
        m_bytes.push_back(char(0x13));
        bigEndian(quint64(number), 8);
    } else {
        const int width = widthFor(quint64(number));
        m_bytes.push_back(char(0x10 | log2OfWidth(width)));
        bigEndian(quint64(number), width);
    }
    return ref;
}

Builder::Ref Builder::uid(std::uint64_t value)
{
    const Ref ref = begin();
    const int width = widthFor(value);
    // A UID stores its width less one, not the power of two an integer uses: four bytes give 0x83
    // here but 0x12 there.
    m_bytes.push_back(char(0x80 | (width - 1)));
    bigEndian(value, width);
    return ref;
}

Builder::Ref Builder::unsignedInteger(std::uint64_t number)
{
    // Above this limit an 8-byte integer would read back as negative, so the number is written as
    // 16 bytes with the upper eight zero.
    if (number <= quint64(std::numeric_limits<std::int64_t>::max()))
        return integer(std::int64_t(number));
    const Ref ref = begin();
    m_bytes.push_back(char(0x14));
    bigEndian(0, 8);
    bigEndian(number, 8);
    return ref;
}

Builder::Ref Builder::real(double number)
{
    const Ref ref = begin();
    m_bytes.push_back(char(0x23));
    bigEndian(bitsFromDouble(number), 8);
    return ref;
}

Builder::Ref Builder::date(double secondsSince2001)
{
    const Ref ref = begin();
    m_bytes.push_back(char(0x33));
    bigEndian(bitsFromDouble(secondsSince2001), 8);
    return ref;
}

Builder::Ref Builder::data(const QByteArray& bytes)
{
    const Ref ref = begin();
    marker(0x4, quint64(bytes.size()));
    m_bytes.append(bytes.constData(), size_t(bytes.size()));
    return ref;
}

Builder::Ref Builder::string(const QString& text)
{
    Ref* shared = nullptr;
    if (text.size() <= kShareLimit) {
        auto it = m_strings.find(text);
        if (it != m_strings.end())
            return *it;
        // This pointer into the table holds only until the next insertion, so nothing may be added
        // to m_strings before the reference is stored through it.
        shared = &m_strings[text];
    }
    const Ref ref = begin();
    if (shared)
        *shared = ref;
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        marker(0x5, quint64(text.size()));
        const size_t at = m_bytes.size();
        m_bytes.resize(at + size_t(text.size()));
        char* out = m_bytes.data() + at;
        for (QChar c : text)
            *out++ = char(c.unicode());
    } else {
        // The count is in UTF-16 units, not characters or bytes: one emoji outside the basic plane
        // counts as 2 and takes four bytes.
        marker(0x6, quint64(text.size()));
        const size_t at = m_bytes.size();
        m_bytes.resize(at + 2 * size_t(text.size()));
        char* out = m_bytes.data() + at;
        for (QChar c : text) {
            *out++ = char(c.unicode() >> 8);
            *out++ = char(c.unicode() & 0xFF);
        }
    }
    return ref;
}

// Looks up by address, not by text, so the characters behind a pointer must stay the same for the
// builder's lifetime, as with literals. Equal short texts at different addresses still meet in
// string().
Builder::Ref Builder::key(const char* text)
{
    auto slot = [this](const char* address) {
        // Masking needs a table size that is a power of two; doubling keeps it so.
        const size_t mask = m_keys.size() - 1;
        size_t i = size_t((quintptr(address) >> 3) * 0x9E3779B97F4A7C15ull >> 40) & mask;
        while (m_keys[i].first && m_keys[i].first != address)
            i = (i + 1) & mask;
        return i;
    };
    size_t i = slot(text);
    if (m_keys[i].first)
        return m_keys[i].second;
    const Ref ref = string(QString::fromLatin1(text));
    // Keeps the table at most half full, so probing always reaches a free slot. With 16 slots, the
    // ninth key doubles it to 32.
    if (2 * (m_keyCount + 1) > m_keys.size()) {
        std::vector<std::pair<const char*, Ref>> old(m_keys.size() * 2);
        old.swap(m_keys);
        for (const auto& entry : old)
            if (entry.first)
                m_keys[slot(entry.first)] = entry;
        // The slot found earlier belonged to the old table.
        i = slot(text);
    }
    m_keys[i] = { text, ref };
    ++m_keyCount;
    return ref;
}

void Builder::reserve(size_t objects, size_t bytes, size_t references)
{
    m_offsets.reserve(objects);
    m_bytes.reserve(bytes);
    m_refLists.reserve(references);
}

// The marker carries `count` alone, so a dictionary of 3 pairs says 3 but is followed by 6
// references, keys first. The position is noted in m_refLists so that inPieces() can find the
// references again.
Builder::Ref Builder::refs(quint8 kind, size_t count, const Ref* first, const Ref* second, size_t secondCount)
{
    const Ref ref = begin();
    marker(kind, count);
    const size_t total = count + secondCount;
    const size_t at = m_bytes.size();
    m_refLists.emplace_back(at, total);
    m_bytes.resize(at + total * kRefSize);
    char* out = m_bytes.data() + at;
    for (size_t i = 0; i < count; ++i, out += kRefSize)
        putBigEndian(out, first[i], kRefSize);
    for (size_t i = 0; i < secondCount; ++i, out += kRefSize)
        putBigEndian(out, second[i], kRefSize);
    return ref;
}

Builder::Ref Builder::array(const Ref* elements, size_t count)
{
    // Empty arrays share one object, made on first use.
    if (count == 0) {
        if (m_emptyArray == kNone)
            m_emptyArray = refs(0xA, 0, nullptr, nullptr, 0);
        return m_emptyArray;
    }
    return refs(0xA, count, elements, nullptr, 0);
}

Builder::Ref Builder::dictionary(const Ref* keys, const Ref* values, size_t count)
{
    if (count == 0) {
        if (m_emptyDictionary == kNone)
            m_emptyDictionary = refs(0xD, 0, nullptr, nullptr, 0);
        return m_emptyDictionary;
    }
    return refs(0xD, count, keys, values, count);
}

// Uses up `parts`: the builders are moved out.
QByteArray Builder::join(std::vector<Builder>& parts, Ref top)
{
    return inPieces(std::move(parts), top).bytes();
}

// `top` goes into the trailer unchanged, so it must be the number the object has after
// renumbering. No objects, or more than a Ref can count, gives an empty result.
Pieces Builder::inPieces(std::vector<Builder> parts, Ref top)
{
    quint64 count = 0;
    quint64 size = 8;
    for (const Builder& part : parts) {
        count += part.m_offsets.size();
        size += part.m_bytes.size();
    }
    if (count == 0 || count > std::numeric_limits<Ref>::max())
        return {};
    // The last object starts before `size`, so its offset fits in this width.
    const int offsetSize = widthFor(size - 1);
    Pieces out;
    // Left uninitialized, so the offsets and the 32-byte trailer must between them fill every
    // byte.
    out.m_tail = QByteArray(qsizetype(count * quint64(offsetSize) + 32), Qt::Uninitialized);
    char* const table = out.m_tail.data();

    // Each part moves its numbers and lists its offsets on a thread of its
    // own: they write to separate places.
    auto place = [&](Builder& part, quint64 objectBase, quint64 byteBase) {
        // A part numbered from 0 but placed after 10 objects gets a shift of 10, turning reference
        // 3 into 13. The shift applies to every reference in the part, so these may only name its
        // own objects. A part already numbered from its final place is left alone, and can refer
        // to other parts.
        const qint64 shift = qint64(objectBase) - qint64(part.m_first);
        if (shift != 0) {
            uchar* bytes = reinterpret_cast<uchar*>(part.m_bytes.data());
            for (const auto& [at, length] : part.m_refLists) {
                for (quint64 i = 0; i < length; ++i) {
                    uchar* r = bytes + at + i * kRefSize;
                    const quint64 value
                        = (quint64(r[0]) << 24) | (quint64(r[1]) << 16) | (quint64(r[2]) << 8) | r[3];
                    putBigEndian(reinterpret_cast<char*>(r), quint64(qint64(value) + shift), kRefSize);
                }
            }
            part.m_first = Ref(objectBase);
        }
        char* offsets = table + objectBase * quint64(offsetSize);
        for (quint64 offset : part.m_offsets) {
            putBigEndian(offsets, byteBase + offset, offsetSize);
            offsets += offsetSize;
        }
    };
    std::vector<std::thread> running;
    quint64 objectBase = 0;
    quint64 byteBase = 8;
    for (Builder& part : parts) {
        // The last part runs on the calling thread, so a single part starts no thread.
        if (&part == &parts.back())
            place(part, objectBase, byteBase);
        else
            running.emplace_back(place, std::ref(part), objectBase, byteBase);
        // Reading these sizes while threads run is sound because place() changes bytes in place
        // and never resizes.
        objectBase += part.m_offsets.size();
        byteBase += part.m_bytes.size();
    }
    // Must finish before `parts` is moved below, as the threads hold references to its builders.
    for (std::thread& thread : running)
        thread.join();

    char* trailer = table + count * quint64(offsetSize);
    std::memset(trailer, 0, 6);
    trailer[6] = char(offsetSize);
    trailer[7] = char(kRefSize);
    putBigEndian(trailer + 8, count, 8);
    putBigEndian(trailer + 16, top, 8);
    // The offset table begins right after the objects, so their total size with the header is also
    // its position.
    putBigEndian(trailer + 24, size, 8);

    out.m_parts = std::move(parts);
    out.m_size = size + quint64(out.m_tail.size());
    return out;
}

Pieces::Pieces(QByteArray whole)
    : m_whole(std::move(whole))
{
    m_size = quint64(m_whole.size());
}

// The pieces point into this object's own memory and hold only while it lives unchanged. Written
// out in order they form the complete file.
std::vector<Pieces::Piece> Pieces::pieces() const
{
    std::vector<Piece> made;
    if (!m_whole.isEmpty()) {
        made.push_back({ m_whole.constData(), size_t(m_whole.size()) });
        return made;
    }
    if (isEmpty())
        return made;
    made.push_back({ kMagic, size_t(kHeaderSize) });
    for (const Builder& part : m_parts)
        if (!part.m_bytes.empty())
            made.push_back({ part.m_bytes.data(), part.m_bytes.size() });
    made.push_back({ m_tail.constData(), size_t(m_tail.size()) });
    return made;
}

QByteArray Pieces::bytes() const
{
    if (!m_whole.isEmpty() || isEmpty())
        return m_whole;
    QByteArray out(qsizetype(m_size), Qt::Uninitialized);
    // Large pieces are copied on threads of their own.
    constexpr size_t kOwnThread = size_t(1) << 20;
    std::vector<std::thread> running;
    // Taken once, before any thread starts; each copy then gets its own value of `at` and a range
    // that overlaps no other.
    char* at = out.data();
    for (const Piece& piece : pieces()) {
        if (piece.size >= kOwnThread)
            running.emplace_back([at, piece] { std::memcpy(at, piece.data, piece.size); });
        else
            std::memcpy(at, piece.data, piece.size);
        at += piece.size;
    }
    for (std::thread& thread : running)
        thread.join();
    return out;
}

} // namespace vt::BinaryPlist
