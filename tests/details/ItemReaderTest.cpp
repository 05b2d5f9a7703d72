/*
 * Runs whole reads over sample files and compares the resulting record with what those files hold,
 * so the expected values and the files must change together. readOf() finds a file by name and
 * passes it to ItemReader::readMetadataAndLabel, whose result carries the metadata, the label and
 * a contentRead flag. The flag is separate from the metadata because a file can have a size and a
 * date and still hold nothing that can be parsed. Some expected values are computed during the
 * test with exiftool or Qt's MIME database. Sidecar merging is also tested directly, with values
 * built in memory.
 */
#include "details/ItemReader.h"

#include "details/AudioInfo.h"
#include "metadata/ContentType.h"
#include "support/DetailFixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

namespace vt {
namespace {

// The fixtures are made once for all tests of this file by the project's script.
class ItemReaderTest : public test::DetailFixtureTest {
protected:
    // audioNow chooses whether the tags of an audio file are read in this call. It defaults to
    // false, so a test that needs title or artist of a song must pass true.
    static ItemReader::Read readOf(const char* name, bool audioNow = false)
    {
        return ItemReader::readMetadataAndLabel(path(name), false, audioNow);
    }
};

QDateTime utc(const char* text)
{
    // Text without an offset is parsed as local time. Setting the zone afterwards keeps the clock
    // reading and only changes what it means, so the result does not depend on the zone of the
    // machine running the test.
    QDateTime at = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
    at.setTimeZone(QTimeZone::utc());
    return at;
}

PlistDate date(const char* text)
{
    return PlistDate::fromDateTime(utc(text));
}

QString mimeComment(const char* name)
{
    // The comment is translated to the user's language, so the expected text is looked up in the
    // same database instead of being written out.
    return QMimeDatabase().mimeTypeForName(QString::fromLatin1(name)).comment();
}

// The size of the XMP packet as exiftool extracts it.
qint64 exiftoolPacketSize(const QString& file)
{
    QProcess dump;
    // With -b exiftool writes the raw packet and nothing around it, so the length of its output is
    // the length of the packet.
    dump.start(
        test::findTool(QStringLiteral("exiftool")), { QStringLiteral("-b"), QStringLiteral("-XMP"), file });
    // The output is counted only after the process has ended; reading earlier could count just a
    // part of it.
    dump.waitForFinished();
    return dump.readAllStandardOutput().size();
}

TEST_F(ItemReaderTest, JPEGWithExifGPSIPTCAndXMP)
{
    const ItemReader::Read read = readOf("photo.jpg");
    ASSERT_TRUE(read.metadata);
    ASSERT_TRUE(read.contentRead);
    const AssetMetadata& m = *read.metadata;
    EXPECT_EQ(m.sizeBytes, QFileInfo(path("photo.jpg")).size());
    EXPECT_TRUE(m.modified);
    EXPECT_EQ(m.typeDescription, mimeComment("image/jpeg"));
    EXPECT_EQ(m.pixelWidth, 640);
    EXPECT_EQ(m.pixelHeight, 480);
    EXPECT_EQ(m.contentTypeID, QStringLiteral("image/jpeg"));
    EXPECT_EQ(m.xmpPacketBytes, exiftoolPacketSize(path("photo.jpg")));
    // detailsPending is an optional, so this checks that it is absent, not that it is set to
    // false.
    EXPECT_FALSE(m.detailsPending);
    EXPECT_EQ(read.label, LabelColor::red);

    ASSERT_TRUE(m.extendedMetadata);
    const ExtendedMetadata& e = *m.extendedMetadata;
    EXPECT_EQ(e.make(), QStringLiteral("FixtureCam"));
    EXPECT_EQ(e.model(), QStringLiteral("FC-1"));
    EXPECT_EQ(e.software(), QStringLiteral("FixtureSoft"));
    EXPECT_EQ(e.lens(), QStringLiteral("FX 35mm"));
    EXPECT_EQ(e.iso(), 200);
    // value_or(0) turns an absent value into a failed comparison instead of a bad access. That
    // works here because the expected numbers compared this way are not zero.
    EXPECT_DOUBLE_EQ(e.aperture().value_or(0), 2.8);
    EXPECT_DOUBLE_EQ(e.shutter().value_or(0), 1.0 / 125);
    EXPECT_DOUBLE_EQ(e.focalLength().value_or(0), 35);
    EXPECT_EQ(e.focalLength35mm(), 50);
    EXPECT_EQ(e.captureClock(), QStringLiteral("2023:05:06 07:08:09"));
    // The capture date is the camera's clock reading stored as if it were UTC. The offset is kept
    // apart and not applied: the date says 07:08:09, not 05:08:09.
    EXPECT_EQ(e.captureDate(), date("2023-05-06T07:08:09"));
    EXPECT_EQ(e.captureOffset(), QStringLiteral("+02:00"));
    EXPECT_EQ(e.captureDatesVersion(), 1);
    EXPECT_EQ(e.captureSubseconds(), QStringLiteral("12"));
    EXPECT_EQ(e.orientation(), 6);
    EXPECT_EQ(e.exposureProgram(), 2);
    EXPECT_EQ(e.meteringMode(), 5);
    EXPECT_EQ(e.flash(), 16);
    EXPECT_EQ(e.whiteBalance(), 0);
    EXPECT_NEAR(e.exposureBias().value_or(0), -0.7, 1e-9);
    EXPECT_EQ(e.sensingMethod(), 2);
    EXPECT_EQ(e.bodySerial(), QStringLiteral("B123"));
    EXPECT_EQ(e.lensSerial(), QStringLiteral("L456"));
    EXPECT_EQ(e.exifVersion(), QStringLiteral("2.3.2"));
    EXPECT_EQ(e.dpi(), 300);
    EXPECT_EQ(e.colorModel(), QStringLiteral("RGB"));
    EXPECT_EQ(e.bitDepth(), 8);
    EXPECT_EQ(e.hasAlpha(), false);
    // GPS
    EXPECT_NEAR(e.latitude().value_or(0), -48.1, 1e-9);
    // Position is held as signed degrees: positive is east here, and the negative latitude above
    // is south.
    EXPECT_NEAR(e.longitude().value_or(0), 11.5, 1e-9);
    // A height below sea level is stored as a negative number.
    EXPECT_NEAR(e.altitude().value_or(0), -12, 1e-9);
    EXPECT_EQ(e.gpsAltitudeRefPresent(), true);
    EXPECT_NEAR(e.gpsDirection().value_or(0), 123.5, 1e-9);
    EXPECT_EQ(e.gpsDirectionRef(), QStringLiteral("T"));
    EXPECT_NEAR(e.speed().value_or(0), 18.52, 1e-9);
    EXPECT_EQ(e.speedRef(), QStringLiteral("N"));
    // Unlike the capture date this is real UTC: 05:08:09 is the clock reading 07:08:09 less the
    // offset of two hours. The half second must survive.
    EXPECT_EQ(e.gpsTimestamp(), date("2023-05-06T05:08:09.500"));
    EXPECT_EQ(e.gpsTimeIncluded(), true);
    EXPECT_EQ(e.gpsVerdictRule(), 2);
    // IIM, then XMP over it
    EXPECT_EQ(e.keywords(), QStringList({ "c" }));
    // The title comes from the XMP, while the caption still shows the IIM text: the later source
    // does not wipe fields filled by the earlier one.
    EXPECT_EQ(e.title(), QStringLiteral("XMP title"));
    EXPECT_EQ(e.caption(), QStringLiteral("IIM caption"));
    EXPECT_EQ(e.city(), QStringLiteral("Lyon"));
    EXPECT_EQ(e.category(), QStringLiteral("SPO"));
    EXPECT_EQ(e.creator(), QStringList({ "Ann Author" }));
    EXPECT_EQ(e.credit(), QStringLiteral("Fixture Credit"));
    EXPECT_EQ(e.rating(), 4);
    EXPECT_EQ(e.people(), QStringList({ "Carl" }));
    EXPECT_EQ(e.subLocation(), QStringLiteral("Old Town"));
    EXPECT_EQ(e.contactCity(), QStringLiteral("Paris"));
    EXPECT_EQ(e.metadataDate(), date("2023-05-06T05:08:09"));
}

// An empty optional for make, title or clock means that the field must be absent, not that it goes
// unchecked. packetKnown likewise decides between a packet size equal to exiftool's and no size at
// all.
struct PictureCase {
    const char* name;
    qint64 width;
    qint64 height;
    const char* type;
    std::optional<QString> make;
    std::optional<QString> title;
    std::optional<QString> clock;
    bool packetKnown;
};

TEST_F(ItemReaderTest, OtherPictures)
{
    const PictureCase cases[] = {
        { "plain.png", 320, 200, "image/png", std::nullopt, QStringLiteral("PNG title"), std::nullopt, true },
        { "scan.tif", 300, 100, "image/tiff", QStringLiteral("ScanCo"), std::nullopt, std::nullopt, true },
        { "spin.gif", 40, 30, "image/gif", std::nullopt, std::nullopt, std::nullopt, false },
        { "web.webp", 200, 150, "image/webp", std::nullopt, QStringLiteral("WebP title"), std::nullopt,
            false },
        { "photo.heic", 256, 128, "image/heif", QStringLiteral("HeifCam"), QStringLiteral("HEIC title"),
            QStringLiteral("2022:01:02 03:04:05"), false },
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ItemReader::Read read = readOf(c.name);
        ASSERT_TRUE(read.metadata);
        EXPECT_TRUE(read.contentRead);
        const AssetMetadata& m = *read.metadata;
        EXPECT_EQ(m.pixelWidth, c.width);
        EXPECT_EQ(m.pixelHeight, c.height);
        // Both names go through the MIME database because one type can be known under several
        // names; comparing the resolved names accepts an alias.
        EXPECT_EQ(QMimeDatabase().mimeTypeForName(m.contentTypeID.value_or(QString())).name(),
            QMimeDatabase().mimeTypeForName(QString::fromLatin1(c.type)).name());
        ASSERT_TRUE(m.extendedMetadata);
        EXPECT_EQ(m.extendedMetadata->make(), c.make);
        EXPECT_EQ(m.extendedMetadata->title(), c.title);
        EXPECT_EQ(m.extendedMetadata->captureClock(), c.clock);
        if (c.packetKnown) {
            EXPECT_EQ(m.xmpPacketBytes, exiftoolPacketSize(path(c.name)));
        } else {
            EXPECT_FALSE(m.xmpPacketBytes);
        }
    }
    // The record is copied because the Read it comes from is a temporary that ends with this
    // statement.
    const ExtendedMetadata gif = *readOf("spin.gif").metadata->extendedMetadata;
    EXPECT_EQ(gif.animationFrames(), 5);
    // The numbers belong together: five frames in 1.0 second give 5.0 frames per second. A loop
    // count of 0 means that a GIF repeats without end.
    EXPECT_NEAR(gif.duration().value_or(0), 1.0, 1e-9);
    EXPECT_NEAR(gif.frameRate().value_or(0), 5.0, 1e-9);
    EXPECT_EQ(gif.loopCount(), 0);
}

TEST_F(ItemReaderTest, HEICWithoutExtension)
{
    const QString file = path("heicnoext");
    // The file name has no extension to tell the type, so the type is identified from the file and
    // remembered under its path before the read.
    const auto code = ContentType::identify(file);
    ASSERT_TRUE(code);
    ContentType::remember(file, *code);
    const ItemReader::Read read = readOf("heicnoext");
    ASSERT_TRUE(read.metadata);
    EXPECT_EQ(read.metadata->typeDescription, ItemReader::typeName(*code));
    // The description must be a real type name and not just the code in capitals.
    EXPECT_NE(read.metadata->typeDescription, code->toUpper());
    EXPECT_EQ(read.metadata->pixelWidth, 256);
    ASSERT_TRUE(read.metadata->extendedMetadata);
    EXPECT_EQ(read.metadata->extendedMetadata->make(), QStringLiteral("HeifCam"));
}

TEST_F(ItemReaderTest, RawSidecarReplacesLabelAndKeywords)
{
    const ItemReader::Read read = readOf("camera.nef");
    ASSERT_TRUE(read.metadata && read.metadata->extendedMetadata);
    const ExtendedMetadata& e = *read.metadata->extendedMetadata;
    EXPECT_EQ(e.make(), QStringLiteral("RawCam"));
    EXPECT_EQ(read.label, LabelColor::red); // the file says blue
    // The label is stored as a number, 1 for red; the sidecar cases further down also pair 2 with
    // green and 3 with blue.
    EXPECT_EQ(e.sidecarLabel(), 1);
    EXPECT_EQ(e.sidecarName(), QStringLiteral("camera.xmp"));
    // The sidecar's keywords replace those of the file as a whole.
    EXPECT_EQ(e.keywords(), QStringList({ "sidecar" }));
    EXPECT_EQ(e.rating(), 3);
}

TEST(ItemReaderSidecarTest, ABlankSidecarLabelClearsTheFilesLabel)
{
    // An absent label and an empty one differ. Without a label in the sidecar the file's blue
    // stays and is stored as 3, while an empty or blank label clears both the shown and the stored
    // value. A colour name is trimmed and matched without regard to case, so " green " gives green
    // and 2.
    const struct {
        const char* name;
        std::optional<QString> label;
        std::optional<LabelColor> shown;
        std::optional<qint64> stored;
    } cases[] = {
        { "no label in the sidecar", std::nullopt, LabelColor::blue, 3 },
        { "empty", QString(), std::nullopt, std::nullopt },
        { "blank", QStringLiteral(" \t "), std::nullopt, std::nullopt },
        { "a colour", QStringLiteral("Red"), LabelColor::red, 1 },
        { "a colour with spaces", QStringLiteral(" green "), LabelColor::green, 2 },
    };
    for (const auto& c : cases) {
        MediaFormats::SidecarRead read;
        read.name = QStringLiteral("camera.xmp");
        MediaFormats::SidecarValues values;
        values.keywords = QStringList { "sidecar" };
        values.label = c.label;
        read.values = values;
        ExtendedMetadata record;
        std::optional<LabelColor> label = LabelColor::blue; // what the file says
        // label is read and written: it goes in as the file's colour and comes out as the one to
        // show.
        ItemReader::mergeSidecar(read, record, label);
        EXPECT_EQ(label, c.shown) << c.name;
        EXPECT_EQ(record.sidecarLabel(), c.stored) << c.name;
        EXPECT_EQ(record.keywords(), QStringList { "sidecar" }) << c.name;
    }
}

TEST_F(ItemReaderTest, Movies)
{
    const ItemReader::Read read = readOf("movie.mov");
    ASSERT_TRUE(read.metadata);
    EXPECT_TRUE(read.contentRead);
    EXPECT_EQ(read.metadata->pixelWidth, 320);
    EXPECT_EQ(read.metadata->pixelHeight, 240);
    // A movie gets no content type ID, unlike the pictures and the PDF, though its content was
    // read.
    EXPECT_FALSE(read.metadata->contentTypeID);
    ASSERT_TRUE(read.metadata->extendedMetadata);
    const ExtendedMetadata& e = *read.metadata->extendedMetadata;
    // The duration may be off by a tenth of a second, since the length of the encoded tracks need
    // not be exactly one second.
    EXPECT_NEAR(e.duration().value_or(0), 1.0, 0.1);
    EXPECT_EQ(e.videoTrackOrientation(), 1);
    EXPECT_EQ(e.videoCodec(), QStringLiteral("MPEG-4"));
    EXPECT_NEAR(e.frameRate().value_or(0), 25, 0.01);
    EXPECT_EQ(e.hasAudio(), true);
    EXPECT_EQ(e.audioCodec(), QStringLiteral("AAC"));
    // The movie's clock is in UTC and is marked so; a reader that ignored the mark would take it
    // for local time.
    EXPECT_EQ(e.captureClock(), QStringLiteral("2023:05:06 05:08:09"));
    EXPECT_EQ(e.captureClockIsUTC(), true);
    EXPECT_EQ(e.make(), QStringLiteral("MovieCam"));
    EXPECT_EQ(e.model(), QStringLiteral("M-3"));
    EXPECT_NEAR(e.latitude().value_or(0), 48.1, 1e-6);
    EXPECT_NEAR(e.longitude().value_or(0), 11.5, 1e-6);

    const ItemReader::Read mp4 = readOf("clip.mp4");
    ASSERT_TRUE(mp4.metadata && mp4.metadata->extendedMetadata);
    EXPECT_EQ(mp4.metadata->pixelWidth, 160);
    // A movie without sound says so with an explicit false, and then has no audio codec name.
    EXPECT_EQ(mp4.metadata->extendedMetadata->hasAudio(), false);
    EXPECT_FALSE(mp4.metadata->extendedMetadata->audioCodec());
    EXPECT_EQ(mp4.metadata->extendedMetadata->captureClock(), QStringLiteral("2022:02:03 04:05:06"));
}

// The texts must be present in the record; only count can be expected to be absent.
struct AudioCase {
    const char* name;
    const char* title;
    const char* artist;
    const char* album;
    qint64 track;
    std::optional<qint64> count;
    const char* genre;
};

TEST_F(ItemReaderTest, AudioTagsAndCoverArt)
{
    const AudioCase cases[] = {
        { "song.mp3", "MP3 Song", "MP3 Artist", "MP3 Album", 3, 12, "Rock" },
        { "song.m4a", "M4A Song", "M4A Artist", "M4A Album", 5, 9, "Jazz" },
        { "song.flac", "FLAC Song", "FLAC Artist", "FLAC Album", 7, 10, "Rock" },
    };
    for (const AudioCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ItemReader::Read later = readOf(c.name, false);
        ASSERT_TRUE(later.metadata && later.metadata->extendedMetadata);
        // Without audioNow the record holds nothing but the version of the capture dates.
        // Comparing whole records catches a tag that was read too early, whichever field it landed
        // in.
        ExtendedMetadata only;
        only.setCaptureDatesVersion(1);
        EXPECT_EQ(*later.metadata->extendedMetadata, only);

        const ItemReader::Read now = readOf(c.name, true);
        ASSERT_TRUE(now.metadata && now.metadata->extendedMetadata);
        const ExtendedMetadata& e = *now.metadata->extendedMetadata;
        EXPECT_EQ(e.title(), QString::fromUtf8(c.title));
        EXPECT_EQ(e.audioArtist(), QString::fromUtf8(c.artist));
        EXPECT_EQ(e.audioAlbum(), QString::fromUtf8(c.album));
        EXPECT_EQ(e.audioTrack(), c.track);
        EXPECT_EQ(e.audioTrackCount(), c.count);
        EXPECT_EQ(e.audioGenre(), QString::fromUtf8(c.genre));
        EXPECT_NEAR(e.duration().value_or(0), 2.0, 0.1);
        EXPECT_EQ(e.audioPlayable(), true);
        // This mark is set only when the tags have been read; the record compared above does not
        // have it.
        EXPECT_EQ(e.audioInfoRead(), 1);
        EXPECT_EQ(e.captureDatesVersion(), 1);

        const auto cover = AudioInfo::coverArtData(path(c.name));
        ASSERT_TRUE(cover);
        QFile embedded(path("cover.jpg"));
        ASSERT_TRUE(embedded.open(QIODevice::ReadOnly));
        // The cover must come back byte for byte as it was embedded, not decoded and encoded
        // again.
        EXPECT_EQ(*cover, embedded.readAll());
        // The second argument bounds the size in pixels, so the decoded cover is 32 by 32.
        const auto image = AudioInfo::picture(*cover, 32);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), QSize(32, 32));
    }
}

TEST_F(ItemReaderTest, DocumentAndModels)
{
    const ItemReader::Read pdf = readOf("plain.pdf");
    ASSERT_TRUE(pdf.metadata && pdf.metadata->extendedMetadata);
    EXPECT_EQ(pdf.metadata->contentTypeID, QStringLiteral("application/pdf"));
    // A file without a pixel size of its own reports 0.
    EXPECT_EQ(pdf.metadata->pixelWidth, 0);
    const ExtendedMetadata& e = *pdf.metadata->extendedMetadata;
    EXPECT_EQ(e.captureDatesVersion(), 1);
    EXPECT_EQ(e.title(), QStringLiteral("PDF title"));
    EXPECT_EQ(e.creator(), QStringList({ "Pat Writer" }));
    // The document's subject becomes the caption, and its author becomes the creator.
    EXPECT_EQ(e.caption(), QStringLiteral("PDF subject"));
    EXPECT_EQ(e.captureClock(), QStringLiteral("2020:03:04 05:06:07"));

    for (const char* model : { "model.stl", "model.3mf" }) {
        SCOPED_TRACE(model);
        const ItemReader::Read read = readOf(model);
        ASSERT_TRUE(read.metadata && read.metadata->extendedMetadata);
        // Nothing is read from inside a model, so the record again holds only the version of the
        // capture dates.
        ExtendedMetadata only;
        only.setCaptureDatesVersion(1);
        EXPECT_EQ(*read.metadata->extendedMetadata, only);
        EXPECT_FALSE(read.metadata->contentTypeID);
        EXPECT_EQ(read.metadata->pixelWidth, 0);
    }
}

TEST_F(ItemReaderTest, UnreadableFilesKeepOnlyFileFacts)
{
    test::TempFolder scratch;
    // The extension promises a JPEG but the content is plain text of 20 bytes, which is the size
    // expected below.
    scratch.write("fake.jpg", QByteArray("not a picture at all"));
    const ItemReader::Read read = ItemReader::readMetadataAndLabel(scratch.file("fake.jpg"), false, false);
    ASSERT_TRUE(read.metadata);
    EXPECT_FALSE(read.contentRead);
    EXPECT_EQ(read.metadata->sizeBytes, 20);
    EXPECT_FALSE(read.metadata->extendedMetadata);
    EXPECT_FALSE(read.metadata->contentTypeID);
    EXPECT_FALSE(read.metadata->xmpPacketBytes);
    EXPECT_EQ(read.metadata->pixelWidth, 0);

    // For a file that does not exist there is not even a size, so the metadata itself is absent.
    const ItemReader::Read missing = ItemReader::readMetadataAndLabel(scratch.file("none.jpg"), false, false);
    EXPECT_FALSE(missing.metadata);
    EXPECT_FALSE(missing.contentRead);
}

} // namespace
} // namespace vt
