/*
 * Runs LabelEmbed::embed on real pictures in a temporary folder and reads the files back with
 * exiftool, so the whole write is exercised and not only its planning. The parameterized suite
 * writes one set of edits into each format and checks tags, mode, owner and an extended attribute.
 * The two derived suites reuse its fixture for the IPTC digest and for interrupted writes, session
 * reuse and scratch folders. Sessions come from the process-wide ReadingPool::shared(), so a test
 * that counts them has to empty the pool first.
 */
#include "EmbedFixtures.h"

#include "embed/LabelEmbed.h"
#include "metadata/ExifToolSession.h"
#include "metadata/ReadingPool.h"

#include <QDir>
#include <QDirIterator>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace vt {
namespace {

using Value = MetaFieldWriter::Value;
using LabelEmbed::FieldEdit;

// Takes the tag from MetaFieldWriter::tagOf, so an edit built here cannot pair a field with a tag
// the writer does not use for it.
FieldEdit edit(MetaField field, Value value)
{
    return FieldEdit { field, MetaFieldWriter::tagOf(field), std::move(value) };
}

// Covers text with languages, a list, plain strings, structures, an orientation and a number in
// one write, so that a format failing on one kind of value shows up in the read-back.
QList<FieldEdit> everyKind()
{
    ShownPlace oslo;
    // The comma separates members in exiftool's structure syntax; the city comes back in one piece
    // only if it was escaped on the way in.
    oslo.city = QStringLiteral("Oslo, sentrum");
    oslo.countryName = QStringLiteral("Norway");
    return { edit(MetaField::caption, Value::langAlt(QStringLiteral("Café at night\nsecond line"))),
        edit(MetaField::keywords, Value::list({ QStringLiteral("harbour"), QStringLiteral("night") })),
        edit(MetaField::label, Value::string(QStringLiteral("Red"))),
        edit(MetaField::locationShown, Value::places({ oslo }, {})),
        edit(MetaField::orientation, Value::orientation(6)), edit(MetaField::rating, Value::numeric(4)),
        edit(MetaField::gpsTrust, Value::string(QStringLiteral("Trust"))) };
}

// The parameter is the file extension, which also decides the format makePicture produces. Derived
// suites run with TEST_F and have no parameter, so nothing in this fixture may call GetParam().
class LabelEmbedFilesTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (test::findTool(QStringLiteral("exiftool")).isEmpty()
            || test::findTool(QStringLiteral("convert")).isEmpty())
            GTEST_SKIP() << "exiftool or ImageMagick missing";
        // A missing tool skips the test, but a missing exiftool config fails it. In both cases the
        // test body does not run.
        ASSERT_FALSE(ExifToolSession::installedConfig().isEmpty());
    }

    // Scratch folders left in the folder or the temporary folder; those of writes
    // still under way elsewhere (other test processes) hold their lock and do not count.
    static int scratchLeft(const QString& folder)
    {
        int count = 0;
        for (const QString& root : { folder, QDir::tempPath() }) {
            // Lists direct children only. The Hidden flag is needed because scratch names may
            // begin with a dot, and QDirIterator leaves those out by default.
            QDirIterator it(root, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
            while (it.hasNext()) {
                const QString entry = it.next();
                // Matches the prefix anywhere in the name, so a leading dot before it does not
                // hide a folder from the count.
                if (!it.fileName().contains(QLatin1String(LabelEmbed::scratchPrefix)))
                    continue;
                const int fd = ::open(QFile::encodeName(entry).constData(), O_RDONLY | O_DIRECTORY);
                // A non-blocking lock fails while another descriptor holds it, which marks the
                // folder as in use. A folder that cannot be opened leaves inUse false and is
                // counted.
                const bool inUse = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
                // Closing also drops the lock this probe may just have taken; keeping it would
                // make the folder look busy to later sweeps.
                if (fd >= 0)
                    ::close(fd);
                count += !inUse;
            }
        }
        return count;
    }

    test::TempFolder folder;
};

TEST_P(LabelEmbedFilesTest, EveryAnnotationReadsBackAndTheFileKeepsModeOwnerAndAttributes)
{
    const QString path = folder.file(QStringLiteral("photo.") + QLatin1String(GetParam()));
    ASSERT_TRUE(test::makePicture(path));
    // 0640 is neither the 0644 a new file gets under the common umask 022 nor the 0600 of a
    // private temporary file, so a replacement that did not copy the mode is noticed.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    // Only root may give a file to another owner, so ownership is checked in root runs alone.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 4321, 4322), 0);
    }
    // Some file systems refuse user attributes; the check further down is then left out instead of
    // failing. The length 4 stores "kept" without its terminating zero.
    const bool attributes
        = ::setxattr(QFile::encodeName(path).constData(), "user.vt-test", "kept", 4, 0) == 0;

    const std::optional<LabelEmbed::EmbedResult> result = LabelEmbed::embed(everyKind(), path);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->wroteFile);
    EXPECT_FALSE(result->locationShownRefused);

    const QJsonObject tags = test::readTags(path);
    EXPECT_EQ(tags.value("XMP-dc:Description").toString(), QStringLiteral("Café at night\nsecond line"));
    EXPECT_EQ(tags.value("XMP-dc:Subject").toArray(), QJsonArray({ "harbour", "night" }));
    EXPECT_EQ(tags.value("XMP-xmp:Label").toString(), QStringLiteral("Red"));
    EXPECT_EQ(tags.value("XMP-xmp:Rating").toInt(), 4);
    EXPECT_EQ(tags.value("IFD0:Orientation").toInt(), 6);
    EXPECT_EQ(tags.value("XMP-vantorelle:GPSTrust").toString(), QStringLiteral("Trust"));
    // A single structure may arrive as a bare object or as a list of one, and either form is
    // accepted.
    const QJsonValue shown = tags.value("XMP-iptcExt:LocationShown");
    const QJsonObject place = shown.isArray() ? shown.toArray().first().toObject() : shown.toObject();
    EXPECT_EQ(place.value("City").toString(), QStringLiteral("Oslo, sentrum"));
    EXPECT_EQ(place.value("CountryName").toString(), QStringLiteral("Norway"));
    EXPECT_TRUE(tags.contains("XMP-xmp:MetadataDate"));
    // The caption's IIM copy is expected in JPEG files only; the other formats are checked through
    // their XMP.
    if (QLatin1String(GetParam()) == QLatin1String("jpg")) {
        EXPECT_EQ(
            tags.value("IPTC:Caption-Abstract").toString(), QStringLiteral("Café at night\nsecond line"));
    }

    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type bits that st_mode also carries and keeps the permission, set-id
    // and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(info.st_uid, 4321u);
        EXPECT_EQ(info.st_gid, 4322u);
    }
    if (attributes) {
        // getxattr adds no terminator, so the zeroed buffer is what makes the string comparison
        // below valid.
        char value[16] = {};
        EXPECT_EQ(::getxattr(QFile::encodeName(path).constData(), "user.vt-test", value, sizeof value), 4);
        EXPECT_STREQ(value, "kept");
    }
    EXPECT_EQ(scratchLeft(folder.path()), 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, LabelEmbedFilesTest, ::testing::Values("jpg", "png", "tif", "heic"));

class LabelEmbedDigestTest : public LabelEmbedFilesTest { };

// The IPTC digest tells other programs whether the IIM block is the one the
// XMP was last written with: it is written again only when it told the truth
// before the write, a stale one stays stale.
TEST_F(LabelEmbedDigestTest, AMatchingDigestFollowsTheNewIIMAndAStaleOneIsLeft)
{
    // Returns the digest stored in the file and the one exiftool computes from the present IIM
    // block, in that order. A tag missing from the output becomes an empty string.
    const auto digests = [](const QString& path) {
        const QByteArray out = test::runTool(QStringLiteral("exiftool"),
            { QStringLiteral("-j"), QStringLiteral("-G1"), QStringLiteral("-Photoshop:IPTCDigest"),
                QStringLiteral("-File:CurrentIPTCDigest"), path });
        const QJsonObject tags = QJsonDocument::fromJson(out).array().first().toObject();
        return std::pair { tags.value("Photoshop:IPTCDigest").toString(),
            tags.value("File:CurrentIPTCDigest").toString() };
    };
    const QString stale = QStringLiteral("00112233445566778899aabbccddeeff");
    struct Case {
        const char* what;
        QString storedDigest; // "new": the digest of the block as written
        bool followsAfter;
    };
    const Case cases[] = {
        { "matching", QStringLiteral("new"), true },
        { "stale", stale, false },
    };
    for (const Case& c : cases) {
        const QString path = folder.file(QStringLiteral("%1.jpg").arg(QLatin1String(c.what)));
        ASSERT_TRUE(test::makePicture(path)) << c.what;
        ASSERT_FALSE(test::runTool(QStringLiteral("exiftool"),
            { QStringLiteral("-overwrite_original"), QStringLiteral("-IPTC:Caption-Abstract=old"),
                QStringLiteral("-Photoshop:IPTCDigest=") + c.storedDigest, path })
                         .isNull())
            << c.what;
        const auto [storedBefore, currentBefore] = digests(path);
        // Confirms the starting state: the digests must agree in the matching case and differ in
        // the stale one, or the checks after the write would prove nothing.
        ASSERT_EQ(storedBefore == currentBefore, c.followsAfter) << c.what;

        const auto result = LabelEmbed::embed(
            { edit(MetaField::caption, Value::langAlt(QStringLiteral("new caption"))) }, path);
        ASSERT_TRUE(result.has_value()) << c.what;
        EXPECT_EQ(
            test::readTags(path).value("IPTC:Caption-Abstract").toString(), QStringLiteral("new caption"))
            << c.what;
        const auto [stored, current] = digests(path);
        // The block must really have changed; otherwise an untouched stored digest would still
        // equal the current one and the matching case would pass without any update.
        EXPECT_NE(current, currentBefore) << c.what;
        if (c.followsAfter) {
            EXPECT_EQ(stored, current) << c.what;
        } else {
            EXPECT_EQ(stored, stale) << c.what;
        }
    }
}

class LabelEmbedSafetyTest : public LabelEmbedFilesTest { };

TEST_F(LabelEmbedSafetyTest, AFailureJustBeforeTheRenameLeavesTheFileByteIdentical)
{
    const QString path = folder.file(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(test::makePicture(path));
    const QByteArray before = test::bytesOf(path);
    LabelEmbed::Seams cutOff;
    // The hook throws a plain runtime_error, yet the caller must see an EmbedError of kind
    // replaceFailed, so embed has to translate whatever stops it at this point.
    cutOff.beforeReplace = [](const QString&, const QString&) { throw std::runtime_error("cut off"); };
    try {
        LabelEmbed::embed({ edit(MetaField::rating, Value::numeric(2)) }, path, cutOff);
        ADD_FAILURE() << "the write went on";
    } catch (const LabelEmbed::EmbedError& error) {
        EXPECT_EQ(error.kind(), LabelEmbed::EmbedError::Kind::replaceFailed);
    }
    EXPECT_EQ(test::bytesOf(path), before);
    EXPECT_EQ(scratchLeft(folder.path()), 0);
}

TEST_F(LabelEmbedSafetyTest, AFileChangedDuringTheWriteIsNotReplaced)
{
    const QString path = folder.file(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(test::makePicture(path));
    LabelEmbed::Seams changing;
    // The second argument is the picture itself. Appending to it here imitates another program
    // saving the file after embed has read it but before the replacement.
    changing.beforeReplace = [](const QString&, const QString& file) {
        QFile other(file);
        ASSERT_TRUE(other.open(QIODevice::Append));
        other.write("changed by another application");
    };
    // Built before embed runs, because the hook alters the file during the call. The other
    // program's bytes must survive and the rating must not be added.
    const QByteArray expected = [&] {
        QByteArray bytes = test::bytesOf(path);
        return bytes + "changed by another application";
    }();
    EXPECT_THROW(LabelEmbed::embed({ edit(MetaField::rating, Value::numeric(2)) }, path, changing),
        LabelEmbed::EmbedError);
    EXPECT_EQ(test::bytesOf(path), expected);
}

TEST_F(LabelEmbedSafetyTest, AFileExifToolCannotWriteStaysAsItWas)
{
    const QString path = folder.file(QStringLiteral("broken.jpg"));
    // The three bytes that begin a JPEG plus 21 characters of text give the length of 24: the
    // start looks right, but there is no picture behind it.
    ASSERT_TRUE(
        folder.write(QStringLiteral("broken.jpg"), QByteArray("\xFF\xD8\xFF not really a picture", 24)));
    const QByteArray before = test::bytesOf(path);
    EXPECT_THROW(LabelEmbed::embed({ edit(MetaField::rating, Value::numeric(2)) }, path), std::exception);
    EXPECT_EQ(test::bytesOf(path), before);
    EXPECT_EQ(scratchLeft(folder.path()), 0);
}

TEST_F(LabelEmbedSafetyTest, SessionsAreReusedAndEnded)
{
    const QString path = folder.file(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(test::makePicture(path));
    // Without this, a session left idle by an earlier test would serve the first write and the
    // count below would be 0 instead of 1.
    ReadingPool::shared().endWriters();
    const std::uint64_t before = ExifToolSession::startCount();
    LabelEmbed::embed({ edit(MetaField::rating, Value::numeric(1)) }, path);
    LabelEmbed::embed({ edit(MetaField::rating, Value::numeric(5)) }, path);
    EXPECT_EQ(ExifToolSession::startCount() - before, 1u);
    EXPECT_EQ(test::readTags(path).value("XMP-xmp:Rating").toInt(), 5);
    // The run's end keeps it warm for the next run; the pool's end ends it.
    LabelEmbed::endSession();
    EXPECT_EQ(ReadingPool::shared().idleWriterCount(), 1);
    ReadingPool::shared().endWriters();
    EXPECT_EQ(ReadingPool::shared().idleWriterCount(), 0);
}

TEST_F(LabelEmbedSafetyTest, StaleScratchOfEndedWritesIsSwept)
{
    const QString ended = folder.file(QStringLiteral("LabelEmbed-ended"));
    const QString live = folder.file(QStringLiteral(".LabelEmbed-live"));
    ASSERT_TRUE(QDir().mkpath(ended));
    ASSERT_TRUE(QDir().mkpath(live));
    // Carries no scratch prefix and is unlocked, so it shows that the sweep goes by name before it
    // deletes anything.
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("Other"))));
    // A write under way holds its folder's lock (here from another descriptor, as another process would).
    const int held = ::open(QFile::encodeName(live).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    LabelEmbed::removeStaleScratch(folder.path());
    EXPECT_FALSE(QFileInfo::exists(ended));
    EXPECT_TRUE(QFileInfo::exists(live));
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("Other"))));
    ::close(held);
    // Closing the descriptor released the lock, so the folder the first sweep had to spare now
    // counts as stale.
    LabelEmbed::removeStaleScratch(folder.path());
    EXPECT_FALSE(QFileInfo::exists(live));
}

} // namespace
} // namespace vt
