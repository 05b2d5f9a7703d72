/*
 * Covers the XMP sidecars that accompany RAW files, from single values up to picking a sidecar on
 * disk. The parsing tests build a packet in memory with sidecar() and look at what parseSidecar()
 * returns, where no result means "not XMP" and an empty result means "valid, but nothing in it".
 * Coordinates, label numbers and nested lists are also tested through their own functions. The
 * remaining tests put files into a temporary folder and check which sidecar readSidecar() picks,
 * and whether a bad one is listed as damaged or as unreadable.
 */
#include "metadata/RawSidecar.h"
#include "metadata/ContentType.h"
#include "platform/XmpTree.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <sys/stat.h>

using namespace vt;
using MediaFormats::SidecarRead;
using MediaFormats::SidecarValues;

namespace {

// The first argument lands inside the opening rdf:Description tag, so it has to be written as
// attributes; the second becomes child elements. Only the prefixes declared here may be used in
// either, or the XML is no longer well-formed.
QByteArray sidecar(const QByteArray& description, const QByteArray& body = {})
{
    return "<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
           " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
           "  <rdf:Description rdf:about=\"\"\n"
           "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
           "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
           "    xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\"\n"
           "    xmlns:Iptc4xmpCore=\"http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/\"\n"
           "    xmlns:exif=\"http://ns.adobe.com/exif/1.0/\"\n"
           "    "
        + description + ">\n" + body
        + "  </rdf:Description>\n"
          " </rdf:RDF>\n"
          "</x:xmpmeta>\n"
          "<?xpacket end=\"w\"?>\n";
}

QByteArray rated(const char* rating)
{
    // The text goes in unescaped, so it must not contain quotes or markup characters.
    return sidecar(QByteArray("xmp:Rating=\"") + rating + "\"");
}

// Sets a file's modification time to a whole second after the epoch.
bool touch(const QString& path, qint64 seconds)
{
    // The file has to be open for its time to be set. ReadWrite keeps the content, whereas
    // WriteOnly would truncate it, but it also creates a file that doesn't exist yet.
    QFile file(path);
    return file.open(QIODevice::ReadWrite)
        && file.setFileTime(QDateTime::fromSecsSinceEpoch(seconds), QFileDevice::FileModificationTime);
}

} // namespace

TEST(RawSidecarTest, ParsesEveryField)
{
    const QByteArray bytes = sidecar(
        "xmp:Rating=\"4\" xmp:Label=\"Red\" photoshop:City=\"Lisboa\" photoshop:State=\"Lisboa District\" "
        "photoshop:Country=\"Portugal\" Iptc4xmpCore:Location=\"Alfama\" exif:GPSLatitude=\"38,42.6N\" "
        "exif:GPSLongitude=\"9,7.8W\"",
        "   <dc:subject><rdf:Bag><rdf:li> tram\t</rdf:li><rdf:li>   </rdf:li><rdf:li>river</rdf:li></rdf:Bag>"
        "</dc:subject>\n"
        "   <dc:title><rdf:Alt><rdf:li xml:lang=\"de-DE-1996\">Titel</rdf:li>"
        "<rdf:li xml:lang=\"x-default\">Evening tram</rdf:li></rdf:Alt></dc:title>\n"
        "   <dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">Line 28\nat dusk</rdf:li></rdf:Alt>"
        "</dc:description>\n");
    const std::optional<SidecarValues> values = MediaFormats::parseSidecar(bytes);
    ASSERT_TRUE(values);
    // Keywords are trimmed, and the one made only of spaces is dropped.
    EXPECT_EQ(values->keywords, QStringList({ "tram", "river" }));
    // The x-default entry wins although the German one comes first in the list.
    EXPECT_EQ(values->title, "Evening tram");
    EXPECT_EQ(values->caption, "Line 28\nat dusk");
    EXPECT_EQ(values->rating, 4);
    EXPECT_EQ(values->label, "Red");
    EXPECT_EQ(values->city, "Lisboa");
    EXPECT_EQ(values->stateProvince, "Lisboa District");
    EXPECT_EQ(values->country, "Portugal");
    EXPECT_EQ(values->subLocation, "Alfama");
    ASSERT_TRUE(values->latitude && values->longitude);
    // 38 degrees and 42.6 minutes: 38 + 42.6 / 60 = 38.71. West turns the sign, so 9 + 7.8 / 60
    // becomes -9.13.
    EXPECT_NEAR(*values->latitude, 38.71, 1e-9);
    EXPECT_NEAR(*values->longitude, -9.13, 1e-9);
    EXPECT_FALSE(values->isEmpty());
}

TEST(RawSidecarTest, KeepsOnlyThePacketOfSurroundingText)
{
    // The surrounding text holds loose "<" characters and the beginning of a closing tag, so the
    // packet has to be cut out before an XML parser sees it.
    const QByteArray bytes = "junk before <<<\n" + sidecar("photoshop:City=\"Oslo\"") + "junk after </x";
    const std::optional<SidecarValues> values = MediaFormats::parseSidecar(bytes);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->city, "Oslo");
}

TEST(RawSidecarTest, RatingRules)
{
    // Ratings are rounded with halves going away from zero, then limited to -1 through 5: 4.5
    // becomes 5, -0.5 becomes -1, 7 becomes 5 and -3 becomes -1. The whole text has to be a finite
    // number, so "4 stars", " 3" with its leading space and "nan" give no rating.
    const std::vector<std::pair<const char*, std::optional<int>>> cases { { "4.5", 5 }, { "-1", -1 },
        { "-3", -1 }, { "7", 5 }, { "2.49", 2 }, { "0", 0 }, { "-0.4", 0 }, { "-0.5", -1 },
        { "five", std::nullopt }, { "4 stars", std::nullopt }, { " 3", std::nullopt }, { "", std::nullopt },
        { "nan", std::nullopt } };
    for (const auto& [text, rating] : cases) {
        const std::optional<SidecarValues> values = MediaFormats::parseSidecar(rated(text));
        // A rating that can't be used leaves only that field empty; the sidecar as a whole still
        // parses.
        ASSERT_TRUE(values) << text;
        EXPECT_EQ(values->rating, rating) << text;
    }
}

TEST(RawSidecarTest, PositionNeedsBothCoordinates)
{
    std::optional<SidecarValues> values
        = MediaFormats::parseSidecar(sidecar("exif:GPSLatitude=\"51,30.5N\""));
    ASSERT_TRUE(values);
    EXPECT_EQ(values->latitude, std::nullopt);
    EXPECT_EQ(values->longitude, std::nullopt);
    // The longitude is well-formed here, but it is dropped along with the unusable latitude, so
    // half a position is never reported.
    values = MediaFormats::parseSidecar(sidecar("exif:GPSLatitude=\"north\" exif:GPSLongitude=\"0,7,30W\""));
    ASSERT_TRUE(values);
    EXPECT_EQ(values->longitude, std::nullopt);
    EXPECT_TRUE(values->isEmpty());
}

TEST(RawSidecarTest, EmptyKeywordBagIsValidAndEmpty)
{
    const std::optional<SidecarValues> values
        = MediaFormats::parseSidecar(sidecar("", "   <dc:subject><rdf:Bag/></dc:subject>\n"));
    // There must be a result even though it is empty: a sidecar without entries is valid and has
    // to stay distinct from one that cannot be parsed.
    ASSERT_TRUE(values);
    EXPECT_TRUE(values->isEmpty());
}

TEST(RawSidecarTest, RefusesWhatIsNotXmp)
{
    EXPECT_EQ(MediaFormats::parseSidecar("just some notes about the photo\n"), std::nullopt);
    EXPECT_EQ(MediaFormats::parseSidecar(""), std::nullopt);
    // The letters "rdf:RDF" in the text of another document aren't enough; it has to be an
    // element.
    EXPECT_EQ(MediaFormats::parseSidecar("<html><body>rdf:RDF</body></html>"), std::nullopt);
    EXPECT_EQ(MediaFormats::parseSidecar("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF"), std::nullopt);
    // Starts with two bytes that can never occur in UTF-8. The length is given explicitly: those
    // two plus the ten of "<x:xmpmeta".
    EXPECT_EQ(MediaFormats::parseSidecar(QByteArray("\xff\xfe<x:xmpmeta", 12)), std::nullopt);
    // Cut off in the middle of its body.
    const QByteArray whole = sidecar("photoshop:City=\"Oslo\"");
    // Ends inside the opening rdf:Description tag, so none of the elements is closed. Nothing may
    // be salvaged from such a piece.
    EXPECT_EQ(MediaFormats::parseSidecar(whole.first(whole.indexOf("photoshop:City"))), std::nullopt);
}

TEST(RawSidecarTest, Coordinates)
{
    // Parts are degrees, minutes and seconds: "0,7,30W" is 7 / 60 + 30 / 3600 = 0.125, negative
    // for west. South is negative too, and the letter may be lower case. A fourth part is ignored,
    // so "10,20,30,40N" is 10 + 20 / 60 + 30 / 3600. Empty parts are skipped, which makes the 30
    // in "51,,30N" minutes and gives 51.5. Without a letter, the text is read as a signed decimal
    // number.
    const std::vector<std::pair<const char*, std::optional<double>>> cases { { "51,30.5N", 51.5083333333 },
        { "0,7,30W", -0.125 }, { "33,52,10S", -33.8694444444 }, { "151,12.5e", 151.2083333333 },
        { " 12.25 ", 12.25 }, { "-45.5", -45.5 }, { "10,20,30,40N", 10.3416666667 }, { "51,,30N", 51.5 },
        { "N", std::nullopt }, { ",N", std::nullopt }, { "51,3xN", std::nullopt },
        { "51,30.5Q", std::nullopt }, { "", std::nullopt }, { "  ", std::nullopt }, { "inf", std::nullopt } };
    for (const auto& [text, expected] : cases) {
        const std::optional<double> value = MediaFormats::xmpCoordinate(text);
        // Stops the test on a mismatch, so that both optionals hold a value when they are
        // dereferenced below.
        ASSERT_EQ(value.has_value(), expected.has_value()) << text;
        if (value) {
            EXPECT_NEAR(*value, *expected, 1e-9) << text;
        }
    }
}

TEST(RawSidecarTest, LabelNumbers)
{
    // Names match regardless of case and of space around them, and both spellings of gray lead to
    // 9. A colour outside the list has no number.
    const std::vector<std::pair<const char*, std::optional<int>>> cases { { " gray\n", 9 }, { "Grey", 9 },
        { "RED", 1 }, { "Green", 2 }, { "blue", 3 }, { "Brown", 4 }, { "Pink", 5 }, { "orange", 6 },
        { "Yellow", 7 }, { "Cyan", 8 }, { "Purple", std::nullopt }, { "", std::nullopt } };
    for (const auto& [name, number] : cases)
        EXPECT_EQ(MediaFormats::labelNumber(name), number) << name;
}

TEST(RawSidecarTest, Flatten)
{
    // The result is depth-first, so "b" from the inner array lands between "a" and "c". Empty
    // texts and structures add nothing.
    XmpValue nested { XmpValue::Kind::array, {},
        { { XmpValue::Kind::text, "a", {} }, { XmpValue::Kind::text, "", {} },
            { XmpValue::Kind::array, {}, { { XmpValue::Kind::text, "b", {} } } },
            { XmpValue::Kind::structure, {}, {} }, { XmpValue::Kind::text, "c", {} } } };
    EXPECT_EQ(MediaFormats::flatten(nested), QStringList({ "a", "b", "c" }));
    EXPECT_EQ(MediaFormats::flatten(std::nullopt), QStringList());
    EXPECT_EQ(MediaFormats::flatten(XmpValue { XmpValue::Kind::text, "", {} }), QStringList());
    // The text of a structure is ignored; only values of the text kind count.
    EXPECT_EQ(MediaFormats::flatten(XmpValue { XmpValue::Kind::structure, "x", {} }), QStringList());
}

TEST(RawSidecarTest, ChoosesTheNewestSidecar)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write("IMG_0001.CR2", "raw"));
    ASSERT_TRUE(folder.write("IMG_0001.xmp", sidecar("photoshop:City=\"Older\"")));
    ASSERT_TRUE(folder.write("IMG_0001.CR2.xmp", sidecar("photoshop:City=\"Newer\"")));
    // Both dates are set explicitly, because files written one right after the other may carry
    // times too close to order them reliably.
    ASSERT_TRUE(touch(folder.file("IMG_0001.xmp"), 1000000));
    ASSERT_TRUE(touch(folder.file("IMG_0001.CR2.xmp"), 2000000));

    SidecarRead read = MediaFormats::readSidecar(folder.file("IMG_0001.CR2"));
    EXPECT_EQ(read.name, "IMG_0001.CR2.xmp");
    ASSERT_TRUE(read.values);
    EXPECT_EQ(read.values->city, "Newer");
    EXPECT_TRUE(read.unreadable.isEmpty());
    EXPECT_TRUE(read.damaged.isEmpty());

    // On equal dates the one named without the RAW extension wins.
    ASSERT_TRUE(touch(folder.file("IMG_0001.CR2.xmp"), 1000000));
    // Only the date has changed since the first read, yet the other file is now chosen, so the
    // second call must look at the dates afresh.
    read = MediaFormats::readSidecar(folder.file("IMG_0001.CR2"));
    EXPECT_EQ(read.name, "IMG_0001.xmp");
    EXPECT_EQ(read.values->city, "Older");
}

TEST(RawSidecarTest, TriesUpperCaseExtensionsToo)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write("DSC_7.NEF", "raw"));
    ASSERT_TRUE(folder.write("DSC_7.NEF.XMP", sidecar("xmp:Label=\"Blue\"")));
    const SidecarRead read = MediaFormats::readSidecar(folder.file("DSC_7.NEF"));
    // The name is reported as it is spelled on disk, with the upper-case ending.
    EXPECT_EQ(read.name, "DSC_7.NEF.XMP");
    ASSERT_TRUE(read.values);
    EXPECT_EQ(read.values->label, "Blue");
}

TEST(RawSidecarTest, OnlyRawFilesOtherThanDngHaveSidecars)
{
    test::TempFolder folder;
    for (const char* name : { "photo.dng", "photo.jpg", "photo" })
        ASSERT_TRUE(folder.write(name, "x"));
    // Fits the base name of all three files, so an empty read below comes from the type of the
    // main file and not from a missing sidecar. "dng" is refused although it is in the RAW table.
    ASSERT_TRUE(folder.write("photo.xmp", sidecar("photoshop:City=\"Bern\"")));
    EXPECT_EQ(MediaFormats::readSidecar(folder.file("photo.dng")), SidecarRead());
    EXPECT_EQ(MediaFormats::readSidecar(folder.file("photo.jpg")), SidecarRead());
    EXPECT_EQ(MediaFormats::readSidecar(folder.file("photo")), SidecarRead());

    // An extension-less file remembered as a RAW code is a RAW file.
    ContentType::remember(folder.file("photo"), "orf");
    const SidecarRead read = MediaFormats::readSidecar(folder.file("photo"));
    EXPECT_EQ(read.name, "photo.xmp");
    ASSERT_TRUE(read.values);
    EXPECT_EQ(read.values->city, "Bern");

    // A RAW name with no sidecar next to it gives a default result: no name and nothing listed as
    // damaged or unreadable.
    EXPECT_EQ(MediaFormats::readSidecar(folder.file("alone.arw")), SidecarRead());
}

TEST(RawSidecarTest, DamagedAndUnreadableSidecars)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write("IMG_0001.CR2", "raw"));
    ASSERT_TRUE(folder.write("IMG_0001.xmp", "plain notes, no XMP here"));
    SidecarRead read = MediaFormats::readSidecar(folder.file("IMG_0001.CR2"));
    // A sidecar that was read but couldn't be parsed still counts as the chosen one: its name is
    // set and it is listed as damaged, while the values stay empty.
    EXPECT_EQ(read.name, "IMG_0001.xmp");
    EXPECT_EQ(read.values, std::nullopt);
    EXPECT_EQ(read.damaged, QStringList { "IMG_0001.xmp" });

    // Something that exists but cannot be read is named, and the other base name is still tried.
    ASSERT_TRUE(QFile::remove(folder.file("IMG_0001.xmp")));
    // A folder with the sidecar's name exists but cannot be read as a file, whatever the
    // permissions are. The old file has to go first, since mkdir() fails on a name that is taken.
    ASSERT_TRUE(QDir(folder.path()).mkdir("IMG_0001.xmp"));
    ASSERT_TRUE(folder.write("IMG_0001.CR2.xmp", sidecar("photoshop:Country=\"Chile\"")));
    read = MediaFormats::readSidecar(folder.file("IMG_0001.CR2"));
    EXPECT_EQ(read.unreadable, QStringList { "IMG_0001.xmp" });
    EXPECT_EQ(read.name, "IMG_0001.CR2.xmp");
    ASSERT_TRUE(read.values);
    EXPECT_EQ(read.values->country, "Chile");
    // Unreadable and damaged are separate lists: what could not be read at all must not show up as
    // damaged.
    EXPECT_TRUE(read.damaged.isEmpty());
}

TEST(RawSidecarTest, PipeNamedLikeASidecarIsNotWaitedOn)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write("IMG_0003.ORF", "raw"));
    // Opening a pipe for reading normally blocks until something opens it for writing, which
    // nobody does here. A plain open would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(folder.file("IMG_0003.xmp").toLocal8Bit().constData(), 0600), 0);
    const SidecarRead read = MediaFormats::readSidecar(folder.file("IMG_0003.ORF"));
    EXPECT_EQ(read.unreadable, QStringList { "IMG_0003.xmp" });
    // No name is set, because nothing was read; the pipe appears only in the unreadable list.
    EXPECT_EQ(read.name, std::nullopt);
}

TEST(RawSidecarTest, OversizedSidecarIsNotLoaded)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write("IMG_0002.RAF", "raw"));
    QByteArray huge = sidecar("photoshop:City=\"Big\"");
    // The packet itself is valid and text after it is tolerated, as tested above, so size is the
    // only reason to turn this file down. The padding alone equals the limit, and the packet
    // pushes the file past it.
    huge.append(QByteArray(MediaFormats::sidecarSizeLimit, ' '));
    ASSERT_TRUE(folder.write("IMG_0002.xmp", huge));
    const SidecarRead read = MediaFormats::readSidecar(folder.file("IMG_0002.RAF"));
    EXPECT_EQ(read.name, "IMG_0002.xmp");
    EXPECT_EQ(read.values, std::nullopt);
    // Too large is reported as damaged, not as unreadable.
    EXPECT_EQ(read.damaged, QStringList { "IMG_0002.xmp" });
}

TEST(RawSidecarTest, ReadRelatedReadsTheWholeFile)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write("a.xmp", "bytes"));
    // Neither of the ".cr2" files is written by this test, so the main file need not exist for the
    // related one to be read.
    EXPECT_EQ(MediaFormats::readRelated(folder.file("a.xmp"), folder.file("a.cr2")), QByteArray("bytes"));
    // A missing file gives no value, which keeps it apart from a file that is there but empty.
    EXPECT_EQ(MediaFormats::readRelated(folder.file("b.xmp"), folder.file("b.cr2")), std::nullopt);
}
