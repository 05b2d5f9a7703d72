#pragma once

// The byte-level rules of "bplist00" that its reader and its writers share.

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

namespace vt::BinaryPlist::Bytes {

constexpr char kMagic[] = "bplist00";
constexpr quint64 kHeaderSize = 8;
constexpr quint64 kTrailerSize = 32;

// A memoised object costs nothing to repeat, but whoever walks the value pays
// for every repetition. Real files share equal values, which multiplies the
// count of values by a small factor; anything far beyond that is an attack.
constexpr quint64 kMinValueBudget = quint64(1) << 22;
constexpr quint64 kValuesPerByte = 32;

// The kinds (high four bits of a marker) of the two containers.
constexpr quint8 kArray = 0xA;
constexpr quint8 kDictionary = 0xD;

inline quint64 saturatingAdd(quint64 a, quint64 b)
{
    return a > std::numeric_limits<quint64>::max() - b ? std::numeric_limits<quint64>::max() : a + b;
}

inline quint64 readBigEndian(const uchar* p, int size)
{
    quint64 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | p[i];
    return value;
}

inline quint64 bitsFromDouble(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Smallest of 1, 2, 4 and 8 bytes that holds the value.
inline int widthFor(quint64 value)
{
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFFFFFF)
        return 4;
    return 8;
}

inline int log2OfWidth(int width)
{
    return width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3;
}

// What the trailer of a file says, checked against the file's size.
struct Trailer {
    int offsetSize = 0;
    int refSize = 0;
    quint64 count = 0;
    quint64 top = 0;
    quint64 tableOffset = 0;
    // How many values a walk of the file may meet.
    quint64 budget = 0;

    // Reads the trailer of a file at least kHeaderSize + kTrailerSize long;
    // none, or what is wrong with it.
    static std::optional<QString> read(const uchar* data, quint64 size, Trailer& out)
    {
        const uchar* trailer = data + size - kTrailerSize;
        out.offsetSize = trailer[6];
        out.refSize = trailer[7];
        out.count = readBigEndian(trailer + 8, 8);
        out.top = readBigEndian(trailer + 16, 8);
        out.tableOffset = readBigEndian(trailer + 24, 8);
        if (out.offsetSize < 1 || out.offsetSize > 8)
            return QStringLiteral("the trailer gives an offset size of %1").arg(out.offsetSize);
        if (out.refSize < 1 || out.refSize > 8)
            return QStringLiteral("the trailer gives a reference size of %1").arg(out.refSize);
        if (out.count == 0)
            return QStringLiteral("the trailer lists no objects");
        // Objects lie between the header and the offset table, so there must be room for one.
        const quint64 tableLimit = size - kTrailerSize;
        if (out.tableOffset <= kHeaderSize || out.tableOffset > tableLimit)
            return QStringLiteral("the offset table lies outside the file");
        if (out.count > (tableLimit - out.tableOffset) / quint64(out.offsetSize))
            return QStringLiteral("the offset table of %1 objects does not fit in the file").arg(out.count);
        if (out.top >= out.count)
            return QStringLiteral("the top object %1 is not among its %2 objects")
                .arg(out.top)
                .arg(out.count);
        out.budget = std::max(kMinValueBudget,
            size > std::numeric_limits<quint64>::max() / kValuesPerByte ? std::numeric_limits<quint64>::max()
                                                                        : size * kValuesPerByte);
        return std::nullopt;
    }
};

} // namespace vt::BinaryPlist::Bytes
