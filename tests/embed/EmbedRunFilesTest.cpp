#include "embed/EmbedRun.h"

#include "EmbedFixtures.h"

#include "catalog/CatalogWork.h"
#include "filestate/DriveStatus.h"
#include "filestate/OwnFileChanges.h"
#include "filestate/OwnWrites.h"
#include "library/ImageLibrary.h"
#include "library/LibraryFixtures.h"
#include "metadata/ExifToolSession.h"
#include "metadata/ReadingPool.h"
#include "platform/PathText.h"
#include "support/HungShare.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>

namespace vt {
namespace {

QJsonObject tagsOf(const QString& path)
{
    QProcess exiftool;
    exiftool.start(QStringLiteral("exiftool"),
        { QStringLiteral("-j"), QStringLiteral("-G1"), QStringLiteral("-n"), path });
    if (!exiftool.waitForFinished(60000))
        return {};
    return QJsonDocument::fromJson(exiftool.readAllStandardOutput()).array().first().toObject();
}

// The whole road with the real writer: an edit in the catalog, the run, the file
// read back by an independent ExifTool, and the catalog up to date.
TEST(EmbedRunFilesTest, ARatingEditReachesTheFileAndLeavesNothingPending)
{
    if (test::findTool(QStringLiteral("exiftool")).isEmpty()
        || test::findTool(QStringLiteral("convert")).isEmpty())
        GTEST_SKIP() << "exiftool or ImageMagick missing";
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("photo.jpg"));
    QProcess convert;
    convert.start(QStringLiteral("convert"),
        { QStringLiteral("-size"), QStringLiteral("16x16"), QStringLiteral("xc:red"), path });
    ASSERT_TRUE(convert.waitForFinished(60000) && QFile::exists(path));

    ImageLibrary library;
    CatalogWork work(library);
    work.embedRun().seams.batchMilliseconds = 20;
    library.assets.set({ test::readItem(path, MediaKind::image) });
    const QUuid id = library.assets->first().id();
    library.setRating(4, { id });
    library.setLabel(LabelColor::grey, { id });
    ASSERT_EQ(
        library.pendingEmbedFields->value(id), (MetaFieldSet { MetaField::rating, MetaField::label }));

    std::optional<ImageLibrary::EmbedOutcome> outcome;
    // Nothing is selected: the selection's embed answers at once with nothing done.
    bool answered = false;
    library.embedSelected([&](ImageLibrary::EmbedOutcome result) {
        answered = true;
        EXPECT_EQ(result.embedded, 0);
        EXPECT_TRUE(result.failures.isEmpty());
    });
    EXPECT_TRUE(answered);
    library.embedAllPending([&](ImageLibrary::EmbedOutcome result) { outcome = result; });
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }, std::chrono::seconds(60)));
    EXPECT_EQ(outcome->embedded, 1);
    EXPECT_TRUE(outcome->failures.isEmpty());

    const QJsonObject tags = tagsOf(path);
    EXPECT_EQ(tags.value("XMP-xmp:Rating").toInt(), 4);
    EXPECT_EQ(tags.value("XMP-xmp:Label").toString(), QStringLiteral("Grey"));
    EXPECT_FALSE(library.pendingEmbedFields->contains(id));
    const ImageAsset& item = test::itemOf(library, id);
    EXPECT_EQ(item.extendedMetadata()->rating(), 4);
    EXPECT_EQ(item.fileStamp(), FileStamp::of(path));
    // The written file is the application's own: a later check and the folder
    // watcher do not take it for another program's change.
    const std::optional<FileStamp> now = FileStamp::of(path);
    ASSERT_TRUE(now);
    EXPECT_TRUE(test::waitUntil([&] { return OwnWrites::shared().isOwn(path, *now); }));
    EXPECT_TRUE(OwnFileChanges::shared().filter({ PathText::canonical(path) }).isEmpty());
}

// An empty keyword among the edited ones is left out of the file, so the
// written copy is accepted and nothing stays pending.
TEST(EmbedRunFilesTest, AnEmptyKeywordIsLeftOutAndTheOthersReachTheFile)
{
    if (test::findTool(QStringLiteral("exiftool")).isEmpty()
        || test::findTool(QStringLiteral("convert")).isEmpty())
        GTEST_SKIP() << "exiftool or ImageMagick missing";
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("photo.jpg"));
    QProcess convert;
    convert.start(QStringLiteral("convert"),
        { QStringLiteral("-size"), QStringLiteral("16x16"), QStringLiteral("xc:red"), path });
    ASSERT_TRUE(convert.waitForFinished(60000) && QFile::exists(path));

    ImageLibrary library;
    CatalogWork work(library);
    work.embedRun().seams.batchMilliseconds = 20;
    library.assets.set({ test::readItem(path, MediaKind::image) });
    const QUuid id = library.assets->first().id();
    // As a stored catalog may hold it: the empty item is no typed entry.
    library.editedListFields.set({ { MetaField::keywords, { { id, QStringList { "sea", "", "boat" } } } } });
    library.pendingEmbedFields.set({ { id, { MetaField::keywords } } });

    std::optional<ImageLibrary::EmbedOutcome> outcome;
    library.embedAllPending([&](ImageLibrary::EmbedOutcome result) { outcome = result; });
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }, std::chrono::seconds(60)));
    EXPECT_EQ(outcome->embedded, 1);
    EXPECT_TRUE(outcome->failures.isEmpty());

    const QJsonObject tags = tagsOf(path);
    EXPECT_EQ(tags.value("XMP-dc:Subject").toArray(), (QJsonArray { "sea", "boat" }));
    EXPECT_EQ(tags.value("IPTC:Keywords").toArray(), (QJsonArray { "sea", "boat" }));
    EXPECT_FALSE(library.pendingEmbedFields->contains(id));
    EXPECT_FALSE(library.editedListFields->contains(MetaField::keywords));
    const ImageAsset& item = test::itemOf(library, id);
    EXPECT_EQ(item.extendedMetadata()->keywords(), (QStringList { "sea", "boat" }));
}

// A movie takes a rating but no orientation: its turn stays in the catalog and
// the rating written with it reaches the file.
TEST(EmbedRunFilesTest, AMoviesTurnStaysInTheCatalogAndItsRatingIsWritten)
{
    if (test::findTool(QStringLiteral("exiftool")).isEmpty()
        || test::findTool(QStringLiteral("ffmpeg")).isEmpty())
        GTEST_SKIP() << "exiftool or ffmpeg missing";
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("clip.mp4"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
        { "-v", "error", "-f", "lavfi", "-i", "color=c=red:s=16x16:d=0.2", "-pix_fmt", "yuv420p", path });
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && QFile::exists(path));

    ImageLibrary library;
    CatalogWork work(library);
    work.embedRun().seams.batchMilliseconds = 20;
    library.assets.set({ test::readItem(path, MediaKind::video) });
    const QUuid id = library.assets->first().id();
    // Both pending, as a catalog of an earlier version may have them.
    library.editedRatings.set({ { id, 4 } });
    library.editedOrientations.set({ { id, 6 } });
    library.pendingEmbedFields.set({ { id, { MetaField::rating, MetaField::orientation } } });

    std::optional<ImageLibrary::EmbedOutcome> outcome;
    library.embedAllPending([&](ImageLibrary::EmbedOutcome result) { outcome = result; });
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }, std::chrono::seconds(60)));
    EXPECT_EQ(outcome->embedded, 1);
    EXPECT_TRUE(outcome->failures.isEmpty());
    EXPECT_EQ(tagsOf(path).value("XMP-xmp:Rating").toInt(), 4);
    EXPECT_FALSE(library.pendingEmbedFields->contains(id));
    EXPECT_EQ(library.editedOrientations->value(id), 6);
}

// Copies of one picture in a catalog wired as the application's, each with a
// rating edit waiting to be written.
struct RatedCopies {
    test::TempFolder folder;
    QStringList paths;
    ImageLibrary library;
    CatalogWork work { library };
    QList<ImageAsset> items;
    std::optional<ImageLibrary::EmbedOutcome> outcome;

    // False when a copy could not be made.
    bool make(int count, int rating)
    {
        for (int i = 0; i < count; ++i) {
            paths << folder.file(QStringLiteral("photo-%1.jpg").arg(i));
            if (!(i == 0 ? test::makePicture(paths.last()) : QFile::copy(paths.first(), paths.last())))
                return false;
        }
        work.embedRun().seams.batchMilliseconds = 20;
        for (const QString& path : std::as_const(paths))
            items << test::readItem(path, MediaKind::image);
        library.assets.set(items);
        ImageLibrary::IDSet all;
        for (const ImageAsset& item : std::as_const(items))
            all.insert(item.id());
        library.setRating(rating, all);
        return true;
    }
    bool embed()
    {
        library.embedAllPending([this](ImageLibrary::EmbedOutcome result) { outcome = result; });
        return test::waitUntil([this] { return outcome.has_value(); }, std::chrono::seconds(120));
    }
};

// Many files of one drive share their ExifTool commands, and each is still
// taken in on its own: its rating, its stamp, the mark of the application's own write.
TEST(EmbedRunFilesTest, ManyFilesShareTheWritersCommandsAndEachIsTakenIn)
{
    if (test::writingToolsMissing())
        GTEST_SKIP() << "exiftool or ImageMagick missing";
    RatedCopies copies;
    ASSERT_TRUE(copies.make(40, 2));
    const QStringList& paths = copies.paths;
    const QList<ImageAsset>& items = copies.items;
    ImageLibrary& library = copies.library;

    const std::uint64_t before = ExifToolSession::commandCount();
    ASSERT_TRUE(copies.embed());
    const std::optional<ImageLibrary::EmbedOutcome>& outcome = copies.outcome;
    const std::uint64_t commands = ExifToolSession::commandCount() - before;
    EXPECT_EQ(outcome->embedded, paths.size());
    EXPECT_TRUE(outcome->failures.isEmpty());
    // Alone, each file takes a probe, a write and a read-back.
    EXPECT_LT(commands, std::uint64_t(paths.size())) << commands << " commands";

    for (qsizetype i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(tagsOf(paths[i]).value("XMP-xmp:Rating").toInt(), 2) << i;
        const ImageAsset& item = test::itemOf(library, items[i].id());
        EXPECT_FALSE(library.pendingEmbedFields->contains(item.id())) << i;
        const std::optional<FileStamp> now = FileStamp::of(paths[i]);
        ASSERT_TRUE(now);
        EXPECT_EQ(item.fileStamp(), now) << i;
        EXPECT_TRUE(test::waitUntil([&] { return OwnWrites::shared().isOwn(paths[i], *now); })) << i;
    }
}

// A run's lane keeps one writing session warm beyond the batches at its
// limit while its tuner may step up: eight files are two batches, the first
// alone at one in flight, and the spare session is started beside it.
TEST(EmbedRunFilesTest, ALaneThatMayGrowKeepsASessionWarmForItsNextStep)
{
    if (test::writingToolsMissing())
        GTEST_SKIP() << "exiftool or ImageMagick missing";
    ReadingPool::shared().endWriters();
    RatedCopies copies;
    ASSERT_TRUE(copies.make(8, 3));

    const std::uint64_t before = ExifToolSession::startCount();
    ASSERT_TRUE(copies.embed());
    EXPECT_EQ(copies.outcome->embedded, copies.paths.size());
    EXPECT_TRUE(test::waitUntil([] { return ReadingPool::shared().idleWriterCount() == 2; }))
        << ReadingPool::shared().idleWriterCount() << " idle";
    EXPECT_EQ(ExifToolSession::startCount() - before, 2u);
    for (const QString& path : std::as_const(copies.paths))
        EXPECT_EQ(tagsOf(path).value("XMP-xmp:Rating").toInt(), 3) << qPrintable(path);
    ReadingPool::shared().endWriters();
}

// What a photo on a share holds, read beside the share rather than through it.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool holdsScratch(const QString& folder)
{
    return !QDir(folder)
                .entryList({ QLatin1Char('.') + QLatin1String(LabelEmbed::scratchPrefix) + QLatin1Char('*') },
                    QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)
                .isEmpty();
}

// A photo on a share that the test can make stop answering, in a catalog with
// a rating edit waiting to be written.
struct ShareEmbed {
    test::HungShare share;
    ImageLibrary library;
    CatalogWork work { library };
    QString path;
    QString backed;
    QByteArray before;
    QUuid id;
    std::optional<ImageLibrary::EmbedOutcome> outcome;

    QString skipReason()
    {
        if (test::findTool(QStringLiteral("exiftool")).isEmpty()
            || test::findTool(QStringLiteral("convert")).isEmpty())
            return QStringLiteral("exiftool or ImageMagick missing");
        if (!share.skipReason().isEmpty())
            return share.skipReason();
        backed = share.backing() + QStringLiteral("/photo.jpg");
        QProcess convert;
        convert.start(QStringLiteral("convert"),
            { QStringLiteral("-size"), QStringLiteral("16x16"), QStringLiteral("xc:red"), backed });
        if (!convert.waitForFinished(60000) || !QFile::exists(backed))
            return QStringLiteral("the photo could not be made");
        before = bytesOf(backed);
        path = share.mountPoint() + QStringLiteral("/photo.jpg");
        work.embedRun().seams.batchMilliseconds = 20;
        library.assets.set({ test::readItem(path, MediaKind::image) });
        id = library.assets->first().id();
        library.setRating(4, { id });
        return {};
    }
    void embed()
    {
        library.embedAllPending([this](ImageLibrary::EmbedOutcome result) { outcome = result; });
    }
    // Stop ends the run at once; the file is as it was and its edit pending.
    void stopAndExpectNothingWritten()
    {
        library.stopLongJob(QStringLiteral("menu"));
        ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
        EXPECT_TRUE(share.isHung());
        EXPECT_EQ(outcome->embedded, 0);
        EXPECT_TRUE(library.embedRuns.isEmpty());
        EXPECT_FALSE(library.longJobRunning());
        EXPECT_TRUE(test::waitUntil([&] { return !library.stopping.get(); }));
        EXPECT_EQ(library.pendingEmbedFields->value(id), MetaFieldSet { MetaField::rating });
        EXPECT_EQ(bytesOf(backed), before);
    }
};

#define SKIP_UNLESS_READY(fixture)                                                                      \
    if (const QString why = (fixture).skipReason(); !why.isEmpty()) {                                 \
        std::printf("skipped: %s\n", qPrintable(why));                                                 \
        GTEST_SKIP() << why.toStdString();                                                             \
    }

TEST(EmbedRunFilesTest, AShareThatStopsAnsweringIsNamedAndStopEndsTheEmbedWhileACallIsStuck)
{
    ShareEmbed f;
    SKIP_UNLESS_READY(f);
    f.share.hang();
    f.embed();
    ASSERT_TRUE(test::waitUntil([&] {
        return f.library.transientStatus->value_or(QString()).contains(QStringLiteral("is not answering"));
    }));
    EXPECT_TRUE(f.library.transientStatus->value_or(QString())
                    .startsWith(QStringLiteral("“share” is not answering (since ")));
    EXPECT_FALSE(f.outcome.has_value());
    f.stopAndExpectNothingWritten();

    // Once the share answers, the edit is still there to be written.
    f.share.answer();
    ASSERT_TRUE(test::waitUntil([&] { return DriveStatus::shared().answerNow(f.share.mountPoint(), true); }));
    EXPECT_EQ(bytesOf(f.backed), f.before);
    f.outcome.reset();
    f.embed();
    ASSERT_TRUE(test::waitUntil([&] { return f.outcome.has_value(); }));
    EXPECT_EQ(f.outcome->embedded, 1);
    EXPECT_EQ(tagsOf(f.path).value("XMP-xmp:Rating").toInt(), 4);
}

// The write under way when Stop ended the run comes back once its drive lets
// it: its copy is thrown away, never renamed over the file.
TEST(EmbedRunFilesTest, AWriteThatComesBackAfterStopNeverReplacesTheFile)
{
    ShareEmbed f;
    SKIP_UNLESS_READY(f);
    // The copy is made and checked; syncing it waits in the kernel.
    f.share.hang({ QStringLiteral("fsync") });
    f.embed();
    ASSERT_TRUE(test::waitUntil([&] { return holdsScratch(f.share.backing()); }));
    f.stopAndExpectNothingWritten();

    f.share.answer();
    ASSERT_TRUE(test::waitUntil([&] { return !holdsScratch(f.share.backing()); }));
    EXPECT_EQ(bytesOf(f.backed), f.before);
    EXPECT_EQ(f.library.pendingEmbedFields->value(f.id), MetaFieldSet { MetaField::rating });
}

} // namespace
} // namespace vt
