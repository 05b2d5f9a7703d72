/*
 * Covers the path of location structures from exiftool's probe reply to the argument that writes
 * them back. fileEntries parses the reply, isSafe compares the entries with the baseline and
 * checks their member names, and writeArgument merges edited places with the file's entries. A
 * write replaces the whole list, so these checks are what keeps foreign data from being lost or
 * misread as syntax.
 */
#include "embed/LocationShownIO.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace vt {
namespace {

// For well-formed replies only: value() throws when fileEntries rejects the text.
QList<QJsonObject> entries(const char* json)
{
    return LocationShownIO::fileEntries(QString::fromUtf8(json)).value();
}

// Leaves a text that is not given unset. The origin is the index of the file entry the place came
// from; without one the place is new.
ShownPlace place(
    std::optional<QString> city, std::optional<QString> country = {}, std::optional<qint64> origin = {})
{
    ShownPlace p;
    p.city = std::move(city);
    p.countryName = std::move(country);
    p.origin = origin;
    return p;
}

TEST(LocationShownWriteTest, EntriesOfTheProbeReply)
{
    // A missing tag is a valid empty list, whereas a plain text or unreadable JSON gives nullopt,
    // so callers can tell "no places" from "not understood".
    EXPECT_EQ(LocationShownIO::fileEntries(R"([{"SourceFile":"a.jpg"}])"), QList<QJsonObject>());
    EXPECT_EQ(LocationShownIO::fileEntries(R"([{"LocationShown":{"City":"Oslo"}}])")->size(), 1);
    EXPECT_EQ(LocationShownIO::fileEntries(R"([{"LocationShown":[{"City":"A"},{"City":"B"}]}])")->size(), 2);
    EXPECT_EQ(LocationShownIO::fileEntries(R"([{"LocationShown":"Oslo"}])"), std::nullopt);
    EXPECT_EQ(LocationShownIO::fileEntries("no json"), std::nullopt);
}

TEST(LocationShownWriteTest, SafeOnlyWhenTheFileHoldsTheBaseline)
{
    // The trailing space in the file's city is deliberate: it must not count as a difference from
    // the baseline.
    const auto file = entries(R"([{"LocationShown":[{"City":"Oslo ","CountryName":"Norway"}]}])");
    EXPECT_TRUE(LocationShownIO::isSafe(file, { place("Oslo", "Norway") }));
    EXPECT_FALSE(LocationShownIO::isSafe(file, { place(std::nullopt, "Norway") }));
    // An entry in the file that the baseline lacks is refused too, since a write would drop it.
    EXPECT_FALSE(LocationShownIO::isSafe(file, {}));
    EXPECT_TRUE(LocationShownIO::isSafe({}, {}));
    // A precomposed letter matches the letter with a combining accent.
    const auto accented = entries("[{\"LocationShown\":{\"City\":\"Sé\"}}]");
    EXPECT_TRUE(LocationShownIO::isSafe(accented, { place(QStringLiteral("Se\u0301")) }));
    const auto unknown = entries(R"([{"LocationShown":{"City":"Oslo","Mystery":"x"}}])");
    EXPECT_FALSE(LocationShownIO::isSafe(unknown, { place("Oslo") }));
    const auto languages = entries(R"([{"LocationShown":{"City":"Oslo","LocationName-en-GB":"x"}}])");
    EXPECT_TRUE(LocationShownIO::isSafe(languages, { place("Oslo") }));
}

// Member names read from a file reach the write argument unescaped: a name that
// is not a plain member name must make the structures unsafe.
TEST(LocationShownWriteTest, CraftedMemberNamesAreRefused)
{
    // Each name would break the argument in its own spot: the first closes the structure and opens
    // a second one with City=Evil, others hide in nested objects or lists, and the last has an
    // empty language suffix.
    const char* crafted[] = {
        R"([{"LocationShown":{"City":"Oslo","LocationName-en},{City=Evil":"x"}}])",
        R"([{"LocationShown":{"City":"Oslo","LocationName-e n":"x"}}])",
        R"([{"LocationShown":{"City":"Oslo","LocationId":{"A=1},{B":"x"}}}])",
        R"([{"LocationShown":{"City":"Oslo","LocationName":[{"x]|":"y"}]}}])",
        R"([{"LocationShown":{"City":"Oslo","City-":"x"}}])",
    };
    for (const char* json : crafted)
        EXPECT_FALSE(LocationShownIO::isSafe(entries(json), { place("Oslo") })) << json;
    EXPECT_TRUE(LocationShownIO::isPlainMemberName(QStringLiteral("LocationName-x-default"), false));
    EXPECT_FALSE(LocationShownIO::isPlainMemberName(QStringLiteral("Nested"), false));
    EXPECT_TRUE(LocationShownIO::isPlainMemberName(QStringLiteral("Nested"), true));
}

TEST(LocationShownWriteTest, WriteKeepsMembersTheCatalogDoesNotEdit)
{
    const auto file
        = entries(R"([{"LocationShown":[{"City":"Oslo","LocationId":"L1","GPSLatitude":59.9}]}])");
    ShownPlace edited = place("Bergen", "Norway", 0);
    // Origin 0 selects the file's first entry: its city is replaced, the country added, and the
    // latitude and id carried over. Members come out sorted by name, not in the order of the
    // reply.
    EXPECT_EQ(LocationShownIO::writeArgument({ edited }, file),
        QStringLiteral(
            "-XMP-iptcExt:LocationShown=[{City=Bergen,CountryName=Norway,GPSLatitude=59.9,LocationId=L1}]"));
    // New places carry only their texts; deleted ones disappear.
    EXPECT_EQ(LocationShownIO::writeArgument({ place("A, B") }, file),
        QStringLiteral("-XMP-iptcExt:LocationShown=[{City=A|, B}]"));
    EXPECT_EQ(LocationShownIO::writeArgument({}, file), QStringLiteral("-XMP-iptcExt:LocationShown="));
    // A place without any text adds no structure, so the result is the same empty assignment that
    // clears the tag.
    EXPECT_EQ(LocationShownIO::writeArgument({ ShownPlace() }, file),
        QStringLiteral("-XMP-iptcExt:LocationShown="));
}

TEST(LocationShownWriteTest, EscapeOfStructureSyntax)
{
    // The pipe is the escape character and therefore doubles itself. A space or an opening bracket
    // or brace is tested at the start of a value, where it would otherwise be skipped or read as
    // the start of a list or structure.
    EXPECT_EQ(LocationShownIO::escape(QStringLiteral("a,b|c}d]")), QStringLiteral("a|,b||c|}d|]"));
    EXPECT_EQ(LocationShownIO::escape(QStringLiteral(" lead")), QStringLiteral("| lead"));
    EXPECT_EQ(LocationShownIO::escape(QStringLiteral("[x]")), QStringLiteral("|[x|]"));
    EXPECT_EQ(LocationShownIO::escape(QStringLiteral("{x")), QStringLiteral("|{x"));
    EXPECT_EQ(LocationShownIO::serialize(QJsonValue(true)), QStringLiteral("1"));
}

} // namespace
} // namespace vt
