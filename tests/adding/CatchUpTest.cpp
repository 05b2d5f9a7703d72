/*
 * Runs the passes of CatchUp over small made-up libraries and checks which items each pass
 * changes, which keep sharing their old value, and how often the item list is published. A typical
 * test puts items in library.assets, notes its revision, starts a pass, waits, and reads the items
 * back by id. The work runs on the shared WorkPool, but its results reach the library only when
 * the test's own thread handles events, so a test can slip a change in between.
 * TimeZoneData::shared() outlives a single test, so a test that fills zones first puts the map it
 * needs in use.
 */
#include "adding/CatchUp.h"

#include "capture/CaptureClock.h"
#include "capture/CaptureDates.h"
#include "capture/CaptureMoments.h"
#include "capture/GPSCensusMarks.h"
#include "find/FindIndex.h"
#include "library/EditSnapshot.h"
#include "library/ImageLibrary.h"
#include "library/LabelColor.h"
#include "library/LibraryFixtures.h"
#include "library/SortKeys.h"
#include "platform/WorkPool.h"
#include "support/TestSupport.h"
#include "timezones/TimeZoneData.h"
#include "timezones/TimeZoneDataFixtures.h"
#include "timezones/TimeZoneMap.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThreadPool>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>

namespace vt {
namespace {

// The text must end in Z: Qt::ISODate then gives a time in UTC, whereas a text without a zone
// would be taken as local time and make the expected values depend on the machine.
PlistDate at(const char* utcText)
{
    return PlistDate::fromDateTime(QDateTime::fromString(QString::fromLatin1(utcText), Qt::ISODate));
}

// The map sorts by key, so the order of the pairs in a test doesn't matter. Of two pairs with the
// same key, the later one wins.
QMap<QString, QString> texts(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    QMap<QString, QString> map;
    for (const auto& [key, value] : pairs)
        map.insert(QString::fromUtf8(key), QString::fromUtf8(value));
    return map;
}

// A movie read by an older version: its UTC clock was stored as the local
// wall clock of the zone it was read in.
void utcMovieStoredAsLocal(ExtendedMetadata& e)
{
    // Paris is two hours ahead of UTC on this summer day, so the 07:08:09Z of QuickTime:CreateDate
    // stands here as 09:08:09 with +02:00.
    e.setCaptureClock(QStringLiteral("2023:05:06 09:08:09"));
    e.setCaptureOffset(QStringLiteral("+02:00"));
    e.setCaptureSource(CaptureDates::kQuickTimeUTC);
    // VT:ZoneWhenRead is what lets the stored local clock be turned back into UTC. A test that
    // replaces these raw dates without it gets a movie that stays as it is.
    e.setRawDates(
        texts({ { "QuickTime:CreateDate", "2023-05-06T07:08:09Z" }, { "VT:ZoneWhenRead", "Europe/Paris" } }));
    // With version 1 the capture-date pass counts the record as up to date, so a change to it
    // comes from another pass.
    e.setCaptureDatesVersion(1);
}

// Builds the edit that test::readItem applies to a new record. `more` runs after the coordinates
// are set, so it can add to them or override them.
auto placedAt(double latitude, double longitude, const std::function<void(ExtendedMetadata&)>& more = {})
{
    // Captures by value, because `more` may be a temporary that is gone by the time the edit runs.
    return [=](ExtendedMetadata& e) {
        e.setLatitude(latitude);
        e.setLongitude(longitude);
        // Calling an empty std::function throws, and empty is the default here.
        if (more)
            more(e);
    };
}

// GoogleTest makes a new fixture object for each test, so every test starts with its own folder
// and no files from another test.
class CatchUpTest : public ::testing::Test {
protected:
    // `count` photos taken in Paris, more than two catch-up slices' worth at 5,000.
    ImageLibrary::Items inParis(int count)
    {
        // Only paths are made up here and no files are written. That is enough for passes that
        // work from stored values, while a pass that reads files finds nothing at these paths.
        ImageLibrary::Items items;
        items.reserve(count);
        for (int i = 0; i < count; ++i)
            items << test::readItem(
                m_folder.file(QStringLiteral("p%1.jpg").arg(i)), MediaKind::image, placedAt(48.8566, 2.3522));
        return items;
    }

    // Runs the capture-date pass to its end; the item list is published once
    // when an item changed, and not at all when none did.
    void upgrade(ImageLibrary& library, CatchUp& catchUp, bool changes = true)
    {
        // Taken just before the pass, since putting the items in the library raised the revision
        // too.
        const quint64 before = library.assets.revision();
        catchUp.upgradeCaptureDates();
        settle();
        // Exactly one step is expected however many items changed, so this suits catalogs whose
        // results fit in one slice. A larger one would publish once for each slice.
        EXPECT_EQ(library.assets.revision() - before, changes ? 1u : 0u);
    }

    QString jpeg(const QString& name)
    {
        // The picture carries no capture date and no position. A test that needs such facts in the
        // file writes them with exiftool afterwards.
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString path = m_folder.file(name);
        EXPECT_TRUE(image.save(path, "JPEG"));
        return path;
    }

    // Waits until every background task has posted and its posts are handled.
    static void settle()
    {
        // The order matters: tasks post their results to this thread, so handling events before
        // the tasks are done could miss some. The second round of events takes what the first
        // round's handlers posted in turn. Tests that expect several slices wait with
        // test::waitUntil before they call this.
        vt::WorkPool::shared()->waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Writes tags into a file with exiftool; false when exiftool is missing.
    bool tag(const QString& path, const QStringList& assignments)
    {
        // Only a missing exiftool gives false, which lets the caller skip its test. A run that
        // fails is recorded as a test failure and still returns true.
        const QString exiftool = test::findTool(QStringLiteral("exiftool"));
        if (exiftool.isEmpty())
            return false;
        // The arguments go to the process as a list, without a shell, so characters such as # in
        // an assignment reach exiftool unchanged. -overwrite_original keeps it from leaving a
        // backup copy beside the file.
        QProcess tool;
        tool.start(exiftool,
            QStringList { QStringLiteral("-q"), QStringLiteral("-overwrite_original") } << assignments
                                                                                        << path);
        EXPECT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        return true;
    }

    // Puts a boundary map in use whose only zone is a square around Paris.
    static void useParisMap(const QString& version)
    {
        // The bytes are built once and parsed anew at each call. Maps put in use under different
        // versions therefore hold the same square, and the version text alone tells their results
        // apart.
        static const QByteArray bytes = test::mapBytes({ { QStringLiteral("Europe/Paris"), 48.85, 2.35 } });
        TimeZoneData& data = TimeZoneData::shared();
        // The load comes first, so that the test's map is put in place after it and is the one in
        // use.
        data.loadIfNeeded();
        data.use(TimeZoneMap::fromData(bytes),
            { version, QStringLiteral("2024-01-01"), QStringLiteral("test"),
                TimeZoneData::MapSource::builtIn });
    }

    test::TempFolder m_folder;
};

// Gives each of the three passes items it has nothing to do for. The movie is the strict case: its
// dates are already upgraded, its clock is marked as UTC, and the make among its stored keys is
// already in the record.
TEST_F(CatchUpTest, AnUpToDateCatalogIsLeftAsItIs)
{
    ImageLibrary library;
    CatchUp catchUp(library);
    const ImageLibrary::Items items {
        test::readItem(m_folder.file("a.jpg"), MediaKind::image,
            [](ExtendedMetadata& e) { e.setCaptureDatesVersion(1); }),
        test::readItem(m_folder.file("b.mov"), MediaKind::video,
            [](ExtendedMetadata& e) {
                // The helper runs first and the lines after it overwrite part of what it set: the
                // clock goes back to 07:08:09, the offset is dropped and the UTC mark is added.
                // Called last, it would bring the local clock back.
                utcMovieStoredAsLocal(e);
                e.setCaptureClock(QStringLiteral("2023:05:06 07:08:09"));
                e.setCaptureOffset(std::nullopt);
                e.setCaptureClockIsUTC(true);
                e.setMake(QStringLiteral("Apple"));
                e.setRawDates(texts({ { "VT:ZoneWhenRead", "Europe/Paris" },
                    { "QuickTime:CreateDate", "2023-05-06T07:08:09Z" },
                    { "Keys:com.apple.quicktime.make", "Apple" } }));
            }),
        // Never touched by any pass.
        ImageAsset(QUuid::createUuid(), m_folder.file("c.jpg"), QStringLiteral("jpg")),
    };
    library.assets.set(items);
    // Read after set(), so that the test's own assignment isn't counted.
    const quint64 before = library.assets.revision();
    catchUp.upgradeCaptureDates();
    catchUp.keepUTCVideoDatesInUTC();
    catchUp.fillVideoDetailsFromStore();
    settle();
    EXPECT_EQ(library.assets.revision(), before);
    // Sharing a value is stricter than equality: a pass that wrote the same facts again would make
    // a new value and fail here.
    for (qsizetype i = 0; i < items.size(); ++i)
        EXPECT_TRUE(library.assets.get()[i].sharesValueWith(items[i])) << i;
}

// Opening a catalog of a million items walked it on the main thread once for
// each pass that works from stored values: each looks in its task instead, and
// its results come in a later turn.
TEST_F(CatchUpTest, ThePassesLookAtNoItemOnTheMainThread)
{
    useParisMap(QStringLiteral("map-1"));
    ImageLibrary library;
    CatchUp catchUp(library);
    // These photos have a position and no capture-dates version, so both the zone pass and the
    // date pass have work. The files don't exist, so the date pass leaves them as they are.
    ImageLibrary::Items items = inParis(200);
    // The two movies follow the 200 photos, at places 200 and 201, which the checks at the end
    // rely on.
    items << test::readItem(m_folder.file("utc.mov"), MediaKind::video, utcMovieStoredAsLocal)
          << test::readItem(m_folder.file("keys.mov"), MediaKind::video, [](ExtendedMetadata& e) {
                 e.setRawDates(texts({ { "Keys:com.apple.quicktime.make", "Apple" } }));
                 // Takes this movie out of the date pass, which leaves its stored keys to
                 // fillVideoDetailsFromStore().
                 e.setCaptureDatesVersion(1);
             });
    library.assets.set(items);
    const quint64 before = library.assets.revision();
    catchUp.upgradeCaptureDates();
    catchUp.keepUTCVideoDatesInUTC();
    catchUp.rereadOldDJIGPSStatus();
    catchUp.fillLocationZones();
    catchUp.fillVideoDetailsFromStore();
    // All five passes have been started, but no event has been handled yet, so the library must
    // still show the list it was given.
    EXPECT_EQ(library.assets.revision(), before) << "nothing handed over within the turn";
    settle();
    // Asked after settle(), so the count covers the whole course of the passes up to the arrival
    // of their results.
    EXPECT_EQ(catchUp.itemsLookedAtOnMainThread(), 0u);
    EXPECT_EQ(test::itemOf(library, items[200].id()).extendedMetadata()->captureClockIsUTC(), true);
    EXPECT_EQ(test::itemOf(library, items[201].id()).extendedMetadata()->make(), QStringLiteral("Apple"));
    EXPECT_EQ(test::itemOf(library, items[0].id()).extendedMetadata()->locationZone(),
        QStringLiteral("Europe/Paris"));
}

// Stops the pass in the middle of its reading and then counts who still shares the library's list.
// A list kept by the pass would have to be copied in full when the library changes an item.
TEST_F(CatchUpTest, TheDatesPassHoldsNoCopyOfTheItemsWhileItReads)
{
    ImageLibrary library;
    CatchUp catchUp(library);
    // `lock` guards `reading` and `goOn`, which the worker threads and the test's thread both use.
    std::mutex lock;
    std::condition_variable changed;
    bool reading = false;
    bool goOn = false;
    // The reads wait until the test lets them go on.
    catchUp.seams.driveKnownUnreachable = [&](const QString&) {
        // The seam is called on a worker thread. It reports that reading has begun and then
        // sleeps; wait() gives the lock up meanwhile, so the test can take it. Returning true
        // makes the file count as unreachable, so nothing is read.
        std::unique_lock hold(lock);
        reading = true;
        changed.notify_all();
        changed.wait(hold, [&] { return goOn; });
        return true;
    };
    ImageLibrary::Items items;
    for (int i = 0; i < 3; ++i)
        items << test::readItem(m_folder.file(QStringLiteral("old%1.jpg").arg(i)), MediaKind::image);
    library.assets.set(items);
    // The test's own list shares its data with the one in the library. Kept alive, it would count
    // as a further owner and make the isDetached() check below fail.
    items = {};
    catchUp.upgradeCaptureDates();
    {
        std::unique_lock hold(lock);
        ASSERT_TRUE(changed.wait_for(hold, std::chrono::seconds(30), [&] { return reading; }));
    }
    // The library changes its items while the pass reads: the list of before
    // is this test's alone.
    ImageLibrary::Items before = library.assets.get();
    ImageLibrary::Items after = before;
    // Writing through the non-const operator[] separates `after` from `before`, so `before` goes
    // on pointing at the data the library held while the pass began.
    after[1].setLabel(LabelColor::red);
    library.assets.set(after);
    after = {};
    // A Qt list is detached only when nobody else shares its data. The library has moved on to the
    // new list, so any other owner would have to be the pass.
    EXPECT_TRUE(before.isDetached());
    {
        // Set under the lock, so a worker can't miss it between testing the condition and going to
        // sleep. It must also come before settle(), which waits for the very tasks that are held
        // up here.
        const std::lock_guard hold(lock);
        goOn = true;
    }
    changed.notify_all();
    settle();
}

// Only the first movie has all it takes: a UTC source, no UTC mark yet, and the zone it was read
// in. The other two each lack one of these and must come out untouched.
TEST_F(CatchUpTest, AUTCMovieClockGoesBackToUTC)
{
    ImageLibrary library;
    CatchUp catchUp(library);
    const ImageAsset movie
        = test::readItem(m_folder.file("utc.mov"), MediaKind::video, utcMovieStoredAsLocal);
    // The clock is still the local 09:08:09, so only the mark keeps this movie from being changed.
    const ImageAsset marked
        = test::readItem(m_folder.file("marked.mov"), MediaKind::video, [](ExtendedMetadata& e) {
              utcMovieStoredAsLocal(e);
              e.setCaptureClockIsUTC(true);
          });
    // The raw dates are replaced by a set without the zone, so there is nothing to tell which zone
    // the stored clock is in.
    const ImageAsset noZone
        = test::readItem(m_folder.file("nozone.mov"), MediaKind::video, [](ExtendedMetadata& e) {
              utcMovieStoredAsLocal(e);
              e.setRawDates(texts({ { "QuickTime:CreateDate", "2023-05-06T07:08:09Z" } }));
          });
    library.assets.set({ movie, marked, noZone });
    const quint64 before = library.assets.revision();
    catchUp.keepUTCVideoDatesInUTC();
    settle();
    EXPECT_EQ(library.assets.revision() - before, 1u);

    const ImageAsset& changed = test::itemOf(library, movie.id());
    const ExtendedMetadata* e = changed.extendedMetadata();
    // 09:08:09 at +02:00 is 07:08:09 in UTC, the same time as the raw QuickTime:CreateDate. With
    // the clock itself in UTC, no offset is kept.
    EXPECT_EQ(e->captureClock(), QStringLiteral("2023:05:06 07:08:09"));
    EXPECT_EQ(e->captureDate(), at("2023-05-06T07:08:09Z"));
    EXPECT_FALSE(e->captureOffset());
    EXPECT_EQ(e->captureSource(), CaptureDates::kQuickTimeUTC);
    EXPECT_EQ(e->captureClockIsUTC(), true);
    // The raw dates are the evidence the clock was worked out from, and the pass leaves them
    // alone.
    EXPECT_EQ(e->rawDates(), movie.extendedMetadata()->rawDates());
    EXPECT_NE(changed.metadataStamp(), movie.metadataStamp());
    EXPECT_TRUE(test::itemOf(library, marked.id()).sharesValueWith(marked));
    EXPECT_TRUE(test::itemOf(library, noZone.id()).sharesValueWith(noZone));

    // Done once: the next opening finds nothing.
    catchUp.keepUTCVideoDatesInUTC();
    settle();
    // The count is still one: the first run set the UTC mark, which puts this movie in the same
    // position as `marked`.
    EXPECT_EQ(library.assets.revision() - before, 1u);
}

// Make, model and position are filled together or not at all. A single camera fact already in the
// record keeps the stored keys out, so facts from two sources are never mixed in these movies.
TEST_F(CatchUpTest, StoredMovieKeysFillOnlyMoviesWithoutCameraFacts)
{
    const auto keys = texts(
        { { "Keys:com.apple.quicktime.make", "Apple" }, { "Keys:com.apple.quicktime.model", "iPhone 12" },
            { "Keys:com.apple.quicktime.location.ISO6709", "+48.8584+002.2945+035.000/" },
            { "QuickTime:CreateDate", "2023-05-06T07:08:09Z" } });
    // `more` is copied into the edit because the argument is a temporary, while `keys` is held by
    // reference and must outlive the edits, as it does within this test.
    auto withKeys = [&](const std::function<void(ExtendedMetadata&)>& more) {
        return [&keys, more](ExtendedMetadata& e) {
            e.setRawDates(keys);
            if (more)
                more(e);
        };
    };
    ImageLibrary library;
    CatchUp catchUp(library);
    const ImageAsset plain = test::readItem(m_folder.file("plain.mov"), MediaKind::video, withKeys({}));
    // The model alone is enough to keep the make and the position from being filled.
    const ImageAsset modelled = test::readItem(m_folder.file("model.mov"), MediaKind::video,
        withKeys([](ExtendedMetadata& e) { e.setModel(QStringLiteral("Own")); }));
    // Half a position counts as well: only the latitude is set.
    const ImageAsset placed = test::readItem(m_folder.file("placed.mov"), MediaKind::video,
        withKeys([](ExtendedMetadata& e) { e.setLatitude(1.5); }));
    // Has the same keys as `plain` and differs in its kind, which shows that the pass takes movies
    // only.
    const ImageAsset picture = test::readItem(m_folder.file("still.jpg"), MediaKind::image, withKeys({}));
    // Has raw dates but none of the Keys entries, so there is nothing to fill from.
    const ImageAsset bare
        = test::readItem(m_folder.file("bare.mov"), MediaKind::video, [](ExtendedMetadata& e) {
              e.setRawDates(texts({ { "QuickTime:CreateDate", "2023-05-06T07:08:09Z" } }));
          });
    library.assets.set({ plain, modelled, placed, picture, bare });
    const quint64 before = library.assets.revision();
    catchUp.fillVideoDetailsFromStore();
    settle();
    EXPECT_EQ(library.assets.revision() - before, 1u);

    const ExtendedMetadata* e = test::itemOf(library, plain.id()).extendedMetadata();
    EXPECT_EQ(e->make(), QStringLiteral("Apple"));
    EXPECT_EQ(e->model(), QStringLiteral("iPhone 12"));
    // The ISO 6709 text holds signed numbers one after another: +48.8584 is the latitude,
    // +002.2945 the longitude and +035.000 the altitude. value_or(0) turns a missing value into a
    // plain mismatch instead of reading an empty optional.
    EXPECT_DOUBLE_EQ(e->latitude().value_or(0), 48.8584);
    EXPECT_DOUBLE_EQ(e->longitude().value_or(0), 2.2945);
    for (const ImageAsset& untouched : { modelled, placed, picture, bare })
        EXPECT_TRUE(test::itemOf(library, untouched.id()).sharesValueWith(untouched))
            << untouched.path().toStdString();

    catchUp.fillVideoDetailsFromStore();
    settle();
    EXPECT_EQ(library.assets.revision() - before, 1u);
}

TEST_F(CatchUpTest, APictureIsReadAgainForItsCaptureDates)
{
    const QString exiftool = test::findTool(QStringLiteral("exiftool"));
    if (exiftool.isEmpty())
        GTEST_SKIP() << "exiftool is not installed";
    const QString path = jpeg(QStringLiteral("shot.jpg"));
    QProcess tool;
    tool.start(exiftool,
        { QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
            QStringLiteral("-DateTimeOriginal=2021:07:04 10:11:12"),
            QStringLiteral("-OffsetTimeOriginal=+05:30"), path });
    // Asserted rather than expected, since everything below depends on the tags being in the file.
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    ImageLibrary library;
    CatchUp catchUp(library);
    // Stored by an older version: another clock, and no version.
    const ImageAsset old = test::readItem(path, MediaKind::image, [](ExtendedMetadata& e) {
        e.setCaptureClock(QStringLiteral("2021:07:04 04:41:12"));
        e.setCaptureDate(at("2021-07-04T04:41:12Z"));
        e.setTitle(QStringLiteral("kept"));
    });
    // The file exists and could be read, so it is the version in the record that keeps it out of
    // the pass.
    const ImageAsset current = test::readItem(jpeg(QStringLiteral("done.jpg")), MediaKind::image,
        [](ExtendedMetadata& e) { e.setCaptureDatesVersion(1); });
    library.assets.set({ old, current });
    upgrade(library, catchUp);

    const ImageAsset& read = test::itemOf(library, old.id());
    const ExtendedMetadata* e = read.extendedMetadata();
    EXPECT_EQ(e->captureDatesVersion(), 1);
    // The clock is the camera's own wall clock. The capture date holds the same digits written as
    // if they were UTC, 10:11:12Z and not the true instant 04:41:12Z, and the offset is kept apart
    // from both.
    EXPECT_EQ(e->captureClock(), QStringLiteral("2021:07:04 10:11:12"));
    EXPECT_EQ(e->captureDate(), at("2021-07-04T10:11:12Z"));
    EXPECT_EQ(e->captureOffset(), QStringLiteral("+05:30"));
    EXPECT_EQ(e->captureSource(), CaptureDates::kExifOriginal);
    EXPECT_FALSE(e->captureClockIsUTC());
    // The pass replaces the capture-date facts and leaves other facts of the record alone.
    EXPECT_EQ(e->title(), QStringLiteral("kept"));
    EXPECT_NE(read.metadataStamp(), old.metadataStamp());
    EXPECT_TRUE(test::itemOf(library, current.id()).sharesValueWith(current));

    // Every item is up to date now: no second run starts.
    const quint64 before = library.assets.revision();
    catchUp.upgradeCaptureDates();
    QCoreApplication::processEvents();
    EXPECT_EQ(library.assets.revision(), before);
}

// Covers two ways of being unreachable: a file that isn't there and a file on a drive known to be
// away. In both cases nothing is published and no version is written, so the items stay due for a
// later run.
TEST_F(CatchUpTest, AFileThatCannotBeReachedKeepsItsStoredDatesForALaterOpening)
{
    const QString onDrive = jpeg(QStringLiteral("away.jpg"));
    ImageLibrary library;
    CatchUp catchUp(library);
    // The picture does exist on disk; the seam alone makes it count as unreachable, so taking the
    // seam away later is enough to bring it back.
    catchUp.seams.driveKnownUnreachable = [onDrive](const QString& path) { return path == onDrive; };
    auto stored = [](ExtendedMetadata& e) {
        e.setCaptureClock(QStringLiteral("2020:01:02 03:04:05"));
        e.setCaptureDate(at("2020-01-02T03:04:05Z"));
        e.setCaptureOffset(QStringLiteral("-07:00"));
        e.setCaptureSource(CaptureDates::kExifOriginal);
        e.setRawDates(texts(
            { { "EXIF:DateTimeOriginal", "2020:01:02 03:04:05" }, { "EXIF:OffsetTimeOriginal", "-07:00" } }));
    };
    const ImageAsset gone = test::readItem(m_folder.file("gone.jpg"), MediaKind::image, stored);
    const ImageAsset goneMovie = test::readItem(m_folder.file("gone.mov"), MediaKind::video, stored);
    const ImageAsset away = test::readItem(onDrive, MediaKind::image, stored);
    library.assets.set({ gone, goneMovie, away });
    upgrade(library, catchUp, false);
    for (const ImageAsset& kept : { gone, goneMovie, away }) {
        const ImageAsset& now = test::itemOf(library, kept.id());
        EXPECT_TRUE(now.sharesValueWith(kept)) << kept.path().toStdString();
        // The missing version is what makes the next run choose the item again. Setting it here
        // would freeze the old dates for good.
        EXPECT_FALSE(now.extendedMetadata()->captureDatesVersion());
        EXPECT_EQ(now.extendedMetadata()->captureOffset(), QStringLiteral("-07:00"));
        EXPECT_EQ(now.extendedMetadata()->rawDates(), kept.extendedMetadata()->rawDates());
    }

    // Back again: the next opening reads it.
    catchUp.seams.driveKnownUnreachable = {};
    // Only `away` changes this time. The two missing files are still missing and are passed over
    // again.
    upgrade(library, catchUp);
    const ExtendedMetadata* e = test::itemOf(library, away.id()).extendedMetadata();
    EXPECT_EQ(e->captureDatesVersion(), 1);
    // A picture that was read and has no date loses the stored 2020 clock and its offset. That
    // differs from a file that couldn't be reached, whose stored dates stay.
    EXPECT_FALSE(e->captureClock()); // the picture itself records no date
    EXPECT_FALSE(e->captureOffset());
}

// Watches which paths the pass asks about. Once a file shows that its folder is gone, the other
// files of that folder must be skipped, while a file missing from an existing folder must not hold
// back its neighbours.
TEST_F(CatchUpTest, TheFilesOfAFolderThatIsGoneAreNotLookedAtOneByOne)
{
    ImageLibrary library;
    CatchUp catchUp(library);
    std::mutex lock;
    QStringList asked;
    // Called on worker threads, hence the lock. It answers false for every path, so the pass has
    // to find out from the disk itself what is missing. A path asked about twice is noted once.
    catchUp.seams.driveKnownUnreachable = [&](const QString& path) {
        const std::lock_guard guard(lock);
        if (!asked.contains(path))
            asked << path;
        return false;
    };
    auto stored = [](ExtendedMetadata& e) {
        e.setCaptureClock(QStringLiteral("2020:01:02 03:04:05"));
        e.setCaptureDate(at("2020-01-02T03:04:05Z"));
    };
    // Three files of a folder that is gone, between them one file beside a
    // file that is missing in a folder that is there.
    const QString goneFolder = m_folder.file(QStringLiteral("gone"));
    ImageLibrary::Items items;
    for (const char* name : { "a.jpg", "b.mov", "c.jpg" })
        items << test::readItem(goneFolder + QLatin1Char('/') + QLatin1String(name),
            QLatin1String(name).endsWith(QLatin1String(".mov")) ? MediaKind::video : MediaKind::image,
            stored);
    const ImageAsset missing
        = test::readItem(m_folder.file(QStringLiteral("missing.jpg")), MediaKind::image, stored);
    const ImageAsset there = test::readItem(jpeg(QStringLiteral("there.jpg")), MediaKind::image, stored);
    // After both insertions the order is a.jpg, missing.jpg, b.mov, there.jpg, c.jpg. The files of
    // the gone folder aren't next to each other, so the pass has to remember that folder across
    // other files.
    items.insert(1, missing);
    items.insert(3, there);
    library.assets.set(items);
    upgrade(library, catchUp);

    // Read without the lock, as upgrade() has waited for all tasks by now. The slash at the end
    // keeps paths that merely begin with the folder's name out of the match.
    const QStringList inGone = asked.filter(goneFolder + QLatin1Char('/'));
    EXPECT_EQ(inGone, QStringList { items.at(0).path() }) << asked.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(asked.contains(missing.path()));
    // The missing file's folder is there: the file after it is still read.
    EXPECT_EQ(test::itemOf(library, there.id()).extendedMetadata()->captureDatesVersion(), 1);
    // Apart from `there`, no item was read, so each must still share its old value, the skipped
    // files of the gone folder included.
    for (const ImageAsset& kept : items) {
        if (kept.id() == there.id())
            continue;
        EXPECT_TRUE(test::itemOf(library, kept.id()).sharesValueWith(kept)) << kept.path().toStdString();
    }
}

// These files exist, but no reader gets a date from them. The stored date is then turned into a
// wall clock of the system's zone, so the test fixes that zone to one whose offset is easy to
// recognise.
TEST_F(CatchUpTest, FilesNoReaderGivesDatesForAreConvertedFromTheCatalog)
{
    // Declared first so that it runs last, once the old zone is back.
    struct ZoneReset {
        ~ZoneReset() { ::tzset(); }
    } reset;
    // Destructors run in reverse order, so this restores TZ before `reset` calls tzset(), and the
    // C library then takes up the old zone again.
    const test::ScopedEnv zone("TZ", "Asia/Kolkata");
    ::tzset();
    // Every expected clock below relies on Qt having taken up the new zone, so the test stops here
    // if it hasn't.
    ASSERT_EQ(QTimeZone::systemTimeZone().id(), QByteArray("Asia/Kolkata"));
    m_folder.write(QStringLiteral("doc.pdf"), "%PDF-1.4\n");
    m_folder.write(QStringLiteral("undated.pdf"), "%PDF-1.4\n");
    m_folder.write(QStringLiteral("clip.mov"), "not a movie");
    m_folder.write(QStringLiteral("noise.jpg"), "not a picture");
    // The offset and the raw date disagree with the system's zone on purpose. The conversion must
    // go by the stored instant alone and drop both.
    auto storedDate = [](ExtendedMetadata& e) {
        e.setCaptureDate(at("2022-03-04T05:06:07Z"));
        e.setCaptureOffset(QStringLiteral("+01:00"));
        e.setRawDates(texts({ { "PDF:CreationDate", "D:20220304060607+01'00'" } }));
    };
    ImageLibrary library;
    CatchUp catchUp(library);
    const ImageAsset pdf = test::readItem(m_folder.file("doc.pdf"), MediaKind::image, storedDate);
    const ImageAsset movie = test::readItem(m_folder.file("clip.mov"), MediaKind::video, storedDate);
    const ImageAsset noise = test::readItem(m_folder.file("noise.jpg"), MediaKind::image, storedDate);
    // Has no stored date to convert. Its old source must be cleared and its version still set, so
    // that it isn't taken up again.
    const ImageAsset undated = test::readItem(m_folder.file("undated.pdf"), MediaKind::image,
        [](ExtendedMetadata& e) { e.setCaptureSource(QStringLiteral("old")); });
    library.assets.set({ pdf, movie, noise, undated });
    upgrade(library, catchUp);

    for (const ImageAsset& converted : { pdf, movie, noise }) {
        SCOPED_TRACE(converted.path().toStdString());
        const ExtendedMetadata* e = test::itemOf(library, converted.id()).extendedMetadata();
        // The stored instant 05:06:07Z plus the 5:30 of Asia/Kolkata is 10:36:07. As with a date
        // read from a file, the capture date then carries the clock's digits as if they were UTC.
        EXPECT_EQ(e->captureClock(), QStringLiteral("2022:03:04 10:36:07"));
        EXPECT_EQ(e->captureDate(), at("2022-03-04T10:36:07Z"));
        EXPECT_EQ(e->captureSource(),
            QStringLiteral("converted from the catalog in Asia/Kolkata (file not reachable)"));
        EXPECT_FALSE(e->captureOffset());
        EXPECT_FALSE(e->rawDates());
        EXPECT_EQ(e->captureDatesVersion(), 1);
    }
    const ExtendedMetadata* e = test::itemOf(library, undated.id()).extendedMetadata();
    EXPECT_FALSE(e->captureClock());
    EXPECT_FALSE(e->captureDate());
    EXPECT_FALSE(e->captureSource());
    EXPECT_EQ(e->captureDatesVersion(), 1);
}

// One item is removed and one is edited while the pass is on its way. Results must be merged into
// the records present on arrival, neither bringing a removed item back nor overwriting the newer
// title.
TEST_F(CatchUpTest, ResultsGoToTheItemsOfTheMomentTheyArrive)
{
    m_folder.write(QStringLiteral("removed.pdf"), "%PDF-1.4\n");
    m_folder.write(QStringLiteral("replaced.pdf"), "%PDF-1.4\n");
    auto storedDate = [](ExtendedMetadata& e) { e.setCaptureDate(at("2022-03-04T05:06:07Z")); };
    ImageLibrary library;
    CatchUp catchUp(library);
    const ImageAsset removed = test::readItem(m_folder.file("removed.pdf"), MediaKind::image, storedDate);
    const ImageAsset replaced = test::readItem(m_folder.file("replaced.pdf"), MediaKind::image, storedDate);
    library.assets.set({ removed, replaced });
    catchUp.upgradeCaptureDates();
    // Results come back through the event loop, so this change is in place first.
    ImageAsset newer = replaced;
    // The copy keeps the id of `replaced`, which is how the result still finds it.
    newer.updateMetadata([](std::optional<AssetMetadata>& m) {
        m->extendedMetadata.edit().setTitle(QStringLiteral("read meanwhile"));
    });
    library.assets.set({ newer });
    // Noted after the test's own change, so the next step of the revision is the arrival of the
    // results.
    const quint64 before = library.assets.revision();
    ASSERT_TRUE(test::waitUntil([&] { return library.assets.revision() != before; }));

    ASSERT_EQ(library.assets.get().size(), 1);
    const ExtendedMetadata* e = library.assets.get()[0].extendedMetadata();
    EXPECT_EQ(e->title(), QStringLiteral("read meanwhile"));
    EXPECT_EQ(e->captureDatesVersion(), 1);
    EXPECT_TRUE(e->captureClock());
}

// Builds the record of a drone picture with a position. The make is in lower case although the
// files are tagged in capitals, so choosing these items can't depend on the case of the make.
// `more` runs last and can take any of these facts away again.
auto drone(const std::function<void(ExtendedMetadata&)>& more = {})
{
    return [more](ExtendedMetadata& e) {
        e.setMake(QStringLiteral("dji"));
        e.setModel(QStringLiteral("FC3170"));
        e.setLatitude(46.5);
        e.setLongitude(7.5);
        if (more)
            more(e);
    };
}

TEST_F(CatchUpTest, DronePicturesOfTheOlderRuleGetTheirGPSVerdictReadAgain)
{
    const QString voidFix = jpeg(QStringLiteral("void.jpg"));
    // The # makes exiftool write the value as it stands instead of translating it from its
    // readable form, so the status becomes the plain letter V, which EXIF uses for a void fix.
    if (!tag(voidFix,
            { QStringLiteral("-Make=DJI"), QStringLiteral("-GPSLatitude=46.5"),
                QStringLiteral("-GPSLatitudeRef=N"), QStringLiteral("-GPSLongitude=7.5"),
                QStringLiteral("-GPSLongitudeRef=E"), QStringLiteral("-GPSStatus#=V") }))
        GTEST_SKIP() << "exiftool is not installed";
    // Has a position but no GPS status, so a fresh read finds nothing to back an invalid verdict.
    const QString noStatus = jpeg(QStringLiteral("nostatus.jpg"));
    ASSERT_TRUE(tag(noStatus, { QStringLiteral("-Make=DJI"), QStringLiteral("-GPSLatitude=46.5") }));

    // Both edits store the opposite of what the file says, so an item that is read again is sure
    // to change.
    auto staleValid = drone([](ExtendedMetadata& e) { e.setGpsFixInvalid(false); });
    auto staleInvalid = drone([](ExtendedMetadata& e) {
        e.setGpsFixInvalid(true);
        e.setGpsFixFlagSource(QStringLiteral("old rule"));
    });
    ImageLibrary library;
    CatchUp catchUp(library);
    // Several items share the path of voidFix. They are told apart by id, so each is chosen or
    // passed over on its own record.
    const ImageAsset flagged = test::readItem(voidFix, MediaKind::image, staleValid);
    const ImageAsset cleared = test::readItem(noStatus, MediaKind::image, staleInvalid);
    // Each of these would change if it were read: the file says the fix is void.
    const ImageAsset otherMake = test::readItem(voidFix, MediaKind::image, [&](ExtendedMetadata& e) {
        staleValid(e);
        e.setMake(QStringLiteral("Canon"));
    });
    const ImageAsset noMake = test::readItem(voidFix, MediaKind::image, [&](ExtendedMetadata& e) {
        staleValid(e);
        e.setMake(std::nullopt);
    });
    const ImageAsset movie = test::readItem(voidFix, MediaKind::video, staleValid);
    const ImageAsset noLatitude = test::readItem(voidFix, MediaKind::image, [&](ExtendedMetadata& e) {
        staleValid(e);
        e.setLatitude(std::nullopt);
    });
    // Differs from `flagged` only in the rule number, which marks the verdict as already made by
    // the current rule.
    const ImageAsset current = test::readItem(voidFix, MediaKind::image, [&](ExtendedMetadata& e) {
        staleValid(e);
        e.setGpsVerdictRule(2);
    });
    const QList<ImageAsset> untouched { otherMake, noMake, movie, noLatitude, current };
    library.assets.set(QList<ImageAsset> { flagged, cleared } + untouched);
    const quint64 before = library.assets.revision();
    catchUp.rereadOldDJIGPSStatus();
    // Waits for the first publication and then settles, so that a second one would show up in the
    // exact count that follows.
    ASSERT_TRUE(test::waitUntil([&] { return library.assets.revision() != before; }));
    settle();
    EXPECT_EQ(library.assets.revision() - before, 1u);

    const ImageAsset& read = test::itemOf(library, flagged.id());
    EXPECT_EQ(read.extendedMetadata()->gpsFixInvalid(), true);
    EXPECT_EQ(read.extendedMetadata()->gpsFixFlagSource(), QStringLiteral("GPSStatus V"));
    EXPECT_EQ(read.extendedMetadata()->gpsVerdictRule(), 2);
    EXPECT_NE(read.metadataStamp(), flagged.metadataStamp());
    const ExtendedMetadata* e = test::itemOf(library, cleared.id()).extendedMetadata();
    // The verdict and its old source go together. The rule number is written even when no verdict
    // is left, so the file isn't read once more at the next run.
    EXPECT_FALSE(e->gpsFixInvalid());
    EXPECT_FALSE(e->gpsFixFlagSource());
    EXPECT_EQ(e->gpsVerdictRule(), 2);
    for (const ImageAsset& kept : untouched)
        EXPECT_TRUE(test::itemOf(library, kept.id()).sharesValueWith(kept));
}

// Without a read there is no new verdict, so the rule number must not move on: it is what keeps
// the item due.
TEST_F(CatchUpTest, ADronePictureThatCannotBeReadKeepsTheOlderRule)
{
    const QString away = jpeg(QStringLiteral("away.jpg"));
    ImageLibrary library;
    CatchUp catchUp(library);
    catchUp.seams.driveKnownUnreachable = [away](const QString& path) { return path == away; };
    auto stale = drone([](ExtendedMetadata& e) { e.setGpsFixInvalid(true); });
    const ImageAsset gone = test::readItem(m_folder.file("gone.jpg"), MediaKind::image, stale);
    const ImageAsset onDrive = test::readItem(away, MediaKind::image, stale);
    library.assets.set({ gone, onDrive });
    const quint64 before = library.assets.revision();
    catchUp.rereadOldDJIGPSStatus();
    settle();
    EXPECT_EQ(library.assets.revision(), before);
    for (const ImageAsset& kept : { gone, onDrive })
        EXPECT_TRUE(test::itemOf(library, kept.id()).sharesValueWith(kept)) << kept.path().toStdString();

    // Reachable again: the next opening reads it.
    catchUp.seams.driveKnownUnreachable = {};
    catchUp.rereadOldDJIGPSStatus();
    ASSERT_TRUE(test::waitUntil([&] { return library.assets.revision() != before; }));
    const ExtendedMetadata* e = test::itemOf(library, onDrive.id()).extendedMetadata();
    EXPECT_EQ(e->gpsVerdictRule(), 2);
    // The picture has no GPS tags at all, so the read clears the stored invalid mark.
    EXPECT_FALSE(e->gpsFixInvalid());
    EXPECT_FALSE(test::itemOf(library, gone.id()).extendedMetadata()->gpsVerdictRule());
}

// Each item stands for one reason to look a position up or to pass it over. The filled ones are
// the photo without a zone, the one with a zone from another map, and the one at sea.
TEST_F(CatchUpTest, TrustedPositionsGetTheZoneOfTheMapInUse)
{
    useParisMap(QStringLiteral("map-1"));
    ImageLibrary library;
    CatchUp catchUp(library);
    const ImageAsset paris
        = test::readItem(m_folder.file("paris.jpg"), MediaKind::image, placedAt(48.8566, 2.3522));
    const ImageAsset oldMap = test::readItem(
        m_folder.file("old.jpg"), MediaKind::image, placedAt(48.8566, 2.3522, [](ExtendedMetadata& e) {
            e.setLocationZone(QStringLiteral("Europe/Berlin"));
            e.setLocationZoneMap(QStringLiteral("map-0"));
        }));
    const ImageAsset sea = test::readItem(m_folder.file("sea.jpg"), MediaKind::image, placedAt(40.0, -30.0));
    // Berlin is wrong for this position on purpose: since the map's version already matches, the
    // zone must stay, and a needless lookup would show as a change to Paris.
    const ImageAsset done = test::readItem(
        m_folder.file("done.jpg"), MediaKind::image, placedAt(48.8566, 2.3522, [](ExtendedMetadata& e) {
            e.setLocationZone(QStringLiteral("Europe/Berlin"));
            e.setLocationZoneMap(QStringLiteral("map-1"));
        }));
    const ImageAsset untrusted = test::readItem(m_folder.file("untrusted.jpg"), MediaKind::image,
        placedAt(
            48.8566, 2.3522, [](ExtendedMetadata& e) { e.setGpsTrustChoice(QStringLiteral("dontTrust")); }));
    // Latitude 0 and longitude 0 together don't count as a position here, so the item isn't even
    // marked with the map's version.
    const ImageAsset nullIsland = test::readItem(m_folder.file("zero.jpg"), MediaKind::image, placedAt(0, 0));
    const ImageAsset unplaced = test::readItem(m_folder.file("none.jpg"), MediaKind::image);
    library.assets.set({ paris, oldMap, sea, done, untrusted, nullIsland, unplaced });
    const quint64 before = library.assets.revision();
    catchUp.fillLocationZones();
    ASSERT_TRUE(test::waitUntil([&] { return library.assets.revision() != before; }));
    settle();
    EXPECT_EQ(library.assets.revision() - before, 1u);

    for (const ImageAsset& filled : { paris, oldMap }) {
        const ImageAsset& now = test::itemOf(library, filled.id());
        EXPECT_EQ(now.extendedMetadata()->locationZone(), QStringLiteral("Europe/Paris"));
        EXPECT_EQ(now.extendedMetadata()->locationZoneMap(), QStringLiteral("map-1"));
        EXPECT_NE(now.metadataStamp(), filled.metadataStamp());
    }
    // No zone there: the empty text, so the position is not looked up again for this map.
    const ExtendedMetadata* e = test::itemOf(library, sea.id()).extendedMetadata();
    EXPECT_EQ(e->locationZone(), QString());
    EXPECT_EQ(e->locationZoneMap(), QStringLiteral("map-1"));
    for (const ImageAsset& kept : { done, untrusted, nullIsland, unplaced })
        EXPECT_TRUE(test::itemOf(library, kept.id()).sharesValueWith(kept)) << kept.path().toStdString();

    // Everything counting has a zone for this map: no second run.
    catchUp.fillLocationZones();
    // The item at sea was marked with map-1 as well, so it isn't looked up again although no zone
    // was found for it.
    settle();
    EXPECT_EQ(library.assets.revision() - before, 1u);
}

TEST_F(CatchUpTest, ManyResultsAreHandedOverInSlicesEachItsOwnAssignment)
{
    useParisMap(QStringLiteral("map-1"));
    ImageLibrary library;
    CatchUp catchUp(library);
    // More than two slices' worth.
    constexpr int count = 5000;
    // With 2048 results to a turn, 5000 items make slices of 2048, 2048 and 904, hence the three
    // assignments expected below.
    const ImageLibrary::Items items = inParis(count);
    library.assets.set(items);
    const quint64 before = library.assets.revision();
    catchUp.fillLocationZones();
    ASSERT_TRUE(test::waitUntil([&] { return library.assets.revision() - before >= 3; }));
    settle();
    // One assignment a slice, and no result lost between slices.
    EXPECT_EQ(library.assets.revision() - before, 3u);
    for (const ImageAsset& item : items) {
        const ExtendedMetadata* e = test::itemOf(library, item.id()).extendedMetadata();
        // Asserted, so that a failure stops at the first item instead of being reported for
        // thousands.
        ASSERT_EQ(e->locationZone(), QStringLiteral("Europe/Paris")) << item.path().toStdString();
    }
}

TEST_F(CatchUpTest, APassTellsOnceThatItHandedOverItsLastSlice)
{
    // What the replaced items held may go back to the system then, not before.
    useParisMap(QStringLiteral("map-1"));
    ImageLibrary library;
    CatchUp catchUp(library);
    constexpr int count = 5000;
    library.assets.set(inParis(count));
    const quint64 before = library.assets.revision();
    QList<quint64> toldAfter;
    // Notes how many assignments had been made at the moment of the call. A call before the last
    // slice would record less than 3, and a call for each slice would add further entries.
    catchUp.handedOver = [&] { toldAfter << library.assets.revision() - before; };
    catchUp.fillLocationZones();
    ASSERT_TRUE(test::waitUntil([&] { return !toldAfter.isEmpty(); }));
    settle();
    EXPECT_EQ(toldAfter, QList<quint64> { 3 }) << "once, after the third slice";

    // A pass with nothing to hand over tells nothing.
    catchUp.fillLocationZones();
    settle();
    // All items have the zone of map-1 by now, so the second run has no result and the list must
    // not grow.
    EXPECT_EQ(toldAfter, QList<quint64> { 3 });
}

// Each result goes to the place its job was chosen at while its item is still
// there: a slice of a million items looks none up in the index. Items that
// moved meanwhile are found through it and miss nothing.
TEST_F(CatchUpTest, ResultsGoToTheirJobsPlacesAndOnlyMovedItemsAreLookedUp)
{
    useParisMap(QStringLiteral("map-1"));
    ImageLibrary library;
    CatchUp catchUp(library);
    constexpr int count = 5000;
    const ImageLibrary::Items items = inParis(count);
    library.assets.set(items);
    // Walks the list itself instead of asking for items by id, and also fails an item whose zone
    // came from another map.
    const auto zonesOfMap = [&](const QString& version) {
        for (const ImageAsset& item : library.assets.get())
            if (item.extendedMetadata()->locationZoneMap() != version
                || item.extendedMetadata()->locationZone() != QStringLiteral("Europe/Paris"))
                return false;
        return true;
    };

    qsizetype lookups = library.positionLookups();
    quint64 before = library.assets.revision();
    catchUp.fillLocationZones();
    ASSERT_TRUE(test::waitUntil([&] { return library.assets.revision() - before >= 3; }));
    settle();
    EXPECT_TRUE(zonesOfMap(QStringLiteral("map-1")));
    // No item moved, so each result found its item at the place noted when the job was chosen,
    // without a single lookup.
    EXPECT_EQ(library.positionLookups(), lookups);

    // The first item goes before the results come: every other one stands a place earlier.
    useParisMap(QStringLiteral("map-2"));
    // The new version makes all items due again. Waiting for the pool without handling events
    // leaves the results posted but not yet taken, so the change of the list is sure to come
    // before them.
    catchUp.fillLocationZones();
    vt::WorkPool::shared()->waitForDone();
    library.assets.set(library.assets->mid(1));
    // Both baselines are taken after the list was replaced, which raised the revision by itself.
    lookups = library.positionLookups();
    before = library.assets.revision();
    ASSERT_TRUE(test::waitUntil([&] { return library.assets.revision() - before >= 3; }));
    settle();
    EXPECT_EQ(library.assets->size(), count - 1);
    EXPECT_TRUE(zonesOfMap(QStringLiteral("map-2")));
    // At place i now stands the item that was at i + 1, so all 5000 results need a lookup. That
    // includes the result of the removed item, which is looked up and not found, hence count and
    // not count - 1.
    EXPECT_EQ(library.positionLookups() - lookups, count);
}

TEST_F(CatchUpTest, PlacesTheMomentsLookedUpAreNotAskedOfTheMapAgain)
{
    useParisMap(QStringLiteral("map-1"));
    ImageLibrary library;
    CatchUp catchUp(library);
    const ImageAsset paris
        = test::readItem(m_folder.file("paris.jpg"), MediaKind::image, placedAt(48.8566, 2.3522));
    const ImageAsset near
        = test::readItem(m_folder.file("near.jpg"), MediaKind::image, placedAt(48.8570, 2.3530));
    library.assets.set({ paris, near });
    TimeZoneData& data = TimeZoneData::shared();
    // Holds the map itself, so the same counter is read before and after the pass.
    const std::shared_ptr<const TimeZoneMap> map = data.inUse().map;
    ASSERT_TRUE(map);
    // As every item's capture moment does at opening, for one of the two places.
    EXPECT_EQ(data.zone(48.8566, 2.3522), QStringLiteral("Europe/Paris"));
    // Noted after the first lookup, so only what the pass adds is counted.
    const std::uint64_t asked = map->zonesAsked();

    const quint64 before = library.assets.revision();
    catchUp.fillLocationZones();
    ASSERT_TRUE(test::waitUntil([&] { return library.assets.revision() != before; }));
    settle();
    // The answer for `paris` was kept from the call above. `near` has other coordinates and is the
    // one place the map is asked about.
    EXPECT_EQ(map->zonesAsked() - asked, 1u) << "only the place not looked up yet";
    for (const ImageAsset& item : { paris, near })
        EXPECT_EQ(test::itemOf(library, item.id()).extendedMetadata()->locationZone(),
            QStringLiteral("Europe/Paris"));
}

// The zones a large catalog gets once, at its first opening here, are the
// ones its capture moments looked up already: the find's entries, the moments'
// sort keys and the GPS census marks of the filled records stay as they were.
TEST_F(CatchUpTest, AZoneFillRebuildsNothingWorkedOutFromTheRecords)
{
    useParisMap(QStringLiteral("map-1"));
    ImageLibrary library;
    CatchUp catchUp(library);
    constexpr int count = 3000;
    ImageLibrary::Items items = inParis(count);
    for (int i = 0; i < count; ++i)
        items[i].updateMetadata([&](std::optional<AssetMetadata>& metadata) {
            ExtendedMetadata& e = metadata->extendedMetadata.edit();
            e.setMake(QStringLiteral("Canon"));
            // Gives the days 01 to 09 in turn: i = 8 gives 2021:07:09 and i = 9 starts again at
            // 2021:07:01.
            e.setCaptureClock(QStringLiteral("2021:07:0%1 12:00:00").arg(1 + i % 9));
        });
    library.assets.set(items);
    const LibraryServices services = CaptureMoments::libraryServices();
    FindIndex index(services);
    GPSCensusMarks marks;
    index.update(items, EditSnapshot::noEdits());
    marks.of(items);
    const std::vector<SortKeys::MomentKey> keys = SortKeys::momentKeys(items, services);
    // Compared as differences, since momentKeysMade() counts for the whole program and other tests
    // may have raised it.
    const std::uint64_t entries = index.entriesMade();
    const std::uint64_t marked = marks.made();
    const std::uint64_t keyed = SortKeys::momentKeysMade();

    const quint64 before = library.assets.revision();
    catchUp.fillLocationZones();
    // 3000 items make two slices, of 2048 and 952.
    ASSERT_TRUE(test::waitUntil([&] { return library.assets.revision() - before >= 2; }));
    settle();
    const ImageLibrary::Items filled = library.assets.get();
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(filled[i].extendedMetadata()->locationZone(), QStringLiteral("Europe/Paris"));
        // The stamp does change with the fill, so the caches checked below can't treat every new
        // stamp as a reason to start over.
        EXPECT_NE(filled[i].metadataStamp(), items[i].metadataStamp());
    }
    index.update(filled, EditSnapshot::noEdits());
    marks.of(filled);
    const std::vector<SortKeys::MomentKey> keysNow = SortKeys::momentKeys(filled, services);
    EXPECT_EQ(index.entriesMade() - entries, 0u);
    EXPECT_EQ(marks.made() - marked, 0u);
    EXPECT_EQ(SortKeys::momentKeysMade() - keyed, 0u);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(keysNow[std::size_t(i)].key, keys[std::size_t(i)].key);

    // Any other change of a record is worked out again, for that record alone.
    ImageLibrary::Items changed = filled;
    // The clock goes into the search entry and the moment, so this record has to be worked out
    // again. The counts below are still taken from the first baselines: nothing for the fill and
    // one for this change.
    changed[7].updateMetadata([](std::optional<AssetMetadata>& metadata) {
        metadata->extendedMetadata.edit().setCaptureClock(QStringLiteral("2022:01:01 08:00:00"));
    });
    index.update(changed, EditSnapshot::noEdits());
    marks.of(changed);
    SortKeys::momentKeys(changed, services);
    EXPECT_EQ(index.entriesMade() - entries, 1u);
    EXPECT_EQ(marks.made() - marked, 1u);
    EXPECT_EQ(SortKeys::momentKeysMade() - keyed, 1u);
}

// A turn hands over at least 2048 results. Above 2048 * 128 items the slices grow instead of their
// number, so a large catalog isn't published ever more often.
TEST(CatchUpSlices, SlicesStaySmallInASmallCatalogAndFewInALargeOne)
{
    struct Case {
        qsizetype items;
        qsizetype perTurn;
    };
    const Case cases[] = {
        { 0, 2048 },
        { 5000, 2048 },
        { 2048 * 128, 2048 },
        { 2048 * 128 + 1, 2049 },
        { 1000000, 7813 },
        { 10000000, 78125 },
    };
    for (const Case& c : cases) {
        // Rounding up is what keeps the bound: 1000000 / 128 is 7812.5, and slices of 7812 would
        // need a 129th turn, while 7813 gets by with 128. One item over 2048 * 128 already raises
        // the slice to 2049.
        const qsizetype perTurn = CatchUp::resultsPerTurn(c.items);
        EXPECT_EQ(perTurn, c.perTurn) << c.items;
        // A result for every item never takes more turns than the bound.
        EXPECT_LE((c.items + perTurn - 1) / perTurn, CatchUp::kMostTurns) << c.items;
    }
}

// Replacing the map between the start of a pass and the arrival of its results makes those results
// out of date, even though both maps would give the same zone.
TEST_F(CatchUpTest, ZonesLookedUpInAMapThatWasReplacedMeanwhileAreDropped)
{
    useParisMap(QStringLiteral("map-1"));
    ImageLibrary library;
    CatchUp catchUp(library);
    const ImageAsset paris
        = test::readItem(m_folder.file("paris.jpg"), MediaKind::image, placedAt(48.8566, 2.3522));
    library.assets.set({ paris });
    const quint64 before = library.assets.revision();
    catchUp.fillLocationZones();
    // The results come back through the event loop, so the new map is in use first.
    useParisMap(QStringLiteral("map-2"));
    settle();
    // Nothing may be published at all: storing the zone under map-1 would change the record for a
    // map no longer in use.
    EXPECT_EQ(library.assets.revision(), before);
    EXPECT_TRUE(test::itemOf(library, paris.id()).sharesValueWith(paris));

    // The dropped item was left unmarked, so an ordinary new run picks it up and stores the
    // version of the map now in use.
    catchUp.fillLocationZones();
    ASSERT_TRUE(test::waitUntil([&] { return library.assets.revision() != before; }));
    const ExtendedMetadata* e = test::itemOf(library, paris.id()).extendedMetadata();
    EXPECT_EQ(e->locationZone(), QStringLiteral("Europe/Paris"));
    EXPECT_EQ(e->locationZoneMap(), QStringLiteral("map-2"));
}

} // namespace
} // namespace vt
