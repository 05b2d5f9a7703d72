#include "platform/BinaryPlist.h"

#include "platform/BinaryPlistBytes.h"
#include "platform/BinaryPlistWholeCheck.h"
#include "platform/BinaryPlistWriter.h"

#include <QHash>

#include <string_view>
#include <unordered_map>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace vt::BinaryPlist {

namespace {

using namespace Bytes;

double doubleFromBits(quint64 bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QString utf16Text(const uchar* p, quint64 count)
{
    QString text(qsizetype(count), Qt::Uninitialized);
    QChar* units = text.data();
    for (quint64 i = 0; i < count; ++i)
        units[i] = QChar(char16_t((p[2 * i] << 8) | p[2 * i + 1]));
    return text;
}

struct NoValue { };

// Reads objects as read() does. With Build, each object's value is made; without,
// only the checks run, and the slots keep each object's type and how often it is
// referred to, for View.
template <bool Build> class Reader {
public:
    explicit Reader(const QByteArray& bytes)
        : m_data(reinterpret_cast<const uchar*>(bytes.constData()))
        , m_size(quint64(bytes.size()))
    {
    }

    PlistValue run(QString* error)
    {
        PlistValue result;
        if (parseTrailer()) {
            if (const Slot* top = decode(m_trailer.top, 0))
                result = top->value;
        }
        if (error)
            *error = result.isValid() ? QString() : m_error;
        return result;
    }

    // Runs every check; true when read() would return a value.
    bool check(QString* error)
    {
        const bool ok = parseTrailer() && decode(m_trailer.top, 0) != nullptr;
        if (error)
            *error = ok ? QString() : m_error;
        return ok;
    }

    int offsetSize() const { return m_trailer.offsetSize; }
    int refSize() const { return m_trailer.refSize; }
    quint64 top() const { return m_trailer.top; }
    quint64 tableOffset() const { return m_trailer.tableOffset; }
    auto& slots() { return m_slots; }

private:
    enum class State : quint8 { Unvisited, Decoding, Done };
    struct Slot {
        [[no_unique_address]] std::conditional_t<Build, PlistValue, NoValue> value;
        quint64 values = 0; // this value and everything nested in it, saturating
        int height = 0; // containers on the longest path down, this one included
        State state = State::Unvisited;
        PlistValue::Type type = PlistValue::Type::Invalid;
        quint8 references = 0; // 0, 1 or 2 for more
    };

    template <class Make> void set(Slot& slot, PlistValue::Type type, Make make)
    {
        slot.type = type;
        if constexpr (Build)
            slot.value = make();
    }

    bool fail(const QString& text)
    {
        if (m_error.isEmpty())
            m_error = text;
        return false;
    }

    bool damaged(const QString& detail)
    {
        return fail(QStringLiteral("The property list is damaged: %1.").arg(detail));
    }

    bool unsupported(quint64 ref, const QString& what)
    {
        return fail(QStringLiteral("The property list holds an unsupported value: object %1 is %2.")
                        .arg(ref)
                        .arg(what));
    }

    bool tooDeep()
    {
        return fail(QStringLiteral("The property list nests deeper than %1 levels.").arg(kMaxDepth));
    }

    bool parseTrailer()
    {
        if (m_size == 0)
            return fail(QStringLiteral("The property list is empty."));
        if (m_size < kHeaderSize || std::memcmp(m_data, kMagic, kHeaderSize) != 0)
            return fail(QStringLiteral("The data is not a binary property list."));
        if (m_size < kHeaderSize + kTrailerSize)
            return damaged(QStringLiteral("the file ends before its trailer"));

        Trailer trailer;
        if (const std::optional<QString> wrong = Trailer::read(m_data, m_size, trailer))
            return damaged(*wrong);
        m_trailer = trailer;
        // The count is bounded by the size of the offset table checked above.
        m_slots.resize(m_trailer.count);
        return true;
    }

    // Decodes one object as reached `depth` containers down, or returns null.
    const Slot* decode(quint64 ref, int depth)
    {
        Slot& slot = m_slots[ref];
        if (slot.state == State::Done) {
            // A shared object sits at a new depth each time it is reached.
            if (depth + slot.height > kMaxDepth) {
                tooDeep();
                return nullptr;
            }
            return &slot;
        }
        if (slot.state == State::Decoding) {
            damaged(QStringLiteral("object %1 contains itself").arg(ref));
            return nullptr;
        }
        slot.state = State::Decoding;
        if (!decodeContents(ref, depth, slot))
            return nullptr;
        slot.state = State::Done;
        return &slot;
    }

    bool need(quint64 ref, quint64 pos, quint64 length)
    {
        if (length > m_trailer.tableOffset - pos)
            return damaged(QStringLiteral("object %1 is cut short").arg(ref));
        return true;
    }

    // The element count of a marker: its low four bits, or an integer that follows.
    bool readLength(quint64 ref, quint8 info, quint64& pos, quint64& count)
    {
        if (info != 0xF) {
            count = info;
            return true;
        }
        if (!need(ref, pos, 1))
            return false;
        const quint8 marker = m_data[pos++];
        if ((marker >> 4) != 0x1 || (marker & 0xF) > 3)
            return damaged(QStringLiteral("object %1 has a malformed length").arg(ref));
        const int width = 1 << (marker & 0xF);
        if (!need(ref, pos, quint64(width)))
            return false;
        count = readBigEndian(m_data + pos, width);
        pos += quint64(width);
        return true;
    }

    bool checkClaim(quint64 ref, quint64 pos, quint64 count, quint64 unit)
    {
        if (count > (m_trailer.tableOffset - pos) / unit)
            return damaged(QStringLiteral("object %1 claims a length of %2, more than the file holds")
                               .arg(ref)
                               .arg(count));
        return true;
    }

    // A reference to another object, checked against the object count.
    bool child(quint64 ref, quint64 at, int depth, const Slot*& out)
    {
        const quint64 target = readBigEndian(m_data + at, m_trailer.refSize);
        if (target >= m_trailer.count)
            return damaged(m_trailer.count == 1
                    ? QStringLiteral("object %1 refers to object %2, but the file holds only one object")
                          .arg(ref)
                          .arg(target)
                    : QStringLiteral("object %1 refers to object %2, but the file holds only %3 objects")
                          .arg(ref)
                          .arg(target)
                          .arg(m_trailer.count));
        out = decode(target, depth);
        if constexpr (!Build) {
            if (out && m_slots[target].references < 2)
                ++m_slots[target].references;
        }
        return out != nullptr;
    }

    bool decodeContents(quint64 ref, int depth, Slot& slot)
    {
        const quint64 offset = readBigEndian(
            m_data + m_trailer.tableOffset + ref * quint64(m_trailer.offsetSize), m_trailer.offsetSize);
        if (offset < kHeaderSize || offset >= m_trailer.tableOffset)
            return damaged(QStringLiteral("object %1 lies outside the file").arg(ref));
        const quint8 marker = m_data[offset];
        const quint8 kind = marker >> 4;
        const quint8 info = marker & 0xF;
        quint64 pos = offset + 1;
        slot.values = 1;

        switch (kind) {
        case 0x0:
            if (info == 0x8 || info == 0x9) {
                set(slot, PlistValue::Type::Bool, [&] { return PlistValue(info == 0x9); });
                return true;
            }
            if (info == 0x0)
                return unsupported(ref, QStringLiteral("a null value"));
            if (info == 0xF)
                return unsupported(ref, QStringLiteral("a fill byte"));
            break;
        case 0x1: {
            if (info > 4)
                return unsupported(ref, QStringLiteral("an integer of %1 bytes").arg(1 << info));
            const int width = 1 << info;
            if (!need(ref, pos, quint64(width)))
                return false;
            if (width <= 4) {
                set(slot, PlistValue::Type::Integer,
                    [&] { return PlistValue((long long)readBigEndian(m_data + pos, width)); });
            } else if (width == 8) {
                set(slot, PlistValue::Type::Integer,
                    [&] { return PlistValue((long long)std::int64_t(readBigEndian(m_data + pos, 8))); });
            } else {
                // 128-bit two's complement; only the range of 64-bit integers, signed or not, is kept.
                const quint64 high = readBigEndian(m_data + pos, 8);
                const quint64 low = readBigEndian(m_data + pos + 8, 8);
                if (high == 0)
                    set(slot, PlistValue::Type::Integer, [&] { return PlistValue((unsigned long long)low); });
                else if (high == std::numeric_limits<quint64>::max() && (low >> 63) == 1)
                    set(slot, PlistValue::Type::Integer,
                        [&] { return PlistValue((long long)std::int64_t(low)); });
                else
                    return fail(QStringLiteral(
                        "The property list holds an integer outside the 64-bit range (object %1).")
                                    .arg(ref));
            }
            return true;
        }
        case 0x2:
            if (info == 2) {
                if (!need(ref, pos, 4))
                    return false;
                const quint32 bits = quint32(readBigEndian(m_data + pos, 4));
                float value;
                std::memcpy(&value, &bits, sizeof value);
                set(slot, PlistValue::Type::Real, [&] { return PlistValue(double(value)); });
                return true;
            }
            if (info == 3) {
                if (!need(ref, pos, 8))
                    return false;
                set(slot, PlistValue::Type::Real,
                    [&] { return PlistValue(doubleFromBits(readBigEndian(m_data + pos, 8))); });
                return true;
            }
            return unsupported(ref, QStringLiteral("a real of %1 bytes").arg(1 << info));
        case 0x3:
            if (info != 3)
                break;
            if (!need(ref, pos, 8))
                return false;
            set(slot, PlistValue::Type::Date,
                [&] { return PlistValue(PlistDate { doubleFromBits(readBigEndian(m_data + pos, 8)) }); });
            return true;
        case 0x4:
        case 0x5: {
            quint64 count = 0;
            if (!readLength(ref, info, pos, count) || !checkClaim(ref, pos, count, 1))
                return false;
            const char* start = reinterpret_cast<const char*>(m_data + pos);
            if (kind == 0x4) {
                set(slot, PlistValue::Type::Data,
                    [&] { return PlistValue(QByteArray(start, qsizetype(count))); });
                return true;
            }
            if (std::any_of(start, start + count, [](char c) { return uchar(c) >= 0x80; }))
                return damaged(
                    QStringLiteral("the ASCII string of object %1 holds other characters").arg(ref));
            set(slot, PlistValue::Type::String,
                [&] { return PlistValue(QString::fromLatin1(start, qsizetype(count))); });
            return true;
        }
        case 0x6: {
            quint64 count = 0;
            if (!readLength(ref, info, pos, count) || !checkClaim(ref, pos, count, 2))
                return false;
            set(slot, PlistValue::Type::String, [&] { return PlistValue(utf16Text(m_data + pos, count)); });
            return true;
        }
        case 0x8: {
            if (info > 7)
                return unsupported(ref, QStringLiteral("a UID of %1 bytes").arg(info + 1));
            if (!need(ref, pos, quint64(info) + 1))
                return false;
            set(slot, PlistValue::Type::UID,
                [&] { return PlistValue(PlistUID { readBigEndian(m_data + pos, info + 1) }); });
            return true;
        }
        case kArray:
        case kDictionary:
            return decodeContainer(ref, kind, info, pos, depth, slot);
        case 0xC:
            return unsupported(ref, QStringLiteral("a set"));
        default:
            break;
        }
        return unsupported(ref,
            QStringLiteral("of an unknown kind (marker 0x%1)").arg(uint(marker), 2, 16, QLatin1Char('0')));
    }

    bool decodeContainer(quint64 ref, quint8 kind, quint8 info, quint64 pos, int depth, Slot& slot)
    {
        if (depth >= kMaxDepth)
            return tooDeep();
        quint64 count = 0;
        if (!readLength(ref, info, pos, count))
            return false;
        const quint64 refsPerElement = kind == kDictionary ? 2 : 1;
        // Checked before anything is reserved: a claimed count cannot exceed the bytes present.
        if (!checkClaim(ref, pos, count, refsPerElement * quint64(m_trailer.refSize)))
            return false;

        quint64 values = 1;
        int height = 0;
        const Slot* element = nullptr;
        auto account = [&](const Slot* s) {
            values = saturatingAdd(values, s->values);
            height = std::max(height, s->height);
        };
        if (kind == kArray) {
            PlistValue::Array array;
            if constexpr (Build)
                array.reserve(qsizetype(count));
            for (quint64 i = 0; i < count; ++i) {
                if (!child(ref, pos + i * quint64(m_trailer.refSize), depth + 1, element))
                    return false;
                account(element);
                if constexpr (Build)
                    array.append(element->value);
            }
            set(slot, PlistValue::Type::Array, [&] { return PlistValue(array); });
        } else {
            PlistValue::Dictionary dictionary;
            const Slot* key = nullptr;
            for (quint64 i = 0; i < count; ++i) {
                if (!child(ref, pos + i * quint64(m_trailer.refSize), depth + 1, key))
                    return false;
                if (key->type != PlistValue::Type::String)
                    return damaged(QStringLiteral("a key of dictionary object %1 is not a string").arg(ref));
                if (!child(ref, pos + (count + i) * quint64(m_trailer.refSize), depth + 1, element))
                    return false;
                account(key);
                account(element);
                if constexpr (Build)
                    dictionary.insert(key->value.toString(), element->value);
            }
            set(slot, PlistValue::Type::Dictionary, [&] { return PlistValue(dictionary); });
        }
        if (values > m_trailer.budget)
            return fail(QStringLiteral(
                "The property list is too large: its shared objects expand to more than %1 values.")
                            .arg(m_trailer.budget));
        slot.values = values;
        slot.height = height + 1;
        return true;
    }

    const uchar* m_data;
    quint64 m_size;
    Trailer m_trailer;
    std::vector<Slot> m_slots;
    QString m_error;
};

} // namespace

bool looksBinary(const QByteArray& bytes)
{
    return bytes.startsWith(QByteArray::fromRawData(kMagic, kHeaderSize));
}

PlistValue read(const QByteArray& bytes, QString* error)
{
    return Reader<true>(bytes).run(error);
}

bool View::open(const QByteArray& bytes, QString* error)
{
    *this = View();
    auto take = [&](auto& checked) {
        m_bytes = bytes;
        m_data = reinterpret_cast<const uchar*>(m_bytes.constData());
        m_offsetSize = checked.offsetSize();
        m_refSize = checked.refSize();
        m_top = checked.top();
        m_tableOffset = checked.tableOffset();
    };
    WholeCheck whole(bytes);
    if (whole.run()) {
        take(whole);
        m_types = std::move(whole.types());
        for (size_t i = 0; i < m_types.size(); ++i)
            if (whole.shared(i))
                m_types[i] |= kShared;
    } else {
        Reader<false> reader(bytes);
        if (!reader.check(error))
            return false;
        take(reader);
        auto& slots = reader.slots();
        m_types.resize(slots.size());
        for (size_t i = 0; i < slots.size(); ++i)
            m_types[i] = quint8(slots[i].type) | (slots[i].references > 1 ? kShared : 0);
    }
    if (error)
        error->clear();
    // Texts that are shared in the file are made once, and shared in memory too.
    for (size_t i = 0; i < m_types.size(); ++i) {
        if ((m_types[i] & kShared) && type(i) == PlistValue::Type::String) {
            quint8 marker;
            quint64 count = 0;
            const quint64 pos = payload(i, marker, count);
            const char* start = reinterpret_cast<const char*>(m_data + pos);
            m_shared.insert(i,
                (marker >> 4) == 0x5 ? QString::fromLatin1(start, qsizetype(count))
                                     : utf16Text(m_data + pos, count));
        }
    }
    return true;
}

quint64 View::payload(quint64 ref, quint8& marker, quint64& count) const
{
    const quint64 offset = readBigEndian(m_data + m_tableOffset + ref * quint64(m_offsetSize), m_offsetSize);
    marker = m_data[offset];
    quint64 pos = offset + 1;
    count = marker & 0xF;
    if (count == 0xF) {
        const int width = 1 << (m_data[pos] & 0xF);
        count = readBigEndian(m_data + pos + 1, width);
        pos += 1 + quint64(width);
    }
    return pos;
}

View::Refs View::refs(quint64 ref) const
{
    quint8 marker;
    Refs result;
    result.at = m_data + payload(ref, marker, result.count);
    result.size = m_refSize;
    return result;
}

QString View::string(quint64 ref) const
{
    if (m_types[ref] & kShared)
        return m_shared.value(ref);
    quint8 marker;
    quint64 count = 0;
    const quint64 pos = payload(ref, marker, count);
    if ((marker >> 4) == 0x5)
        return QString::fromLatin1(reinterpret_cast<const char*>(m_data + pos), qsizetype(count));
    return utf16Text(m_data + pos, count);
}

PlistValue View::scalar(quint64 ref) const
{
    const quint64 offset = readBigEndian(m_data + m_tableOffset + ref * quint64(m_offsetSize), m_offsetSize);
    const uchar* p = m_data + offset + 1;
    const quint8 info = m_data[offset] & 0xF;
    switch (type(ref)) {
    case PlistValue::Type::Bool:
        return PlistValue(info == 0x9);
    case PlistValue::Type::Integer: {
        const int width = 1 << info;
        if (width <= 4)
            return PlistValue((long long)readBigEndian(p, width));
        if (width == 8)
            return PlistValue((long long)std::int64_t(readBigEndian(p, 8)));
        const quint64 high = readBigEndian(p, 8);
        const quint64 low = readBigEndian(p + 8, 8);
        return high == 0 ? PlistValue((unsigned long long)low) : PlistValue((long long)std::int64_t(low));
    }
    case PlistValue::Type::Real:
        if (info == 2) {
            const quint32 bits = quint32(readBigEndian(p, 4));
            float value;
            std::memcpy(&value, &bits, sizeof value);
            return PlistValue(double(value));
        }
        return PlistValue(doubleFromBits(readBigEndian(p, 8)));
    case PlistValue::Type::Date:
        return PlistValue(PlistDate { doubleFromBits(readBigEndian(p, 8)) });
    case PlistValue::Type::String:
        return PlistValue(string(ref));
    case PlistValue::Type::Data: {
        quint8 marker;
        quint64 count = 0;
        const quint64 pos = payload(ref, marker, count);
        return PlistValue(QByteArray(reinterpret_cast<const char*>(m_data + pos), qsizetype(count)));
    }
    case PlistValue::Type::UID:
        return PlistValue(PlistUID { readBigEndian(p, info + 1) });
    default:
        return PlistValue();
    }
}

PlistValue View::value(quint64 ref) const
{
    // open() checked the nesting and what shared objects expand to, so this
    // recursion and the tree it makes are bounded as read()'s are.
    switch (type(ref)) {
    case PlistValue::Type::Array: {
        const Refs elements = refs(ref);
        PlistValue::Array array;
        array.reserve(qsizetype(elements.count));
        for (quint64 i = 0; i < elements.count; ++i)
            array.append(value(elements[i]));
        return PlistValue(array);
    }
    case PlistValue::Type::Dictionary: {
        const Refs entries = refs(ref);
        PlistValue::Dictionary dictionary;
        for (quint64 i = 0; i < entries.count; ++i)
            dictionary.insert(string(entries[i]), value(entries[entries.count + i]));
        return PlistValue(dictionary);
    }
    default:
        return scalar(ref);
    }
}

QByteArray write(const PlistValue& root)
{
    return BinaryPlistWriter::write(root);
}

} // namespace vt::BinaryPlist
