/*
 * Checks how a catalog item's record is rebuilt from its file. ItemReread::read takes the path and
 * the previous record and returns new metadata with a stamp and an identity, or nothing when the
 * old record should stay as it is. Most of the new record comes from the file alone; the tests fix
 * which previous values may pass through and when. jpeg() makes the pictures in a temporary
 * folder, and exiftool must be installed to write their tags.
 */
#include "details/ItemReread.h"

#include "support/TestSupport.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

namespace vt {
namespace {

// A JPEG of the given stored size, with the EXIF orientation written by exiftool
// when one is given.
QString jpeg(const test::TempFolder& folder, const QString& name, QSize size, std::optional<int> orientation)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString path = folder.file(name);
    EXPECT_TRUE(image.save(path, "jpg"));
    if (orientation) {
        const QString tool = test::findTool(QStringLiteral("exiftool"));
        EXPECT_FALSE(tool.isEmpty());
        // The # makes exiftool take the orientation as a plain number instead of a description.
        // Without -overwrite_original a backup copy would be left in the folder.
        const int rc = QProcess::execute(tool,
            { QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                QStringLiteral("-Orientation#=%1").arg(*orientation), path });
        EXPECT_EQ(rc, 0);
    }
    return path;
}

TEST(ItemRereadTest, OrientationAsRecorded)
{
    test::TempFolder folder;
    // Covers the eight values that EXIF defines.
    for (int value = 1; value <= 8; ++value) {
        const QString path = jpeg(folder, QStringLiteral("o%1.jpg").arg(value), QSize(60, 40), value);
        const std::optional<int> read = ItemReread::orientation(path);
        if (value == 1) {
            EXPECT_FALSE(read.has_value()); // upright: nothing to turn
        } else {
            EXPECT_EQ(read, value) << value;
        }
    }
    // A file without the tag gives the same answer as an upright one: no value.
    EXPECT_FALSE(ItemReread::orientation(jpeg(folder, "plain.jpg", QSize(10, 10), std::nullopt)).has_value());
}

TEST(ItemRereadTest, FileFactsAndStoredPixelSize)
{
    test::TempFolder folder;
    const QString path = jpeg(folder, "turned.jpg", QSize(300, 200), 6);
    AssetMetadata previous;
    // This width and the caption below are deliberately wrong for the file, so that a value
    // carried over by mistake would show.
    previous.pixelWidth = 1;
    previous.detailsPending = true;
    ExtendedMetadata ext;
    ext.setCaption(QStringLiteral("from the catalog"));
    previous.extendedMetadata = ext;

    const auto read = ItemReread::read(path, previous);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->metadata.pixelWidth, 300); // as stored, not turned
    EXPECT_EQ(read->metadata.pixelHeight, 200);
    EXPECT_EQ(read->metadata.sizeBytes, QFileInfo(path).size());
    EXPECT_FALSE(read->metadata.detailsPending.has_value());
    EXPECT_FALSE(read->metadata.typeDescription.isEmpty());
    ASSERT_TRUE(read->metadata.extendedMetadata);
    EXPECT_EQ(read->metadata.extendedMetadata->orientation(), 6);
    // The record is read anew: what the file does not hold is not kept.
    EXPECT_FALSE(read->metadata.extendedMetadata->caption().has_value());
    ASSERT_TRUE(read->stamp.has_value());
    EXPECT_EQ(read->stamp->size, QFileInfo(path).size());
    // The stamp counts seconds since the epoch with a fraction, while Qt gives milliseconds, hence
    // the division by 1000. The tolerance is a hundredth of a second.
    EXPECT_NEAR(
        read->stamp->modified, double(QFileInfo(path).lastModified().toMSecsSinceEpoch()) / 1000.0, 0.01);
    EXPECT_TRUE(read->identity.has_value());
}

TEST(ItemRereadTest, ReadGivingOnlyFileFactsFails)
{
    // A picture no reader opens, and a movie that is no movie: the rebuild must
    // keep the item's record rather than take an empty one.
    test::TempFolder folder;
    // The first bytes are those of a JPEG, so the file looks like one at its start, but no picture
    // follows.
    folder.write("broken.jpg", QByteArrayLiteral("\xFF\xD8\xFF\xE0 not really"));
    folder.write("broken.mov", QByteArray(64, 'x'));
    AssetMetadata previous;
    ExtendedMetadata ext;
    ext.setCaption(QStringLiteral("kept"));
    previous.extendedMetadata = ext;
    EXPECT_FALSE(ItemReread::read(folder.file("broken.jpg"), previous).has_value());
    EXPECT_FALSE(ItemReread::read(folder.file("broken.mov"), previous).has_value());
}

TEST(ItemRereadTest, ADocumentWithoutReadableDetailsGetsItsFactsAndKeepsItsRecord)
{
    // Nothing reads a word-processor file but its facts: a rebuild takes them
    // and keeps what the catalog holds.
    test::TempFolder folder;
    folder.write("letter.docx", QByteArray(300, 'd'));
    AssetMetadata previous;
    previous.sizeBytes = 1;
    ExtendedMetadata ext;
    ext.setCaption(QStringLiteral("kept"));
    previous.extendedMetadata = ext;
    const auto read = ItemReread::read(folder.file("letter.docx"), previous);
    ASSERT_TRUE(read.has_value());
    // The size moves from the old 1 to the real 300 while the caption stays. A broken picture
    // fails instead, because there a reader was expected to find more.
    EXPECT_EQ(read->metadata.sizeBytes, 300);
    ASSERT_TRUE(read->metadata.extendedMetadata);
    EXPECT_EQ(read->metadata.extendedMetadata->caption(), QStringLiteral("kept"));
    // Keeping the old record does not extend to a file that is gone.
    EXPECT_FALSE(ItemReread::read(folder.file("gone.docx"), previous).has_value());
}

TEST(ItemRereadTest, KeepsTheZoneOnlyWhileThePositionStays)
{
    const QString tool = test::findTool(QStringLiteral("exiftool"));
    ASSERT_FALSE(tool.isEmpty());
    struct Case {
        const char* name;
        double latitude; // of the file; the catalog had 48.8566
        std::optional<QString> zone;
    };
    // The second latitude differs by 0.00000005 degrees, which still counts as the same place. The
    // third is about 0.04 degrees away, so the zone found for the old position no longer applies.
    const QList<Case> cases {
        { "same position", 48.8566, QStringLiteral("Europe/Paris") },
        { "within 1e-7 degrees", 48.85660005, QStringLiteral("Europe/Paris") },
        { "moved", 48.9, std::nullopt },
    };
    test::TempFolder folder;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path
            = jpeg(folder, QStringLiteral("placed%1.jpg").arg(++n), QSize(20, 10), std::nullopt);
        // Eight decimals are needed: with six, 48.85660005 would be written as 48.856600 and the
        // second case would repeat the first.
        ASSERT_EQ(QProcess::execute(tool,
                      { QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                          QStringLiteral("-GPSLatitude=%1").arg(c.latitude, 0, 'f', 8),
                          QStringLiteral("-GPSLatitudeRef=N"), QStringLiteral("-GPSLongitude=2.3522"),
                          QStringLiteral("-GPSLongitudeRef=E"), path }),
            0);
        AssetMetadata previous;
        ExtendedMetadata ext;
        ext.setLatitude(48.8566);
        ext.setLongitude(2.3522);
        ext.setGpsTrustChoice(QStringLiteral("DontTrust"));
        ext.setLocationZone(QStringLiteral("Europe/Paris"));
        ext.setLocationZoneMap(QStringLiteral("2024a"));
        ext.setTitle(QStringLiteral("old title"));
        previous.extendedMetadata = ext;
        const auto read = ItemReread::read(path, previous);
        ASSERT_TRUE(read.has_value());
        ASSERT_TRUE(read->metadata.extendedMetadata);
        const ExtendedMetadata& now = *read->metadata.extendedMetadata;
        EXPECT_EQ(now.locationZone(), c.zone);
        // The zone and its map version are kept or dropped together.
        EXPECT_EQ(now.locationZoneMap().has_value(), c.zone.has_value());
        // The trust choice is the library's to carry over; the file's fields are read anew.
        EXPECT_FALSE(now.gpsTrustChoice().has_value());
        EXPECT_FALSE(now.title().has_value());
    }
}

TEST(ItemRereadTest, MissingFileGivesNothing)
{
    test::TempFolder folder;
    // No previous record is given either, so there is nothing to fall back on.
    EXPECT_FALSE(ItemReread::read(folder.file("nothing.jpg"), std::nullopt).has_value());
}

} // namespace
} // namespace vt
