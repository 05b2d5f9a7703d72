/*
 * Encodes a tree of values as a binary property list in two steps. A recursive walk first turns it
 * into a flat list of numbered objects, sharing equal short scalars, empty containers and repeated
 * storage; then the header, objects, offset table and trailer are written out. An object is
 * numbered only after what it holds, so references point to lower numbers. Reference and offset
 * widths depend on the finished list, which is why containers keep child numbers until the end
 * while scalars are encoded at once.
 */
#include "platform/BinaryPlistWriter.h"

#include "platform/BinaryPlist.h"
#include "platform/BinaryPlistBytes.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <vector>

namespace vt::BinaryPlistWriter {

namespace {

using namespace BinaryPlist::Bytes;
using BinaryPlist::kMaxDepth;

void appendBigEndian(QByteArray& out, quint64 value, int width)
{
    // The highest byte goes first: 300 in two bytes is 0x01 0x2C.
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        out.append(char(quint8(value >> shift)));
}

void appendMarker(QByteArray& out, quint8 kind, quint64 count)
{
    // 15 in the low four bits means that the count follows as an integer, so 15 itself takes the
    // long form. A text of 20 ASCII characters starts 0x5F 0x10 0x14.
    if (count < 0xF) {
        out.append(char((kind << 4) | count));
        return;
    }
    out.append(char((kind << 4) | 0xF));
    const int width = widthFor(count);
    out.append(char(0x10 | log2OfWidth(width)));
    appendBigEndian(out, count, width);
}

void encodeScalar(QByteArray& out, const PlistValue& value)
{
    switch (value.type()) {
    case PlistValue::Type::Bool:
        out.append(char(value.toBool() ? 0x09 : 0x08));
        break;
    case PlistValue::Type::Integer:
        // Eight-byte integers are read as signed, so a number above the signed range takes sixteen
        // bytes with a zero high half.
        if (value.isBigUnsigned()) {
            out.append(char(0x14));
            appendBigEndian(out, 0, 8);
            appendBigEndian(out, value.toUInt64(), 8);
        } else if (const std::int64_t n = value.toInt64(); n < 0) {
            // Shorter forms are read as unsigned, so even -1 needs all eight bytes.
            out.append(char(0x13));
            appendBigEndian(out, quint64(n), 8);
        } else {
            const int width = widthFor(quint64(n));
            out.append(char(0x10 | log2OfWidth(width)));
            appendBigEndian(out, quint64(n), width);
        }
        break;
    case PlistValue::Type::Real:
        out.append(char(0x23));
        appendBigEndian(out, bitsFromDouble(value.toDouble()), 8);
        break;
    case PlistValue::Type::Date:
        out.append(char(0x33));
        appendBigEndian(out, bitsFromDouble(value.toDate().secondsSince2001), 8);
        break;
    case PlistValue::Type::Data: {
        const QByteArray data = value.toData();
        appendMarker(out, 0x4, quint64(data.size()));
        out.append(data);
        break;
    }
    case PlistValue::Type::String: {
        const QString text = value.toString();
        const bool ascii
            = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
        if (ascii) {
            appendMarker(out, 0x5, quint64(text.size()));
            out.append(text.toLatin1());
        } else {
            // The count is of UTF-16 units, not bytes or characters: "é" is 0x61 0x00 0xE9, and a
            // surrogate pair counts as two.
            appendMarker(out, 0x6, quint64(text.size()));
            for (QChar c : text)
                appendBigEndian(out, c.unicode(), 2);
        }
        break;
    }
    case PlistValue::Type::UID: {
        const quint64 uid = value.toUID().value;
        const int width = widthFor(uid);
        // The low bits hold the width less one, unlike the power of two in integers: 300 becomes
        // 0x81 0x01 0x2C.
        out.append(char(0x80 | (width - 1)));
        appendBigEndian(out, uid, width);
        break;
    }
    default:
        break;
    }
}

class Writer {
public:
    QByteArray run(const PlistValue& root)
    {
        quint64 top;
        // A refusal anywhere in the tree comes back as false through each level, and the result is
        // then an empty array.
        if (!add(root, 0, top))
            return {};
        return emit(top);
    }

private:
    struct Object {
        quint64 offset = 0; // a scalar's encoded bytes in m_scalars
        quint32 length = 0;
        quint8 kind = 0; // kArray or kDictionary for containers
        std::vector<quint64> children; // dictionaries: the keys, then the values
        int height = 0;
    };

    // A scalar's bytes in m_scalars, hashed and compared in place.
    struct Slice {
        quint64 offset;
        quint32 length;
    };
    struct SliceHash {
        const QByteArray* bytes;
        size_t operator()(const Slice& s) const
        {
            return std::hash<std::string_view>()(std::string_view(bytes->constData() + s.offset, s.length));
        }
    };
    struct SliceEqual {
        const QByteArray* bytes;
        bool operator()(const Slice& a, const Slice& b) const
        {
            return a.length == b.length
                && std::memcmp(bytes->constData() + a.offset, bytes->constData() + b.offset, a.length) == 0;
        }
    };

    // Equal scalars are written once, and so are empty containers; a container
    // with contents is written once per shared storage (see addContainer).
    // Comparing every container by content would cost more than it saves: the
    // records of a catalog hardly ever repeat whole.
    quint64 internScalar(const PlistValue& value)
    {
        // The value is encoded at the end of m_scalars before it is looked up, so the table can
        // compare bytes in place. These include the marker, so true (0x09) and the integer 1 (0x10
        // 0x01) stay apart.
        const quint64 offset = quint64(m_scalars.size());
        encodeScalar(m_scalars, value);
        // An offset, unlike a pointer, stays valid when m_scalars grows and moves.
        const Slice slice { offset, quint32(quint64(m_scalars.size()) - offset) };
        // Long texts and exact reals and dates are nearly always unique (paths,
        // identifiers, times): looking them up would only cost time.
        const bool worthSharing = slice.length <= kShareLimit && !value.isReal() && !value.isDate();
        if (!worthSharing) {
            m_objects.push_back(Object { slice.offset, slice.length, 0, {}, 0 });
            return m_objects.size() - 1;
        }
        // The size is taken before the push below, so it is the number the new object will get.
        const auto [it, inserted] = m_unique.try_emplace(slice, quint64(m_objects.size()));
        if (!inserted) {
            // The duplicate's bytes are the last ones, and its slice was not stored, so cutting
            // them off leaves no entry pointing at them.
            m_scalars.truncate(qsizetype(offset));
            return it->second;
        }
        m_objects.push_back(Object { slice.offset, slice.length, 0, {}, 0 });
        return it->second;
    }

    quint64 internContainer(Object&& object)
    {
        if (object.children.empty()) {
            quint64& empty = object.kind == kArray ? m_emptyArray : m_emptyDictionary;
            if (empty != kNone)
                return empty;
            // Recorded before the push, when the size is still this object's number.
            empty = m_objects.size();
        }
        m_objects.push_back(std::move(object));
        return m_objects.size() - 1;
    }

    bool add(const PlistValue& value, int depth, quint64& index)
    {
        switch (value.type()) {
        case PlistValue::Type::Invalid:
            return false;
        case PlistValue::Type::Array: {
            const PlistValue::Array array = value.toArray();
            // An empty container has no storage to tell it by, so it passes null and is shared in
            // internContainer() instead.
            return addContainer(array.isEmpty() ? nullptr : array.constData(), quint64(array.size()), depth,
                index, [&](Object& object) {
                    object.kind = kArray;
                    for (const PlistValue& element : array) {
                        if (!addChild(element, depth, object))
                            return false;
                    }
                    return true;
                });
        }
        case PlistValue::Type::Dictionary: {
            const PlistValue::Dictionary dictionary = value.toDictionary();
            const void* identity = dictionary.isEmpty() ? nullptr : &dictionary.constBegin().value();
            // Twice the size, because it is compared with the number of children, and those hold
            // keys as well as values.
            return addContainer(identity, 2 * quint64(dictionary.size()), depth, index, [&](Object& object) {
                object.kind = kDictionary;
                // The map iterates in key order, so keys are written sorted.
                for (auto it = dictionary.constBegin(); it != dictionary.constEnd(); ++it) {
                    if (!addChild(PlistValue(it.key()), depth, object))
                        return false;
                }
                // Keys and values are matched by position, so this loop must run in the same order
                // as the one above: {a: 1, b: 2} gives the children a, b, 1, 2.
                for (const PlistValue& element : dictionary) {
                    if (!addChild(element, depth, object))
                        return false;
                }
                return true;
            });
        }
        default:
            index = internScalar(value);
            return true;
        }
    }

    bool addChild(const PlistValue& value, int depth, Object& parent)
    {
        quint64 index;
        if (!add(value, depth + 1, index))
            return false;
        parent.children.push_back(index);
        // `parent` is not yet in m_objects, so the reference survives the growth of that vector
        // during add(). A scalar has height 0 and leaves the parent at 1; a child of height 1
        // raises it to 2.
        parent.height = std::max(parent.height, m_objects[index].height + 1);
        return true;
    }

    // `identity` is the address of the container's shared storage: a value read
    // from a file repeats the same storage wherever the file shares an object,
    // and is then walked once however often it is repeated.
    template <typename Fill>
    bool addContainer(const void* identity, quint64 size, int depth, quint64& index, Fill fill)
    {
        if (depth >= kMaxDepth)
            return false;
        if (identity) {
            auto it = m_seen.constFind(identity);
            // The same address counts as the same container only if the number of children agrees
            // as well.
            if (it != m_seen.cend() && m_objects[*it].children.size() == size) {
                // The shared object was measured where it was first met and may now lie deeper.
                // With height 3 its lowest container is at depth + 2, which must stay below
                // kMaxDepth, just as in the check above.
                if (depth + m_objects[*it].height > kMaxDepth)
                    return false;
                index = *it;
                return true;
            }
        }
        Object object;
        object.height = 1;
        if (!fill(object))
            return false;
        index = internContainer(std::move(object));
        if (identity)
            m_seen.insert(identity, index);
        return true;
    }

    QByteArray emit(quint64 top) const
    {
        const quint64 count = m_objects.size();
        // The highest reference is count - 1, so 256 objects still fit one-byte references. The
        // count is at least 1 once add() has succeeded.
        const int refSize = widthFor(count - 1);
        QByteArray out(kMagic, kHeaderSize);
        std::vector<quint64> offsets;
        offsets.reserve(count);
        for (const Object& object : m_objects) {
            offsets.push_back(quint64(out.size()));
            if (!object.kind) {
                out.append(m_scalars.constData() + object.offset, qsizetype(object.length));
                continue;
            }
            const quint64 elements
                = object.kind == kDictionary ? object.children.size() / 2 : object.children.size();
            // The marker of a dictionary counts pairs, while twice as many references follow it.
            appendMarker(out, object.kind, elements);
            for (quint64 c : object.children)
                appendBigEndian(out, c, refSize);
        }
        // Offsets only grow, so the last one sets the width for the table.
        const int offsetSize = widthFor(offsets.back());
        const quint64 tableOffset = quint64(out.size());
        for (quint64 offset : offsets)
            appendBigEndian(out, offset, offsetSize);
        // The trailer is 32 bytes: six zeros, the two widths, then three numbers of eight bytes
        // each, in the order Trailer::read expects.
        out.append(6, '\0');
        out.append(char(offsetSize));
        out.append(char(refSize));
        appendBigEndian(out, count, 8);
        appendBigEndian(out, top, 8);
        appendBigEndian(out, tableOffset, 8);
        return out;
    }

    static constexpr quint64 kNone = ~quint64(0);
    static constexpr quint32 kShareLimit = 32;
    std::vector<Object> m_objects;
    QByteArray m_scalars;
    // Hash and comparison keep the address of this object's m_scalars, so a Writer must stay where
    // it was made while the table is in use.
    std::unordered_map<Slice, quint64, SliceHash, SliceEqual> m_unique { 1024, SliceHash { &m_scalars },
        SliceEqual { &m_scalars } };
    quint64 m_emptyArray = kNone;
    quint64 m_emptyDictionary = kNone;
    QHash<const void*, quint64> m_seen;
};

} // namespace

QByteArray write(const PlistValue& root)
{
    // The tables know objects by number and storage address within one run, so each call starts
    // with a new Writer.
    return Writer().run(root);
}

} // namespace vt::BinaryPlistWriter
