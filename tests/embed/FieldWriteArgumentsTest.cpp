/*
 * The exact argument text handed to ExifTool is pinned down here, along with the rules that shape
 * its IPTC part; only strings are built and no file is written. A field leads to its primary tag,
 * and tag and value lead to the XMP and EXIF arguments, with IPTC ones added when an encoding is
 * given. That encoding comes from a JSON probe of the file and also decides how text is cut to a
 * byte limit. The later tests take up these steps one by one: limits, dates, probing, cutting,
 * character replacement and the digest.
 */
#include "embed/IIMTwin.h"
#include "embed/MetaFieldWriter.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using Value = MetaFieldWriter::Value;
using IIMTwin::Encoding;

// One case of the table: the field selects the tag, and the value and encoding go in with it.
struct Row {
    MetaField field;
    Value value;
    // No value stands for a file that takes no IIM, so the expected list then has no IPTC
    // argument, as the second category row with "ABCD" shows.
    std::optional<Encoding> iim;
    // Compared as a whole, so the order of the arguments counts as well as their text.
    QStringList expected;
};

// One golden argument list per field of the write table, with a file that takes
// IIM in UTF-8 where the field has an IIM twin.
TEST(FieldWriteArgumentsTest, EveryFieldWritesItsTagTwinsAndIIM)
{
    const QString t = QStringLiteral("Txt");
    const std::optional<Encoding> u = Encoding::utf8;
    // Some rows show special rules. An absent label gives "^=", which in ExifTool writes an empty
    // string, while an absent GPS trust gives "=", which deletes the tag. Orientation uses "#=" to
    // pass the raw number. A country code that is not three long clears its IPTC twin, so "FR"
    // stays in XMP only, whereas category is cut to fit: "ABCD" becomes "ABC" in IPTC, and that
    // argument comes first. Creator names are repeated as list items in XMP and IPTC but joined
    // with "; " for the single EXIF Artist value.
    const QList<Row> rows {
        { MetaField::label, Value::string(QStringLiteral("Grey")), u, { "-XMP-xmp:Label=Grey" } },
        { MetaField::label, Value::string(std::nullopt), u, { "-XMP-xmp:Label^=" } },
        { MetaField::rating, Value::numeric(3), u, { "-XMP-xmp:Rating=3" } },
        { MetaField::caption, Value::langAlt(t), u,
            { "-XMP-dc:Description-x-default=Txt", "-IFD0:ImageDescription=Txt",
                "-IPTC:Caption-Abstract=Txt" } },
        { MetaField::orientation, Value::orientation(6), u, { "-IFD0:Orientation#=6" } },
        { MetaField::title, Value::langAlt(t), u, { "-XMP-dc:Title-x-default=Txt", "-IPTC:ObjectName=Txt" } },
        { MetaField::headline, Value::string(t), u, { "-XMP-photoshop:Headline=Txt", "-IPTC:Headline=Txt" } },
        { MetaField::creatorTitle, Value::string(t), u,
            { "-XMP-photoshop:AuthorsPosition=Txt", "-IPTC:By-lineTitle=Txt" } },
        { MetaField::credit, Value::string(t), u, { "-XMP-photoshop:Credit=Txt", "-IPTC:Credit=Txt" } },
        { MetaField::source, Value::string(t), u, { "-XMP-photoshop:Source=Txt", "-IPTC:Source=Txt" } },
        { MetaField::subLocation, Value::string(t), u,
            { "-XMP-iptcCore:Location=Txt", "-IPTC:Sub-location=Txt" } },
        { MetaField::isoCountryCode, Value::string(QStringLiteral("FRA")), u,
            { "-XMP-iptcCore:CountryCode=FRA", "-IPTC:Country-PrimaryLocationCode=FRA" } },
        { MetaField::isoCountryCode, Value::string(QStringLiteral("FR")), u,
            { "-XMP-iptcCore:CountryCode=FR", "-IPTC:Country-PrimaryLocationCode=" } },
        { MetaField::intellectualGenre, Value::string(t), u, { "-XMP-iptcCore:IntellectualGenre=Txt" } },
        { MetaField::jobIdentifier, Value::string(t), u,
            { "-XMP-photoshop:TransmissionReference=Txt", "-IPTC:OriginalTransmissionReference=Txt" } },
        { MetaField::instructions, Value::string(t), u,
            { "-XMP-photoshop:Instructions=Txt", "-IPTC:SpecialInstructions=Txt" } },
        { MetaField::descriptionWriter, Value::string(t), u,
            { "-XMP-photoshop:CaptionWriter=Txt", "-IPTC:Writer-Editor=Txt" } },
        { MetaField::url, Value::string(t), u, { "-XMP-xmpRights:WebStatement=Txt" } },
        { MetaField::copyrightNotice, Value::langAlt(t), u,
            { "-XMP-dc:Rights-x-default=Txt", "-IFD0:Copyright=Txt", "-IPTC:CopyrightNotice=Txt" } },
        { MetaField::rightsUsageTerms, Value::langAlt(t), u, { "-XMP-xmpRights:UsageTerms-x-default=Txt" } },
        { MetaField::city, Value::string(t), u, { "-XMP-photoshop:City=Txt", "-IPTC:City=Txt" } },
        { MetaField::stateProvince, Value::string(t), u,
            { "-XMP-photoshop:State=Txt", "-IPTC:Province-State=Txt" } },
        { MetaField::country, Value::string(t), u,
            { "-XMP-photoshop:Country=Txt", "-IPTC:Country-PrimaryLocationName=Txt" } },
        { MetaField::category, Value::string(QStringLiteral("ABCD")), u,
            { "-IPTC:Category=ABC", "-XMP-photoshop:Category=ABCD" } },
        { MetaField::category, Value::string(QStringLiteral("ABCD")), std::nullopt,
            { "-XMP-photoshop:Category=ABCD" } },
        { MetaField::status, Value::string(t), u, { "-XMP-mediapro:Status=Txt" } },
        { MetaField::event, Value::langAlt(t), u, { "-XMP-iptcExt:Event-x-default=Txt" } },
        { MetaField::address, Value::string(t), u, { "-XMP-iptcCore:CreatorAddress=Txt" } },
        { MetaField::postalCode, Value::string(t), u, { "-XMP-iptcCore:CreatorPostalCode=Txt" } },
        { MetaField::email, Value::string(t), u, { "-XMP-iptcCore:CreatorWorkEmail=Txt" } },
        { MetaField::phone, Value::string(t), u, { "-XMP-iptcCore:CreatorWorkTelephone=Txt" } },
        { MetaField::website, Value::string(t), u, { "-XMP-iptcCore:CreatorWorkURL=Txt" } },
        { MetaField::contactCity, Value::string(t), u, { "-XMP-iptcCore:CreatorCity=Txt" } },
        { MetaField::contactStateProvince, Value::string(t), u, { "-XMP-iptcCore:CreatorRegion=Txt" } },
        { MetaField::contactCountry, Value::string(t), u, { "-XMP-iptcCore:CreatorCountry=Txt" } },
        { MetaField::keywords, Value::list({ "a", "b" }), u,
            { "-XMP-dc:Subject=a", "-XMP-dc:Subject=b", "-IPTC:Keywords=a", "-IPTC:Keywords=b" } },
        { MetaField::keywords, Value::list({}), u, { "-XMP-dc:Subject=", "-IPTC:Keywords=" } },
        // Empty items are left out: a bare "-XMP-dc:Subject=" would clear the list.
        { MetaField::keywords, Value::list({ "", "" }), u, { "-XMP-dc:Subject=", "-IPTC:Keywords=" } },
        { MetaField::keywords, Value::list({ "a", "", "b" }), u,
            { "-XMP-dc:Subject=a", "-XMP-dc:Subject=b", "-IPTC:Keywords=a", "-IPTC:Keywords=b" } },
        { MetaField::creator, Value::list({ "", "Ann", "Bo" }), u,
            { "-XMP-dc:Creator=Ann", "-XMP-dc:Creator=Bo", "-IFD0:Artist=Ann; Bo", "-IPTC:By-line=Ann",
                "-IPTC:By-line=Bo" } },
        { MetaField::people, Value::list({ "Ann" }), u, { "-XMP-iptcExt:PersonInImage=Ann" } },
        { MetaField::creator, Value::list({ "Ann", "Bo" }), u,
            { "-XMP-dc:Creator=Ann", "-XMP-dc:Creator=Bo", "-IFD0:Artist=Ann; Bo", "-IPTC:By-line=Ann",
                "-IPTC:By-line=Bo" } },
        { MetaField::scenes, Value::list({ "s" }), u, { "-XMP-iptcCore:Scene=s" } },
        { MetaField::supplementalCategories, Value::list({ "x" }), u,
            { "-XMP-photoshop:SupplementalCategories=x", "-IPTC:SupplementalCategories=x" } },
        { MetaField::subjectCodes, Value::list({ "1" }), u, { "-XMP-iptcCore:SubjectCode=1" } },
        { MetaField::gpsTrust, Value::string(QStringLiteral("DontTrust")), u,
            { "-XMP-vantorelle:GPSTrust=DontTrust" } },
        { MetaField::gpsTrust, Value::string(std::nullopt), u, { "-XMP-vantorelle:GPSTrust=" } },
        { MetaField::caption, Value::langAlt(QString()), u,
            { "-XMP-dc:Description-x-default=", "-IFD0:ImageDescription=", "-IPTC:Caption-Abstract=" } },
        { MetaField::caption, Value::langAlt(t), std::nullopt,
            { "-XMP-dc:Description-x-default=Txt", "-IFD0:ImageDescription=Txt" } },
    };
    // A mismatch does not stop the loop, so one pass reports every wrong row, each named by its
    // field's raw value.
    for (const Row& row : rows) {
        const QString tag = MetaFieldWriter::tagOf(row.field);
        EXPECT_EQ(MetaFieldWriter::arguments(tag, row.value, row.iim), row.expected)
            << MetaFields::rawValue(row.field).toStdString();
    }
}

// A text writer and a text key path must exist for the same fields. The check works both ways: a
// text field without a writer fails, and so does a writer for a field that is not text.
TEST(FieldWriteArgumentsTest, TextWritersCoverExactlyTheTextFields)
{
    int langAlt = 0;
    for (MetaField field : MetaFields::allCases()) {
        const auto writer = MetaFieldWriter::textWriter(field);
        EXPECT_EQ(writer.has_value(), MetaFields::textKeyPath(field) != nullptr)
            << MetaFields::rawValue(field).toStdString();
        // The writer is tested first because it is empty for fields that are not text; the flag
        // then adds one or zero.
        langAlt += writer && writer->isLangAlt;
    }
    // Fixes how many text writers use language alternatives, so a change to that set has to be
    // made here too.
    EXPECT_EQ(langAlt, 4);
}

// The EXIF twin holds at most 10000 characters. A longer description is not cut: its twin is
// written empty, while XMP keeps the full text. The XMP argument is at index 0 and the EXIF one at
// index 1.
TEST(FieldWriteArgumentsTest, LongDescriptionLeavesTheEXIFTwinEmpty)
{
    const QString tag = QStringLiteral("XMP-dc:Description");
    // One string sits exactly on the limit and the other is one character past it, so an
    // off-by-one change fails here.
    const QString exact(10000, QLatin1Char('a'));
    const QString over(10001, QLatin1Char('a'));
    EXPECT_EQ(MetaFieldWriter::primaryArguments(tag, Value::langAlt(exact)).at(1),
        QStringLiteral("-IFD0:ImageDescription=") + exact);
    EXPECT_EQ(MetaFieldWriter::primaryArguments(tag, Value::langAlt(over)).at(1),
        QStringLiteral("-IFD0:ImageDescription="));
    EXPECT_EQ(MetaFieldWriter::primaryArguments(tag, Value::langAlt(over)).at(0),
        QStringLiteral("-XMP-dc:Description-x-default=") + over);
}

TEST(FieldWriteArgumentsTest, DateIsExifToolsFormWithAColonInTheOffset)
{
    // The zone is fixed so that the result does not depend on the machine, and tzset makes the C
    // library read the changed variable. Paris is two hours ahead of UTC in May, so 12:03:09Z
    // becomes 14:03:09+02:00.
    qputenv("TZ", "Europe/Paris");
    tzset();
    const QDateTime moment = QDateTime::fromString(QStringLiteral("2024-05-06T12:03:09Z"), Qt::ISODate);
    EXPECT_EQ(MetaFieldWriter::exifToolDate(moment), QStringLiteral("2024:05:06 14:03:09+02:00"));
    // The variable belongs to the whole process, so it is removed and read again, or later tests
    // would run in Paris time. The check above does not end the test on a mismatch, so this is
    // still reached.
    qunsetenv("TZ");
    tzset();
}

TEST(IIMTwinTest, EncodingFromTheProbe)
{
    // The file type is decided first: a PNG gets no encoding even though the probe lists IPTC
    // keywords.
    EXPECT_EQ(IIMTwin::encoding(R"([{"File:FileType":"PNG","IPTC:Keywords":"a"}])"), std::nullopt);
    EXPECT_EQ(IIMTwin::encoding(R"([{"File:FileType":"HEIC"}])"), std::nullopt);
    // A type that takes IIM but shows no IPTC data is unset, which is distinct from having no
    // encoding at all.
    EXPECT_EQ(IIMTwin::encoding(R"([{"File:FileType":"JPEG"}])"), Encoding::unset);
    EXPECT_EQ(
        IIMTwin::encoding(R"([{"File:FileType":"JPEG","IPTC:CodedCharacterSet":"UTF8"}])"), Encoding::utf8);
    // The character set is matched in more than one spelling: "utf-8" counts the same as "UTF8".
    EXPECT_EQ(
        IIMTwin::encoding(R"([{"File:FileType":"TIFF","IPTC:CodedCharacterSet":"utf-8"}])"), Encoding::utf8);
    // IPTC data without a declared character set is taken as Latin, not as unset.
    EXPECT_EQ(IIMTwin::encoding(R"([{"File:FileType":"JPEG","IPTC:Keywords":"a"}])"), Encoding::latin);
    // Text ahead of the JSON, such as a warning line, must not spoil the reading of the probe.
    EXPECT_EQ(IIMTwin::encoding("Warning: odd\n[{\"File:FileType\":\"DNG\"}]\n"), Encoding::unset);
    // The array is never closed, so the probe cannot be parsed and the answer is the same as for a
    // file that takes no IIM.
    EXPECT_EQ(IIMTwin::encoding(R"([{"File:FileType":"JPEG"})"), std::nullopt);
}

// The limit counts bytes in the target encoding, not characters, and a character that does not fit
// whole is dropped whole.
TEST(IIMTwinTest, FitCutsAtWholeCharacters)
{
    const QString letters(40, QLatin1Char('x'));
    EXPECT_EQ(IIMTwin::fit(letters, 32, Encoding::utf8), QString(32, QLatin1Char('x')));
    // The 32nd byte falls inside a two-byte letter.
    const QString mixed = QString(31, QLatin1Char('x')) + QStringLiteral("é");
    // In UTF-8 the text takes 31 + 2 = 33 bytes, so the last letter goes. In Latin that letter is
    // one byte, the total is exactly 32, and nothing is cut.
    EXPECT_EQ(IIMTwin::fit(mixed, 32, Encoding::utf8), QString(31, QLatin1Char('x')));
    EXPECT_EQ(IIMTwin::fit(mixed, 32, Encoding::latin), mixed);
    // A letter with a combining accent is not split.
    const QString combining = QStringLiteral("ab") + QStringLiteral("e\u0301");
    // The bare "e" would fit as the third byte, but its accent needs two more. Keeping the letter
    // alone would change the text, so both go.
    EXPECT_EQ(IIMTwin::fit(combining, 3, Encoding::utf8), QStringLiteral("ab"));
    // Characters are replaced before they are measured: each becomes a one-byte question mark, so
    // two fit into two bytes.
    EXPECT_EQ(IIMTwin::fit(QStringLiteral("日本"), 2, Encoding::latin), QStringLiteral("??"));
}

TEST(IIMTwinTest, LatinSafeKeepsWindows1252)
{
    // The letter and its combining accent are composed into one character first; the accent by
    // itself has no place in Windows-1252.
    EXPECT_EQ(IIMTwin::latinSafe(QStringLiteral("e\u0301")), QStringLiteral("\u00e9"));
    // The euro sign is kept because Windows-1252 has it, though Latin-1 does not; the Greek and
    // Japanese letters each turn into a question mark.
    EXPECT_EQ(IIMTwin::latinSafe(QStringLiteral("α€日")), QStringLiteral("?€?"));
    EXPECT_EQ(IIMTwin::latinSafe(QString()), QString());
}

TEST(IIMTwinTest, NeverWriteAndDigest)
{
    // The value fits its limit of one, so the empty result comes from the tag itself being barred
    // from writing.
    EXPECT_TRUE(
        IIMTwin::arguments(QStringLiteral("IPTC:Urgency"), 1, false, QStringList { "1" }, Encoding::utf8)
            .isEmpty());
    // Neither tag has an IPTC twin in the table above, so the file's IIM state is not needed; a
    // single IPTC tag in the list is enough to need it.
    EXPECT_FALSE(IIMTwin::needsIIMState({ "XMP-xmp:Rating", "XMP-xmp:Label" }));
    EXPECT_TRUE(IIMTwin::needsIIMState({ "XMP-xmp:Rating", "IPTC:Category" }));
    // The two digests differ only in letter case and count as equal, while the second pair differs
    // in its last digit.
    const QString same = R"([{"Photoshop:IPTCDigest":"ABC","File:CurrentIPTCDigest":"abc"}])";
    const QString other = R"([{"Photoshop:IPTCDigest":"ABC","File:CurrentIPTCDigest":"abd"}])";
    // The digest is renewed only if the stored one matched the current one and the flag is set.
    // With the flag off, a differing digest or no stored digest, no argument is given.
    EXPECT_EQ(IIMTwin::digestArguments(same, true), QStringList { "-Photoshop:IPTCDigest=new" });
    EXPECT_TRUE(IIMTwin::digestArguments(same, false).isEmpty());
    EXPECT_TRUE(IIMTwin::digestArguments(other, true).isEmpty());
    EXPECT_TRUE(IIMTwin::digestArguments(R"([{"File:CurrentIPTCDigest":"abc"}])", true).isEmpty());
}

TEST(IIMTwinTest, ExactLengthRemovesTheDatasetOtherwise)
{
    const QString tag = QStringLiteral("IPTC:Country-PrimaryLocationCode");
    // The code has four characters where exactly three are required, so the argument deletes the
    // dataset instead of writing a shortened code.
    EXPECT_EQ(IIMTwin::arguments(tag, 3, true, QStringList { "ABCD" }, Encoding::utf8),
        QStringList { "-" + tag + "=" });
    // In Latin this code takes three bytes and is written as it is; in UTF-8 its first letter
    // alone would take two.
    EXPECT_EQ(IIMTwin::arguments(tag, 3, true, QStringList { "ÄBC" }, Encoding::latin),
        QStringList { "-" + tag + "=ÄBC" });
}

} // namespace
} // namespace vt
