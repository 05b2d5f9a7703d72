/*
 * Checks the binary property list writer, the reader and the in-place View against each other,
 * against bytes worked out by hand and against Python's plistlib. Files come from
 * BinaryPlist::write or from assemble(), which joins raw objects into layouts the writer would not
 * give. readOk() and viewed() turn a file back into a PlistValue by the two reading routes, which
 * must agree on the value and on what is refused. render() and the Python script print values in
 * one shared text form, so a change to either must be made in both.
 */
#include "platform/BinaryPlist.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace vt;

namespace {

using Array = PlistValue::Array;
using Dictionary = PlistValue::Dictionary;

// The tests that use plistlib skip themselves when nothing is at this path.
const QString kPython = QStringLiteral("/usr/bin/python3");

// Takes the highest byte first: bigEndian(302, 2) gives 01 2e. A value wider than `width` loses
// its upper bytes, so callers pick a width that holds it.
QByteArray bigEndian(quint64 value, int width)
{
    QByteArray out;
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        out.append(char(quint8(value >> shift)));
    return out;
}

// The reverse of bigEndian: 01 2e gives 1 * 256 + 46 = 302. The cast to quint8 matters where char
// is signed, because a byte of ff would otherwise fill all the higher bits.
quint64 readBigEndian(const QByteArray& bytes, qsizetype at, int width)
{
    quint64 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// Comparing bits tells -0.0 from 0.0 and lets a NaN equal itself, neither of which == on doubles
// does.
quint64 bits(double value)
{
    quint64 out;
    std::memcpy(&out, &value, sizeof out);
    return out;
}

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Trailer fields, counted from the start of the 32-byte trailer.
enum TrailerField { OffsetSize = 6, RefSize = 7, ObjectCount = 8, TopObject = 16, TableOffset = 24 };

// The two size fields are one byte wide and the other three are eight. With a file of 46 bytes the
// trailer starts at 14, so ObjectCount is read from bytes 22 to 29.
quint64 trailerField(const QByteArray& file, TrailerField field)
{
    const int width = field <= RefSize ? 1 : 8;
    return readBigEndian(file, file.size() - 32 + field, width);
}

// Works on its own copy and replaces as many bytes as it writes, so nothing else in the file
// moves.
QByteArray withTrailerField(QByteArray file, TrailerField field, quint64 value)
{
    const int width = field <= RefSize ? 1 : 8;
    file.replace(file.size() - 32 + field, width, bigEndian(value, width));
    return file;
}

// Builds a file from raw object encodings, so that layouts no writer produces
// (cycles, bad references, hostile counts) can be fed to the reader.
QByteArray assemble(const QList<QByteArray>& objects, quint64 top = 0, int refSize = 1)
{
    // Lays out the 8-byte header, the objects, the offset table and the trailer. The references
    // inside the objects are the caller's work: their width has to equal `refSize`, and nothing
    // here checks it.
    QByteArray file("bplist00");
    QList<quint64> offsets;
    for (const QByteArray& object : objects) {
        offsets.append(quint64(file.size()));
        file.append(object);
    }
    // The size at this point is where the table will start, and each object starts before that, so
    // a width that holds it holds every offset.
    const int offsetSize = file.size() <= 0xFF ? 1 : file.size() <= 0xFFFF ? 2 : 4;
    const quint64 tableOffset = quint64(file.size());
    for (quint64 offset : offsets)
        file.append(bigEndian(offset, offsetSize));
    // Six unused bytes bring the offset size to position 6 of the trailer. 6 + 1 + 1 + 8 + 8 + 8
    // makes 32 bytes.
    file.append(QByteArray(6, '\0'));
    file.append(char(offsetSize));
    file.append(char(refSize));
    file.append(bigEndian(quint64(objects.size()), 8));
    file.append(bigEndian(top, 8));
    file.append(bigEndian(tableOffset, 8));
    return file;
}

// Changes one entry of the offset table and leaves the objects alone. The width is taken from the
// file's own trailer; with one-byte offsets and a table at 12, entry 1 is byte 13.
QByteArray withObjectOffset(QByteArray file, quint64 index, quint64 offset)
{
    const int width = int(trailerField(file, OffsetSize));
    const qsizetype at = qsizetype(trailerField(file, TableOffset) + index * quint64(width));
    file.replace(at, width, bigEndian(offset, width));
    return file;
}

// `levels` arrays, each holding the next, the innermost holding `true`.
QList<QByteArray> nestedArrayObjects(int levels)
{
    // References are two bytes wide, so the result must go to assemble() with a `refSize` of 2.
    // For `levels` = 2 the objects are a1 0001, a1 0002 and 09, which is one object more than
    // there are levels.
    QList<QByteArray> objects;
    for (int i = 0; i < levels; ++i)
        objects.append(hex("a1") + bigEndian(quint64(i + 1), 2));
    objects.append(hex("09"));
    return objects;
}

// The value nestedArrayObjects() encodes, built from the inside out: 2 gives [[true]].
PlistValue nestedArrays(int levels)
{
    PlistValue value(true);
    for (int i = 0; i < levels; ++i)
        value = Array { value };
    return value;
}

// Object i is an array holding object i + 1 twice: the value doubles with each level.
QList<QByteArray> doublingObjects(int levels)
{
    // References are one byte wide, which is assemble()'s default. The last object, 10 07, is the
    // integer 7. With 12 levels, 13 objects stand for 2^13 - 1 = 8191 values.
    QList<QByteArray> objects;
    for (int i = 0; i < levels; ++i)
        objects.append(hex("a2") + bigEndian(quint64(i + 1), 1) + bigEndian(quint64(i + 1), 1));
    objects.append(hex("1007"));
    return objects;
}

// A chain of `levels` arrays spread evenly over `count` objects, each array
// holding the next one (`holds` times) and the last holding 7; the objects
// between are `true`, reached by nothing. With `innerFirst`, each array comes
// after the one it holds, as some writers order them.
QByteArray spreadChain(int levels, int holds, quint64 count, bool innerFirst)
{
    // Starts with `true` everywhere and then overwrites the places that belong to the chain.
    QList<QByteArray> objects(qsizetype(count), hex("09"));
    // For 300,000 objects and 512 levels the stride is 299,999 / 512 = 585, so the last level
    // lands on object 299,520, still inside the list. `count` must be greater than `levels`, or
    // the stride is 0 and all levels fall on one object.
    const quint64 stride = (count - 1) / quint64(levels);
    // Counting back from the last object turns the chain round: level 0 is then object 299,999 and
    // level 512 object 479.
    auto at = [&](int level) {
        const quint64 forward = quint64(level) * stride;
        return innerFirst ? count - 1 - forward : forward;
    };
    for (int level = 0; level < levels; ++level) {
        // Only 1 and 2 fit as `holds`, since the marker gives the number of elements.
        QByteArray array = hex(holds == 1 ? "a1" : "a2");
        for (int i = 0; i < holds; ++i)
            array += bigEndian(at(level + 1), 4);
        objects[qsizetype(at(level))] = array;
    }
    // References were written in four bytes, which is the `refSize` passed below. The top object
    // is level 0, wherever that landed.
    objects[qsizetype(at(levels))] = hex("1007");
    return assemble(objects, at(0), 4);
}

// The inner value is made once and used twice, so the recursion makes one call per level and not
// 2^levels of them.
PlistValue doubledValue(int levels)
{
    if (levels == 0)
        return PlistValue(7);
    const PlistValue inner = doubledValue(levels - 1);
    return Array { inner, inner };
}

// The error text starts as "unset", so this passes only if a successful read also empties it. A
// failure is reported but does not stop the test, and the invalid value is handed back.
PlistValue readOk(const QByteArray& file)
{
    QString error = QStringLiteral("unset");
    const PlistValue value = BinaryPlist::read(file, &error);
    EXPECT_TRUE(value.isValid()) << error.toStdString();
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return value;
}

// The value of a file rebuilt from its view.
PlistValue viewedValue(const BinaryPlist::View& view, quint64 ref)
{
    // References are asked for only when the object is a container, as a scalar has none.
    const BinaryPlist::View::Refs refs
        = view.type(ref) == PlistValue::Type::Array || view.type(ref) == PlistValue::Type::Dictionary
        ? view.refs(ref)
        : BinaryPlist::View::Refs {};
    switch (view.type(ref)) {
    case PlistValue::Type::Array: {
        Array array;
        for (quint64 i = 0; i < refs.count; ++i)
            array.append(viewedValue(view, refs[i]));
        return array;
    }
    case PlistValue::Type::Dictionary: {
        Dictionary dictionary;
        // `count` is the number of pairs. The keys come first and the values after them, so with 3
        // pairs key 1 is refs[1] and its value refs[4].
        for (quint64 i = 0; i < refs.count; ++i)
            dictionary.insert(view.string(refs[i]), viewedValue(view, refs[refs.count + i]));
        return dictionary;
    }
    default:
        return view.scalar(ref);
    }
}

// The counterpart of readOk() for the View. If the file does not open, an invalid value comes
// back, which then differs from whatever is expected.
PlistValue viewed(const QByteArray& file)
{
    BinaryPlist::View view;
    QString error = QStringLiteral("unset");
    const bool opened = view.open(file, &error);
    EXPECT_TRUE(opened) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    return opened ? viewedValue(view, view.top()) : PlistValue();
}

// Seconds count from the start of 2001, as the name of PlistDate's field and the epoch in the
// Python scripts show.
PlistValue date(double seconds)
{
    return PlistValue(PlistDate { seconds });
}

// Every kind of value, with the awkward members of each.
PlistValue richValue()
{
    Dictionary nested;
    nested.insert(QStringLiteral("empty array"), Array {});
    nested.insert(QStringLiteral("empty dictionary"), Dictionary {});
    nested.insert(QStringLiteral("deep"), Array { Array { Array { Dictionary { { "k", "v" } } } } });

    Dictionary root;
    root.insert(QStringLiteral("true"), true);
    root.insert(QStringLiteral("false"), false);
    // The values lie on both sides of the limits of 1, 2, 4 and 8 bytes. The last two are greater
    // than the signed 64-bit maximum and have to be kept as unsigned numbers.
    root.insert(QStringLiteral("integers"),
        Array { 0, 255, 256, 65535, 65536, 4294967295LL, 4294967296LL, -1, -256,
            std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
            PlistValue(9223372036854775808ULL), PlistValue(std::numeric_limits<unsigned long long>::max()) });
    // The list holds a NaN, so the round trips below pass only because PlistValue takes a NaN as
    // equal to a NaN.
    root.insert(QStringLiteral("reals"),
        Array { 0.0, -0.0, 0.1, 1.5, -2.25e300, std::numeric_limits<double>::quiet_NaN(),
            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
            std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max() });
    root.insert(QStringLiteral("dates"),
        Array { date(0), date(123456789.123457), date(-1e10), date(1e11), date(-0.5), date(86400.000001) });
    // A length of 15 is the first that no longer fits in the marker. The others need UTF-16, a
    // surrogate pair, or a combining accent that must not be merged with its letter.
    root.insert(QStringLiteral("strings"),
        Array { "", "plain", QStringLiteral("fifteen chars!!"), QString::fromUtf8("Zo\xc3\xab"),
            QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac"), QString::fromUtf8("\xf0\x9f\x98\x80 astral"),
            QString::fromUtf8("e\xcc\x81"), QString(300, QChar(0x263A)) });
    // 70,000 bytes of data push the offset table beyond 65,535, so the file needs offsets wider
    // than two bytes.
    root.insert(
        QStringLiteral("data"), Array { QByteArray(), QByteArray("\0\1\0", 3), QByteArray(70000, '\0') });
    root.insert(QStringLiteral("uids"),
        Array { PlistUID { 0 }, PlistUID { 255 }, PlistUID { 256 }, PlistUID { 1ULL << 32 },
            PlistUID { std::numeric_limits<std::uint64_t>::max() } });
    root.insert(QStringLiteral("nested"), nested);
    // The literal is split because a hex escape takes all the hex digits that follow: "\xaf" and
    // the "c" of "code" would become one escape.
    root.insert(QString::fromUtf8("\xc3\x9cn\xc3\xaf"
                                  "code key"),
        1);
    // 300 different integers bring the file above 256 objects, so references need more than one
    // byte.
    Array many;
    for (int i = 0; i < 300; ++i)
        many.append(i * 1000);
    root.insert(QStringLiteral("many"), many);
    return root;
}

// One line per value, the same as the Python dump below prints. Dates are given
// in whole microseconds, which is what Python's datetime keeps.
void render(const PlistValue& value, QStringList& out, const QString& indent)
{
    switch (value.type()) {
    case PlistValue::Type::Bool:
        out << indent + (value.toBool() ? "true" : "false");
        break;
    case PlistValue::Type::Integer:
        // A number above the signed maximum would print as negative through toInt64(), so it goes
        // through toUInt64().
        out << indent + "int "
                + (value.isBigUnsigned() ? QString::number(value.toUInt64())
                                         : QString::number(value.toInt64()));
        break;
    case PlistValue::Type::Real:
        // Printing the eight bytes instead of a decimal keeps -0.0, NaN and the smallest numbers
        // exact, as struct.pack does on the Python side.
        out << indent + "real " + QString::fromLatin1(bigEndian(bits(value.toDouble()), 8).toHex());
        break;
    case PlistValue::Type::String: {
        // Written as UTF-16 units, high byte first, to match 'utf-16-be' in the script. Control
        // characters and line breaks therefore cannot upset the comparison by lines.
        QByteArray units;
        for (QChar c : value.toString())
            units += bigEndian(c.unicode(), 2);
        out << indent + "string " + QString::fromLatin1(units.toHex());
        break;
    }
    case PlistValue::Type::Date:
        // 123456789.123457 seconds becomes 123456789123457. Rounding is needed because the product
        // may fall just beside the whole number.
        out << indent + "date " + QString::number(std::llround(value.toDate().secondsSince2001 * 1e6));
        break;
    case PlistValue::Type::Data:
        out << indent + "data " + QString::fromLatin1(value.toData().toHex());
        break;
    case PlistValue::Type::UID:
        out << indent + "uid " + QString::number(value.toUID().value);
        break;
    case PlistValue::Type::Array: {
        const Array array = value.toArray();
        out << indent + "array " + QString::number(array.size());
        for (const PlistValue& element : array)
            render(element, out, indent + "  ");
        break;
    }
    case PlistValue::Type::Dictionary: {
        const Dictionary dictionary = value.toDictionary();
        out << indent + "dict " + QString::number(dictionary.size());
        // The key is rendered as a value of its own behind "  key ", which gives the script's "
        // key string ...". Its value is set four spaces deeper.
        for (auto it = dictionary.constBegin(); it != dictionary.constEnd(); ++it) {
            render(PlistValue(it.key()), out, indent + "  key ");
            render(it.value(), out, indent + "    ");
        }
        break;
    }
    case PlistValue::Type::Invalid:
        out << indent + "invalid";
        break;
    }
}

} // namespace

namespace vt {
// Failures print the value rather than its bytes.
static void PrintTo(const PlistValue& value, std::ostream* out)
{
    // GoogleTest finds PrintTo through the namespace of its argument, so it has to stand in vt and
    // not in the unnamed namespace, which is closed and opened again around it.
    QStringList lines;
    render(value, lines, QString());
    *out << "\n" << lines.join(QLatin1Char('\n')).toStdString();
}
} // namespace vt

namespace {

// --- Round trips -------------------------------------------------------------

TEST(PlistBinary, RoundTripsEveryKindOfValue)
{
    struct Case {
        const char* name;
        PlistValue value;
    };
    const std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
    const std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
    // The lone surrogate is not valid UTF-16 text but must still come back unchanged, as must the
    // decomposed string. The array of 20 has a length too large for the marker, and its elements
    // are all one value.
    const Case cases[] = {
        { "false", false },
        { "true", true },
        { "zero", 0 },
        { "255", 255 },
        { "256", 256 },
        { "65535", 65535 },
        { "65536", 65536 },
        { "2^32-1", 4294967295LL },
        { "2^32", 4294967296LL },
        { "-1", -1 },
        { "INT64_MIN", int64Min },
        { "INT64_MAX", int64Max },
        { "2^63", PlistValue(9223372036854775808ULL) },
        { "UINT64_MAX", PlistValue(std::numeric_limits<unsigned long long>::max()) },
        { "real", 0.1 },
        { "NaN", std::numeric_limits<double>::quiet_NaN() },
        { "infinity", -std::numeric_limits<double>::infinity() },
        { "subnormal", std::numeric_limits<double>::denorm_min() },
        { "fractional date", date(123456789.123456789) },
        { "date long ago", date(-1e10) },
        { "date far ahead", date(1e11) },
        { "empty string", "" },
        { "non-ASCII string",
            QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"
                              "e") },
        { "astral string", QString::fromUtf8("\xf0\x9f\x93\xb7\xf0\x9f\x8c\x8d") },
        { "decomposed string kept", QString::fromUtf8("Cafe\xcc\x81") },
        { "lone surrogate", QString(QChar(0xD800)) },
        { "data with NULs", QByteArray("a\0b\0\0", 5) },
        { "empty data", QByteArray() },
        { "UID", PlistUID { 42 } },
        { "largest UID", PlistUID { std::numeric_limits<std::uint64_t>::max() } },
        { "empty array", Array {} },
        { "empty dictionary", Dictionary {} },
        { "array of 20", Array(20, PlistValue("x")) },
        { "array of one NaN", Array { std::numeric_limits<double>::quiet_NaN() } },
        { "everything", richValue() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = BinaryPlist::write(c.value);
        ASSERT_TRUE(BinaryPlist::looksBinary(file));
        const PlistValue back = readOk(file);
        EXPECT_EQ(back, c.value);
        // The kind is compared apart from the value, so the check does not depend on how == treats
        // two kinds of number.
        EXPECT_EQ(back.type(), c.value.type());
        EXPECT_EQ(back.isBigUnsigned(), c.value.isBigUnsigned());
        // Equal values encode alike.
        EXPECT_EQ(BinaryPlist::write(back), file);
    }
}

TEST(PlistBinary, KeepsTheExactBitsOfRealsAndDates)
{
    // std::nan("0x5") carries a payload, which a detour through arithmetic or text could lose. The
    // same doubles are sent through as dates too, infinity and NaN included.
    const double values[] = { -0.0, 0.0, 123456789.123456789, -1e10, 1e11, 0.1, -0.000001,
        std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::max(),
        std::numeric_limits<double>::infinity(), std::nan("0x5") };
    for (double v : values) {
        SCOPED_TRACE(v);
        const PlistValue real = readOk(BinaryPlist::write(PlistValue(v)));
        EXPECT_EQ(bits(real.toDouble()), bits(v));
        const PlistValue when = readOk(BinaryPlist::write(date(v)));
        ASSERT_TRUE(when.isDate());
        EXPECT_EQ(bits(when.toDate().secondsSince2001), bits(v));
    }
}

TEST(PlistBinary, EncodesEachScalarInItsSmallestForm)
{
    // Expected bytes are worked out by hand. For integers the marker's low digit is the power of
    // two of the width: 10 is 1 byte, 11 is 2, 12 is 4, 13 is 8 and 14 is 16. Negative numbers
    // take 8 bytes however small they are. For UIDs the digit is the width less one, so 65536
    // starts with 83. Fifteen characters no longer fit the digit: 5f says that an integer follows,
    // here 10 0f.
    struct Case {
        const char* name;
        PlistValue value;
        const char* expected;
    };
    const Case cases[] = {
        { "false", false, "08" },
        { "true", true, "09" },
        { "0", 0, "1000" },
        { "255", 255, "10ff" },
        { "256", 256, "110100" },
        { "65535", 65535, "11ffff" },
        { "65536", 65536, "1200010000" },
        { "2^32-1", 4294967295LL, "12ffffffff" },
        { "2^32", 4294967296LL, "130000000100000000" },
        { "-1", -1, "13ffffffffffffffff" },
        { "INT64_MIN", std::numeric_limits<std::int64_t>::min(), "138000000000000000" },
        { "INT64_MAX", std::numeric_limits<std::int64_t>::max(), "137fffffffffffffff" },
        { "UINT64_MAX", PlistValue(std::numeric_limits<unsigned long long>::max()),
            "140000000000000000ffffffffffffffff" },
        { "real", 1.5, "233ff8000000000000" },
        { "date", date(0.5), "333fe0000000000000" },
        { "empty string", "", "50" },
        { "ASCII string", "abc", "53616263" },
        { "Latin-1 string", QString::fromUtf8("\xc3\xa9"), "6100e9" },
        { "astral string", QString::fromUtf8("\xf0\x9f\x98\x80"), "62d83dde00" },
        { "14 characters", "aaaaaaaaaaaaaa", "5e6161616161616161616161616161" },
        { "15 characters", "aaaaaaaaaaaaaaa", "5f100f616161616161616161616161616161" },
        { "data", QByteArray("\0\0", 2), "420000" },
        { "UID 1", PlistUID { 1 }, "8001" },
        { "UID 256", PlistUID { 256 }, "810100" },
        { "UID 65536", PlistUID { 65536 }, "8300010000" },
        { "UID 2^32", PlistUID { 1ULL << 32 }, "870000000100000000" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = BinaryPlist::write(c.value);
        const QByteArray expected = hex(c.expected);
        // Header, object, one offset of one byte and the trailer: "abc" makes 8 + 4 + 1 + 32 = 45
        // bytes.
        ASSERT_EQ(file.size(), 8 + expected.size() + 1 + 32);
        EXPECT_EQ(file.mid(8, expected.size()).toHex(), expected.toHex());
        EXPECT_EQ(trailerField(file, OffsetSize), 1u);
        EXPECT_EQ(trailerField(file, RefSize), 1u);
        EXPECT_EQ(trailerField(file, ObjectCount), 1u);
        EXPECT_EQ(trailerField(file, TopObject), 0u);
        EXPECT_EQ(trailerField(file, TableOffset), quint64(8 + expected.size()));
    }
}

TEST(PlistBinary, WidensReferencesAndOffsetsOnlyWhenNeeded)
{
    struct Case {
        int elements;
        quint64 refSize;
        quint64 offsetSize;
    };
    // Distinct integers, so every element is its own object besides the array;
    // 256 objects are numbered up to 255, which still fits one byte.
    const Case cases[] = { { 10, 1, 1 }, { 255, 1, 2 }, { 256, 2, 2 }, { 70000, 4, 4 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elements);
        Array array;
        for (int i = 0; i < c.elements; ++i)
            array.append(i + 1000);
        const QByteArray file = BinaryPlist::write(array);
        EXPECT_EQ(trailerField(file, ObjectCount), quint64(c.elements + 1));
        EXPECT_EQ(trailerField(file, RefSize), c.refSize);
        EXPECT_EQ(trailerField(file, OffsetSize), c.offsetSize);
        EXPECT_EQ(readOk(file), PlistValue(array));
    }
}

TEST(PlistBinary, WritesEqualValuesOnce)
{
    // "v" as a key and twice as a value, 1 three times, two empty arrays.
    const Dictionary value { { "v", Array { "v", "v", 1, 1, Array {}, Array {} } }, { "w", 1 } };
    // Written one by one, these would be 11 objects: the dictionary, two keys, the array, its six
    // elements and the 1 under "w".
    const QByteArray file = BinaryPlist::write(value);
    // The dictionary, "v", "w", the array, 1 and one empty array.
    EXPECT_EQ(trailerField(file, ObjectCount), 6u);
    EXPECT_EQ(readOk(file), PlistValue(value));
}

TEST(PlistBinary, SharedObjectsAreDecodedOnceAndStaySharedOnWriting)
{
    // 2^13 - 1 values from 13 objects.
    const QByteArray file = assemble(doublingObjects(12));
    const PlistValue value = readOk(file);
    EXPECT_EQ(value, doubledValue(12));
    const QByteArray again = BinaryPlist::write(value);
    // Without sharing on the way back this would be up to 8191 objects; equal arrays are written
    // once, just as equal scalars are.
    EXPECT_EQ(trailerField(again, ObjectCount), 13u);
    EXPECT_EQ(readOk(again), value);
}

TEST(PlistBinary, NestingIsCappedOnReadingAndWriting)
{
    const int cap = BinaryPlist::kMaxDepth;
    // The cap itself is allowed and one level more is not. The 513 objects need references of two
    // bytes, hence the 2.
    EXPECT_EQ(readOk(assemble(nestedArrayObjects(cap), 0, 2)), nestedArrays(cap));
    EXPECT_TRUE(BinaryPlist::View().open(assemble(nestedArrayObjects(cap), 0, 2)));
    EXPECT_FALSE(BinaryPlist::View().open(assemble(nestedArrayObjects(cap + 1), 0, 2)));
    QString error;
    EXPECT_FALSE(BinaryPlist::read(assemble(nestedArrayObjects(cap + 1), 0, 2), &error).isValid());
    EXPECT_TRUE(error.contains(QStringLiteral("deeper than 512"))) << error.toStdString();

    const QByteArray atCap = BinaryPlist::write(nestedArrays(cap));
    ASSERT_FALSE(atCap.isEmpty());
    EXPECT_EQ(readOk(atCap), nestedArrays(cap));
    EXPECT_TRUE(BinaryPlist::write(nestedArrays(cap + 1)).isEmpty());
    // Sharing must not hide depth: the same inner value reached both shallow and deep.
    const PlistValue shared = nestedArrays(cap - 10);
    // `shared` is 502 levels deep. Inside the outer array it reaches level 503, and through the
    // second element 504, so both routes stay under 512.
    EXPECT_FALSE(
        BinaryPlist::write(Array { shared, nestedArrays(5).toArray() + Array { shared } }).isEmpty());
    // Twenty more arrays make 522 levels, and the outer one 523. The first element alone would
    // pass, so a depth remembered from there must not be used for the second.
    PlistValue deep = shared;
    for (int i = 0; i < 20; ++i)
        deep = Array { deep };
    EXPECT_TRUE(BinaryPlist::write(Array { shared, deep }).isEmpty());
}

TEST(PlistBinary, RefusesToWriteInvalidValues)
{
    // One invalid value anywhere inside makes the whole result empty; no partial file is returned.
    EXPECT_TRUE(BinaryPlist::write(PlistValue()).isEmpty());
    EXPECT_TRUE(BinaryPlist::write(Array { 1, PlistValue() }).isEmpty());
    EXPECT_TRUE(BinaryPlist::write(Dictionary { { "a", Array { PlistValue() } } }).isEmpty());
}

TEST(PlistBinary, RecognisesTheSignature)
{
    EXPECT_TRUE(BinaryPlist::looksBinary(BinaryPlist::write(PlistValue(1))));
    EXPECT_FALSE(BinaryPlist::looksBinary("<?xml version=\"1.0\"?><plist/>"));
    // One byte shorter than the signature.
    EXPECT_FALSE(BinaryPlist::looksBinary("bplist0"));
    EXPECT_FALSE(BinaryPlist::looksBinary(QByteArray()));
}

// --- Damaged and hostile input ----------------------------------------------

TEST(PlistBinary, RefusesDamagedInputWithAClearError)
{
    // Each file has one thing wrong, and the text expected is specific enough to show that the
    // refusal happened for that reason and not for a later one.
    struct Case {
        const char* name;
        QByteArray file;
        const char* expected; // part of the error text
    };
    // Holds ["a"]: object 0 is at byte 8, object 1 at 10, the offset table at 12 and the trailer
    // at 14, 46 bytes in all. The trailer and offset cases below change single fields of it.
    const QByteArray good = assemble({ hex("a101"), hex("5161") });
    const quint64 huge = 1ULL << 40;
    // Object 0 holds A0 (object 1) and B0 (object 302). A0..A299 nest down to `true`
    // (object 301); B0..B299 nest down to A0, so A0 is reached both shallow and 300 levels down.
    QList<QByteArray> crossedDepth { hex("a2") + bigEndian(1, 2) + bigEndian(302, 2) };
    // The short way counts 1 + 300 = 301 arrays and the long way 1 + 300 + 300 = 601. A check that
    // keeps only the depth at which it first met A0 could take the short one and let the file
    // pass.
    for (int i = 0; i < 300; ++i)
        crossedDepth.append(hex("a1") + bigEndian(quint64(2 + i), 2));
    crossedDepth.append(hex("09"));
    for (int i = 0; i < 300; ++i)
        crossedDepth.append(hex("a1") + bigEndian(i == 299 ? 1 : quint64(303 + i), 2));
    // Some numbers: a count of 3 asks for three offsets where two bytes are left before the
    // trailer; top object 2 is one past the last of two objects; marker 55 claims five characters
    // where three follow. After af, df, 4f, 5f or 6f the length is an integer object, so 50 or 14
    // there is malformed. Doubling 30 times stands for 2^31 - 1 values in 31 objects, so small
    // files can still be too large. The 16-byte integer with upper half ff... and lower half 7f...
    // is -2^63 - 1, just out of range.
    const Case cases[] = {
        { "empty", QByteArray(), "empty" },
        { "wrong magic", QByteArray("bplist01") + good.mid(8), "not a binary property list" },
        { "XML", QByteArray("<?xml version=\"1.0\"?><plist><true/></plist>"), "not a binary property list" },
        { "header only", QByteArray("bplist00"), "ends before its trailer" },
        { "truncated trailer", good.left(good.size() - 1), "damaged" },
        { "offset size 0", withTrailerField(good, OffsetSize, 0), "offset size of 0" },
        { "offset size 9", withTrailerField(good, OffsetSize, 9), "offset size of 9" },
        { "reference size 0", withTrailerField(good, RefSize, 0), "reference size of 0" },
        { "reference size 9", withTrailerField(good, RefSize, 9), "reference size of 9" },
        { "no objects", withTrailerField(good, ObjectCount, 0), "lists no objects" },
        { "more objects than offsets", withTrailerField(good, ObjectCount, 3), "does not fit" },
        { "2^40 objects", withTrailerField(good, ObjectCount, huge), "does not fit" },
        { "2^64-1 objects", withTrailerField(good, ObjectCount, ~0ULL), "does not fit" },
        { "offset table beyond the end", withTrailerField(good, TableOffset, 1000),
            "offset table lies outside" },
        { "offset table at 2^64-1", withTrailerField(good, TableOffset, ~0ULL), "offset table lies outside" },
        { "offset table in the header", withTrailerField(good, TableOffset, 4), "offset table lies outside" },
        { "top object out of range", withTrailerField(good, TopObject, 2), "top object 2" },
        { "top object 2^64-1", withTrailerField(good, TopObject, ~0ULL), "top object" },
        { "object beyond its area", withObjectOffset(good, 1, 200), "object 1 lies outside the file" },
        { "object in the header", withObjectOffset(good, 0, 3), "object 0 lies outside the file" },
        { "reference beyond the objects", assemble({ hex("a105") }), "refers to object 5" },
        { "dictionary value beyond the objects", assemble({ hex("d101ff"), hex("5161") }),
            "refers to object 255" },
        { "array holding itself", assemble({ hex("a100") }), "object 0 contains itself" },
        { "mutual cycle", assemble({ hex("a101"), hex("a100") }), "contains itself" },
        { "cycle through a dictionary", assemble({ hex("d10100"), hex("5161") }), "contains itself" },
        { "cycle below the top", assemble({ hex("a101"), hex("a102"), hex("a201ff") }, 0, 1),
            "contains itself" },
        { "nesting far beyond the cap", assemble(nestedArrayObjects(5000), 0, 2), "deeper than 512" },
        { "shared object reached too deep", assemble(crossedDepth, 0, 2), "deeper than 512" },
        { "doubling 64 times", assemble(doublingObjects(64)), "too large" },
        { "doubling 30 times", assemble(doublingObjects(30)), "too large" },
        { "array claiming 2^40 elements", assemble({ hex("af13") + bigEndian(huge, 8) }),
            "claims a length of 1099511627776" },
        { "dictionary claiming 2^63 entries", assemble({ hex("df13") + bigEndian(1ULL << 63, 8) }),
            "claims a length" },
        { "data claiming 2^64-1 bytes", assemble({ hex("4f13") + bigEndian(~0ULL, 8) }), "claims a length" },
        { "string claiming 2^40 characters", assemble({ hex("5f13") + bigEndian(huge, 8) }),
            "claims a length" },
        { "UTF-16 string claiming 2^63 units", assemble({ hex("6f13") + bigEndian(1ULL << 63, 8) }),
            "claims a length" },
        { "string longer than its object area", assemble({ hex("55414243") }), "claims a length of 5" },
        { "length that is no integer", assemble({ hex("5f5041") }), "malformed length" },
        { "length of 16 bytes", assemble({ hex("5f14") + QByteArray(16, '\0') }), "malformed length" },
        { "length cut short", assemble({ hex("5f1200") }), "cut short" },
        { "integer cut short", assemble({ hex("130000") }), "cut short" },
        { "real cut short", assemble({ hex("2300") }), "cut short" },
        { "date cut short", assemble({ hex("33000000") }), "cut short" },
        { "UID cut short", assemble({ hex("8300") }), "cut short" },
        { "16-byte integer of 2^64", assemble({ hex("14") + bigEndian(1, 8) + bigEndian(0, 8) }),
            "outside the 64-bit range" },
        { "16-byte integer below -2^63",
            assemble({ hex("14") + bigEndian(~0ULL, 8) + bigEndian(0x7FFFFFFFFFFFFFFFULL, 8) }),
            "outside the 64-bit range" },
        { "integer of 32 bytes", assemble({ hex("15") + QByteArray(32, '\0') }), "an integer of 32 bytes" },
        { "non-string key", assemble({ hex("d10101"), hex("1001") }),
            "key of dictionary object 0 is not a string" },
        { "data as key", assemble({ hex("d10101"), hex("4161") }), "not a string" },
        { "non-ASCII in an ASCII string", assemble({ hex("5241e9") }), "other characters" },
        { "null", assemble({ hex("00") }), "a null" },
        { "fill byte", assemble({ hex("0f") }), "a fill byte" },
        { "set", assemble({ hex("c101"), hex("09") }), "a set" },
        { "UTF-8 string marker", assemble({ hex("7161") }), "marker 0x71" },
        { "marker 0x90", assemble({ hex("90") }), "marker 0x90" },
        { "marker 0xb0", assemble({ hex("b0") }), "marker 0xb0" },
        { "marker 0xe0", assemble({ hex("e0") }), "marker 0xe0" },
        { "marker 0xff", assemble({ hex("ff") }), "marker 0xff" },
        { "marker 0x0c", assemble({ hex("0c") }), "marker 0x0c" },
        { "date of 4 bytes", assemble({ hex("3200000000") }), "marker 0x32" },
        { "real of 16 bytes", assemble({ hex("24") + QByteArray(16, '\0') }), "a real of 16 bytes" },
        { "UID of 9 bytes", assemble({ hex("88") + QByteArray(9, '\0') }), "a UID of 9 bytes" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const PlistValue value = BinaryPlist::read(c.file, &error);
        EXPECT_FALSE(value.isValid());
        EXPECT_TRUE(error.contains(QLatin1String(c.expected))) << error.toStdString();
        // The View has to refuse the same files when it is opened, before a caller can ask it for
        // an object.
        EXPECT_FALSE(BinaryPlist::View().open(c.file));
    }
    // The untouched file is fine, so the failures above come from the damage.
    EXPECT_EQ(readOk(good), PlistValue(Array { "a" }));
}

// Other writers may store any integer in 16 bytes: those in the 64-bit range,
// negative ones too, are read as such.
TEST(PlistBinary, ReadsSixteenByteIntegersInTheSixtyFourBitRange)
{
    // The two halves form one two's-complement number. The lower half 2^63 stands for -2^63 under
    // an upper half of all ones (-2^64 + 2^63) and for +2^63 under an upper half of 0, so the
    // reader must look at both.
    const struct {
        const char* name;
        quint64 high;
        quint64 low;
        PlistValue expected;
    } cases[] = {
        { "-1", ~0ULL, ~0ULL, PlistValue(-1LL) },
        { "-2^63", ~0ULL, 1ULL << 63, PlistValue(std::numeric_limits<long long>::min()) },
        { "2^63", 0, 1ULL << 63, PlistValue(9223372036854775808ULL) },
        { "UINT64_MAX", 0, ~0ULL, PlistValue(std::numeric_limits<unsigned long long>::max()) },
        { "0", 0, 0, PlistValue(0LL) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readOk(assemble({ hex("14") + bigEndian(c.high, 8) + bigEndian(c.low, 8) })), c.expected);
    }
}

TEST(PlistBinary, RefusesEveryTruncation)
{
    const QByteArray file = BinaryPlist::write(richValue());
    ASSERT_FALSE(file.isEmpty());
    // The trailer is found from the end of the file, so a shortened file has other bytes in its
    // place, and the reader must reject whatever they happen to say. Assertions are used so that
    // the first bad length ends the test instead of thousands being reported.
    for (qsizetype length = 0; length < file.size(); ++length) {
        QString error;
        const PlistValue value = BinaryPlist::read(file.left(length), &error);
        ASSERT_FALSE(value.isValid()) << "prefix of " << length << " bytes";
        ASSERT_FALSE(error.isEmpty()) << "prefix of " << length << " bytes";
        ASSERT_FALSE(BinaryPlist::View().open(file.left(length))) << "prefix of " << length << " bytes";
    }
}

// --- Interoperation with Python's plistlib -------------------------------------

// Runs a Python script with `input` on its standard input and returns what it printed.
QByteArray runPython(const QString& script, const QByteArray& input)
{
    QProcess python;
    python.start(kPython, { QStringLiteral("-c"), script });
    // A program that cannot start is a failure here, because the tests have already skipped
    // themselves if the file does not exist.
    if (!python.waitForStarted()) {
        ADD_FAILURE() << "python3 did not start";
        return {};
    }
    python.write(input);
    // The scripts read standard input to its end, so without this they would wait for more until
    // the timeout.
    python.closeWriteChannel();
    python.waitForFinished(120000);
    const QByteArray errors = python.readAllStandardError();
    EXPECT_EQ(python.exitStatus(), QProcess::NormalExit);
    // The script's own error output goes into the message, which is where a Python traceback shows
    // up.
    EXPECT_EQ(python.exitCode(), 0) << errors.toStdString();
    return python.readAllStandardOutput();
}

// Prints the same lines as render(). bool is tested before int because in Python True is an int as
// well. Dividing the time difference by one microsecond with // gives a whole number without going
// through a float.
const char kPythonDump[] = R"(
import datetime, plistlib, struct, sys
E = datetime.datetime(2001, 1, 1)
out = []
def units(s):
    return s.encode('utf-16-be').hex()
def dump(v, indent):
    if isinstance(v, bool): out.append(indent + ('true' if v else 'false'))
    elif isinstance(v, int): out.append(indent + 'int ' + str(v))
    elif isinstance(v, float): out.append(indent + 'real ' + struct.pack('>d', v).hex())
    elif isinstance(v, str): out.append(indent + 'string ' + units(v))
    elif isinstance(v, bytes): out.append(indent + 'data ' + v.hex())
    elif isinstance(v, plistlib.UID): out.append(indent + 'uid ' + str(v.data))
    elif isinstance(v, datetime.datetime):
        out.append(indent + 'date ' + str((v - E) // datetime.timedelta(microseconds=1)))
    elif isinstance(v, list):
        out.append(indent + 'array %d' % len(v))
        for x in v: dump(x, indent + '  ')
    elif isinstance(v, dict):
        out.append(indent + 'dict %d' % len(v))
        for k, x in v.items():
            out.append(indent + '  key string ' + units(k))
            dump(x, indent + '    ')
    else: out.append(indent + 'unknown ' + type(v).__name__)
dump(plistlib.loads(sys.stdin.buffer.read()), '')
print('\n'.join(out))
)";

TEST(PlistBinary, PythonReadsWhatWeWrite)
{
    if (!QFileInfo::exists(kPython))
        GTEST_SKIP() << "no " << kPython.toStdString();
    const PlistValue value = richValue();
    QStringList expected;
    render(value, expected, QString());
    const QByteArray printed = runPython(QString::fromLatin1(kPythonDump), BinaryPlist::write(value));
    // print() ends with a line break, which would leave an empty last part. No rendered line is
    // empty, so skipping such parts hides nothing.
    const QStringList lines = QString::fromUtf8(printed).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Python keeps the keys in file order, so this also shows they were written sorted.
    EXPECT_EQ(lines, expected);
}

TEST(PlistBinary, PythonSeesTheExactDoublesOfOurDates)
{
    if (!QFileInfo::exists(kPython))
        GTEST_SKIP() << "no " << kPython.toStdString();
    // Reads the date objects straight from the file, as datetime would round them.
    const char script[] = R"(
import plistlib, struct, sys
b = sys.stdin.buffer.read()
plistlib.loads(b)
osize, rsize, count, top, table = struct.unpack('>6xBBQQQ', b[-32:])
for i in range(count):
    at = int.from_bytes(b[table + i * osize:table + (i + 1) * osize], 'big')
    if b[at] == 0x33: print(repr(struct.unpack('>d', b[at + 1:at + 9])[0]))
)";
    // No two are equal: equal values are written once, so a repeat would leave fewer date objects
    // than expected. 1e-300 would become 0 if it were ever rounded to microseconds.
    const double dates[] = { 123456789.123456789, -1e10, 1e11, 0.1, -0.000001, 1e-300, 987654321.5e-3 };
    Array array;
    QList<quint64> expected;
    for (double d : dates) {
        array.append(date(d));
        expected.append(bits(d));
    }
    // The script first lets plistlib load the file, then walks the offset table and unpacks each
    // object whose marker is 0x33. repr() prints enough digits for the double to be read back
    // exactly.
    const QByteArray printed = runPython(QString::fromLatin1(script), BinaryPlist::write(array));
    QList<quint64> seen;
    for (const QByteArray& line : printed.split('\n')) {
        if (line.isEmpty())
            continue;
        bool ok = false;
        seen.append(bits(line.toDouble(&ok)));
        EXPECT_TRUE(ok) << line.toStdString();
    }
    // Both lists are sorted, since the objects are printed in the order they have in the file and
    // that need not be the array's order.
    std::sort(expected.begin(), expected.end());
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, expected);
}

TEST(PlistBinary, ReadsWhatPythonWrites)
{
    if (!QFileInfo::exists(kPython))
        GTEST_SKIP() << "no " << kPython.toStdString();
    // Builds much the same kinds of value as richValue(), but on the Python side. The dictionary
    // below must be kept in step with it entry by entry.
    const char script[] = R"(
import datetime, plistlib, sys
E = datetime.datetime(2001, 1, 1)
us = datetime.timedelta(microseconds=1)
v = {
    'true': True, 'false': False,
    'ints': [0, 255, 256, 65535, 65536, 2**32 - 1, 2**32, -1, -2**63, 2**63 - 1, 2**63, 2**64 - 1],
    'reals': [0.5, -0.0, float('nan'), float('inf'), 5e-324, 1.7976931348623157e308, 0.1],
    'dates': [E + k * us for k in (0, 123456789123457, -10**16, 10**17, -1)],
    'strings': ['', 'plain', 'Zo\u00eb', '\u65e5\u672c', '\U0001F600', 'e\u0301', 'x' * 100],
    'data': [b'', b'\x00\x01\x00', bytes(range(256))],
    'uids': [plistlib.UID(n) for n in (0, 255, 256, 2**32, 2**64 - 1)],
    'nested': {'empty array': [], 'empty dict': {}, 'deep': [[[{'k': 'v'}]]]},
    'many': list(range(300)),
    '\u00dcn\u00efcode key': 1,
}
sys.stdout.buffer.write(plistlib.dumps(v, fmt=plistlib.FMT_BINARY))
)";
    const QByteArray file = runPython(QString::fromLatin1(script), {});
    ASSERT_TRUE(BinaryPlist::looksBinary(file));
    const PlistValue value = readOk(file);

    Dictionary expected;
    expected.insert("true", true);
    expected.insert("false", false);
    // 2**63 and 2**64 - 1 are above the signed range and are expected as unsigned values.
    expected.insert("ints",
        Array { 0, 255, 256, 65535, 65536, 4294967295LL, 4294967296LL, -1,
            std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
            PlistValue(9223372036854775808ULL), PlistValue(std::numeric_limits<unsigned long long>::max()) });
    expected.insert("reals",
        Array { 0.5, -0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
            std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(), 0.1 });
    // The counts are microseconds from the start of 2001, the same as in the script: -10^16 gives
    // -1e10 seconds and -1 gives -0.000001.
    Array dates;
    // Python writes the microseconds divided by a million, correctly rounded, as IEEE division does.
    for (long long k : { 0LL, 123456789123457LL, -10000000000000000LL, 100000000000000000LL, -1LL })
        dates.append(date(double(k) / 1e6));
    expected.insert("dates", dates);
    expected.insert("strings",
        Array { "", "plain", QString::fromUtf8("Zo\xc3\xab"), QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac"),
            QString::fromUtf8("\xf0\x9f\x98\x80"), QString::fromUtf8("e\xcc\x81"),
            QString(100, QChar('x')) });
    // Every byte value occurs once, so one that is changed or dropped on the way shows up.
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    expected.insert("data", Array { QByteArray(), QByteArray("\0\1\0", 3), all });
    expected.insert("uids",
        Array { PlistUID { 0 }, PlistUID { 255 }, PlistUID { 256 }, PlistUID { 1ULL << 32 },
            PlistUID { std::numeric_limits<std::uint64_t>::max() } });
    expected.insert("nested",
        Dictionary { { "empty array", Array {} }, { "empty dict", Dictionary {} },
            // Each level named as a value: some compilers read Array { Array {…} } as a copy.
            { "deep", Array { PlistValue(Array { PlistValue(Array { Dictionary { { "k", "v" } } }) }) } } });
    Array many;
    for (int i = 0; i < 300; ++i)
        many.append(i);
    expected.insert("many", many);
    expected.insert(QString::fromUtf8("\xc3\x9cn\xc3\xaf"
                                      "code key"),
        1);

    EXPECT_EQ(value, PlistValue(expected));
    // -0.0 equals 0.0, so its sign is checked apart.
    EXPECT_TRUE(std::signbit(value.value("reals").toArray().value(1).toDouble()));
    // Dates are compared above as exact doubles; check one bit for bit anyway.
    EXPECT_EQ(
        bits(value.value("dates").toArray().value(1).toDate().secondsSince2001), bits(123456789.123457));
    // The View must agree on a file that another writer laid out, too.
    EXPECT_EQ(viewed(file), value);
}

// --- Reading in place ---------------------------------------------------------

TEST(PlistBinaryView, GivesWhatReadGives)
{
    // Object 0 holds object 2, which holds object 1: containers on both sides.
    const QByteArray bothSides
        = assemble({ hex("a202") + hex("04"), hex("a103"), hex("a101"), hex("09"), hex("5161") });
    // Object 2 is never reached, and damaged.
    const QByteArray unreached = assemble({ hex("a101"), hex("5161"), hex("00") });
    // Object 1 is a key and an element: one text, shared.
    const QByteArray sharedText = assemble({ hex("d10101"), hex("56736861726564") });
    // `bothSides` is [[[true]], "a"]: object 0 points forward to 2, which points back to 1, which
    // points forward to 3. In `unreached` the last object is a null, which is refused when it is
    // part of the value but must not spoil a file that does not refer to it.
    const QList<QByteArray> files { BinaryPlist::write(richValue()), bothSides, unreached, sharedText,
        assemble(doublingObjects(12)), assemble(nestedArrayObjects(BinaryPlist::kMaxDepth), 0, 2) };
    for (const QByteArray& file : files) {
        // 80 hex digits show the first 40 bytes, enough to tell the files apart.
        SCOPED_TRACE(file.toHex().left(80).toStdString());
        EXPECT_EQ(viewed(file), readOk(file));
    }
    BinaryPlist::View view;
    ASSERT_TRUE(view.open(sharedText));
    const BinaryPlist::View::Refs refs = view.refs(view.top());
    // Equal pointers show that the text was decoded once and is shared by the key and the value,
    // as two separate decodings would have two buffers. constData() is used because it does not
    // make a copy.
    EXPECT_EQ(view.string(refs[0]).constData(), view.string(refs[1]).constData());
}

// Files of many objects are checked in ranges on several threads: nesting and
// expansion that run across the ranges count as a whole, in either order.
TEST(PlistBinaryView, ChecksNestingAndExpansionAcrossTheRangesOfALargeFile)
{
    const int cap = BinaryPlist::kMaxDepth;
    // Enough objects for the check to be split into ranges, while the chain uses at most 513 of
    // them, far apart from each other.
    const quint64 objects = 300000;
    struct Case {
        const char* name;
        int levels;
        int holds;
        bool opens;
    };
    // Sixteen doublings stand for 2^17 - 1 = 131,071 values, forty for about 2.2 million million.
    // Neither comes near the nesting cap, so only the expansion budget can refuse the second.
    const Case cases[] = {
        { "nested to the cap", cap, 1, true },
        { "nested one level beyond the cap", cap + 1, 1, false },
        { "doubling within the budget", 16, 2, true },
        { "doubling beyond the budget", 40, 2, false },
    };
    for (const Case& c : cases) {
        // A container can come before or after what it holds, so a pass that runs in only one
        // direction would miss one of the two orders.
        for (const bool innerFirst : { false, true }) {
            SCOPED_TRACE(std::string(c.name) + (innerFirst ? ", inner first" : ", outer first"));
            const QByteArray file = spreadChain(c.levels, c.holds, objects, innerFirst);
            BinaryPlist::View view;
            EXPECT_EQ(view.open(file), c.opens);
            // read() has to reach the same verdict as the View for each layout.
            EXPECT_EQ(BinaryPlist::read(file).isValid(), c.opens);
            if (c.opens) {
                // Built from the inside out, so both elements of a doubled array share one value
                // and 16 levels need only 16 steps.
                PlistValue expected(7);
                for (int level = 0; level < c.levels; ++level)
                    expected = c.holds == 1 ? Array { expected } : Array { expected, expected };
                EXPECT_EQ(viewed(file), expected);
            }
        }
    }
}

} // namespace
