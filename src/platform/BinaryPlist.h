#pragma once

#include "platform/PlistValue.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

namespace vt::BinaryPlist {

// Containers may nest this deep, counting the outermost one; deeper values are
// refused on reading and writing alike.
constexpr int kMaxDepth = 512;

// True when the bytes start with the "bplist00" signature.
bool looksBinary(const QByteArray& bytes);

// Decodes a "bplist00" file. On failure returns an invalid value and, when
// `error` is given, a sentence saying what is wrong. The input is untrusted:
// every size, offset and reference is checked before use.
PlistValue read(const QByteArray& bytes, QString* error = nullptr);

// Encodes a value as "bplist00". Returns empty bytes when the value holds an
// invalid value or nests deeper than kMaxDepth, as such a file could not be read.
QByteArray write(const PlistValue& root);

// A "bplist00" file checked exactly as read() checks it, then read in place:
// typed access to each object without making a tree of values. Only objects
// reached from the top object are checked, so only those may be asked for.
// Reading is safe from several threads at once.
class View {
public:
    // A container's references: for an array its elements, for a dictionary its
    // keys (0 to count - 1) and then its values (count to 2 * count - 1).
    struct Refs {
        const uchar* at = nullptr;
        int size = 1;
        quint64 count = 0;

        quint64 operator[](quint64 i) const
        {
            quint64 value = 0;
            const uchar* p = at + i * quint64(size);
            for (int b = 0; b < size; ++b)
                value = (value << 8) | p[b];
            return value;
        }
    };

    // False, with `error` set, exactly when read() fails on the same bytes.
    bool open(const QByteArray& bytes, QString* error = nullptr);

    quint64 top() const { return m_top; }
    PlistValue::Type type(quint64 ref) const { return PlistValue::Type(m_types[ref] & ~kShared); }
    // Arrays and dictionaries only.
    Refs refs(quint64 ref) const;
    // The value of any object other than a container. An object referred to more
    // than once gives the same shared text each time.
    PlistValue scalar(quint64 ref) const;
    // Strings only.
    QString string(quint64 ref) const;
    // Whether the object is referred to more than once in the file.
    bool isShared(quint64 ref) const { return (m_types[ref] & kShared) != 0; }
    // Any object as a tree of values, as read() would give it.
    PlistValue value(quint64 ref) const;

private:
    quint64 payload(quint64 ref, quint8& marker, quint64& count) const;

    static constexpr quint8 kShared = 0x80; // in m_types: referred to more than once

    QByteArray m_bytes;
    const uchar* m_data = nullptr;
    int m_offsetSize = 1;
    int m_refSize = 1;
    quint64 m_top = 0;
    quint64 m_tableOffset = 0;
    std::vector<quint8> m_types;
    QHash<quint64, QString> m_shared;
};

} // namespace vt::BinaryPlist
