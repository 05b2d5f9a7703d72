/*
 * Checks the background passes that read audio tags and video makes, mostly with readers that just
 * record the paths they are given. A pass looks for items that qualify, reads their files in
 * chunks and stores the results in batches; a running flag is up from start to end, and an again
 * flag remembers starts made meanwhile. The tests wait for the running flags to fall, then look at
 * the recorded reads, the items and how often the library's list was replaced. The last test runs
 * the whole details pass over real files.
 */
#include "details/AudioVideoPasses.h"
#include "details/DetailsPass.h"
#include "library/ImageLibrary.h"

#include "library/LibraryFixtures.h"
#include "support/DetailFixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace vt {
namespace {

// The readers may run on other threads while the test looks on, so the path lists are written
// under the lock and handed out as copies.
class AudioVideoPassesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedClock = ImageLibrary::Clock {};
        // Every file gets the same tags, so a test can tell by the title alone that a result was
        // stored. Tests that need another reader replace it before they make their passes.
        seams.readAudio = [this](const QString& path) {
            std::lock_guard lock(m_lock);
            audioReads << path;
            AudioInfo::Tags tags;
            tags.title = QStringLiteral("Song");
            tags.artist = QStringLiteral("Singer");
            tags.duration = 2.5;
            tags.playable = true;
            return tags;
        };
        seams.askVideoMake = [this](const QString& path) -> std::optional<QString> {
            std::lock_guard lock(m_lock);
            videoAsks << path;
            // Four columns with tabs between them: make, model, then a second make and model to
            // fall back on. A dash means no value.
            return QStringLiteral("AskedCo\tAsked-1\t-\t-");
        };
    }

    // Writes the file only when it is not there yet, so a name can be asked for again. The single
    // byte is no real audio or video; what a test reads comes from the replaced functions.
    QString file(const QString& name)
    {
        const QString path = m_folder.file(name);
        if (!QFileInfo::exists(path))
            m_folder.write(name, "x");
        return path;
    }
    // Pictures the passes never read, whose files are not there.
    static ImageLibrary::Items pictureItems(qsizetype count)
    {
        ImageLibrary::Items items;
        items.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            items << test::readItem(QStringLiteral("/nowhere/p%1.jpg").arg(i), MediaKind::image);
        return items;
    }
    QStringList audioRead()
    {
        std::lock_guard lock(m_lock);
        return audioReads;
    }
    QStringList asked()
    {
        std::lock_guard lock(m_lock);
        return videoAsks;
    }

    // What the passes of each test's library read through.
    DetailsSeams seams;
    QStringList audioReads;
    QStringList videoAsks;
    test::TempFolder m_folder;

private:
    // Guards audioReads and videoAsks.
    std::mutex m_lock;
    ImageLibrary::Clock m_savedClock;
};

TEST_F(AudioVideoPassesTest, NoAudioOrVideoToReadStartsNothing)
{
    ImageLibrary library;
    AudioVideoPasses passes(library, seams);
    // Each item has its own reason to be passed over: the audio is marked as read, the video
    // already has a model, and the picture is neither audio nor video.
    library.assets.set(
        { test::readItem(file("a.mp3"), MediaKind::audio, [](ExtendedMetadata& e) { e.setAudioInfoRead(1); }),
            test::readItem(file("b.mov"), MediaKind::video,
                [](ExtendedMetadata& e) { e.setModel(QStringLiteral("M")); }),
            test::readItem(file("c.jpg"), MediaKind::image) });
    passes.readPendingAudioInfo();
    passes.readVideoMakes();
    // Checked without waiting: with nothing to read, the flags must not be up even right after the
    // calls.
    EXPECT_FALSE(passes.audioInfoRunning);
    EXPECT_FALSE(passes.videoMakesRunning);
    EXPECT_FALSE(passes.audioInfoAgain);
    EXPECT_FALSE(passes.videoMakesAgain);
}

TEST_F(AudioVideoPassesTest, StartsDuringARunFoldIntoOneMoreRun)
{
    ImageLibrary library;
    AudioVideoPasses passes(library, seams);
    const ImageAsset song = test::readItem(file("song.mp3"), MediaKind::audio);
    // Its file is not there: every run takes it and skips it at read time.
    const ImageAsset absent = test::readItem(m_folder.file(QStringLiteral("absent.mp3")), MediaKind::audio);
    library.assets.set({ song, absent });
    // Taken after the list is set, so the difference counts only what the passes store.
    const quint64 before = library.assets.revision();
    // The first call starts a run, the second asks for one more and the third changes nothing, so
    // three starts make two runs and not three.
    passes.readPendingAudioInfo();
    passes.readPendingAudioInfo();
    passes.readPendingAudioInfo();
    EXPECT_TRUE(passes.audioInfoRunning);
    EXPECT_TRUE(passes.audioInfoAgain);
    ASSERT_TRUE(test::waitUntil([&] { return !passes.audioInfoRunning; }));
    // One publication per run: the first and exactly one more.
    EXPECT_EQ(library.assets.revision() - before, 2u);
    EXPECT_FALSE(passes.audioInfoAgain);
    // The second run does not read the song again, since the first marked it. The absent file
    // never reaches the reader.
    EXPECT_EQ(audioRead(), QStringList { song.path() });
    EXPECT_EQ(test::itemOf(library, song.id()).extendedMetadata()->audioInfoRead(), 1);
    // A skipped file gets no mark, so a later start can still take it once the file is there.
    EXPECT_FALSE(test::itemOf(library, absent.id()).extendedMetadata()->audioInfoRead());
}

TEST_F(AudioVideoPassesTest, AudioResultsAreStoredOncePerHundredFiles)
{
    ImageLibrary library;
    AudioVideoPasses passes(library, seams);
    ImageLibrary::Items items;
    for (int i = 0; i < 250; ++i)
        items << test::readItem(file(QStringLiteral("s%1.mp3").arg(i)), MediaKind::audio);
    library.assets.set(items);
    const quint64 before = library.assets.revision();
    passes.readPendingAudioInfo();
    ASSERT_TRUE(test::waitUntil([&] { return !passes.audioInfoRunning; }));
    // 250 files make batches of 100, 100 and 50, so the list is replaced three times.
    EXPECT_EQ(library.assets.revision() - before, 3u);
    EXPECT_EQ(audioRead().size(), 250);
    // Looks at every item, so a lost last batch of 50 would show.
    for (const ImageAsset& item : library.assets.get()) {
        EXPECT_EQ(item.extendedMetadata()->title(), QStringLiteral("Song"));
        EXPECT_EQ(item.extendedMetadata()->duration(), 2.5);
    }
}

TEST_F(AudioVideoPassesTest, AnAudioFileWithoutTagsIsClearedAndMarked)
{
    // Tags with nothing set, as for a file that could be opened but says nothing about itself.
    seams.readAudio = [](const QString&) { return AudioInfo::Tags {}; };
    ImageLibrary library;
    AudioVideoPasses passes(library, seams);
    // Old values in every field that the empty result has to clear.
    const ImageAsset song = test::readItem(file("quiet.mp3"), MediaKind::audio, [](ExtendedMetadata& e) {
        e.setTitle(QStringLiteral("old"));
        e.setAudioArtist(QStringLiteral("old"));
        e.setAudioAlbum(QStringLiteral("old"));
        e.setAudioTrack(4);
        e.setAudioGenre(QStringLiteral("old"));
    });
    library.assets.set({ song });
    passes.readPendingAudioInfo();
    ASSERT_TRUE(test::waitUntil([&] { return !passes.audioInfoRunning; }));
    // A reference into the library's list, good only while nothing replaces that list. The pass
    // has ended, so it holds for the checks below.
    const ImageAsset& item = library.assets.get()[0];
    const ExtendedMetadata* e = item.extendedMetadata();
    EXPECT_FALSE(e->title());
    EXPECT_FALSE(e->audioArtist());
    EXPECT_FALSE(e->audioAlbum());
    EXPECT_FALSE(e->audioTrack());
    EXPECT_FALSE(e->audioGenre());
    EXPECT_EQ(e->audioPlayable(), false);
    // Marked even though nothing was found; otherwise every later start would read this file
    // again.
    EXPECT_EQ(e->audioInfoRead(), 1);
    // The record changed, so its stamp must differ from the one the item had before.
    EXPECT_NE(item.metadataStamp(), song.metadataStamp());
    passes.readPendingAudioInfo();
    EXPECT_FALSE(passes.audioInfoRunning);
}

TEST_F(AudioVideoPassesTest, OnlyQualifyingItemsAreRead)
{
    // The setup gets both the library and the item, because some reasons to skip a file are kept
    // in the library by ID and others in the item's own metadata.
    struct Case {
        const char* name;
        MediaKind kind;
        std::function<void(ImageLibrary&, ImageAsset&)> set;
        bool read;
    };
    // Some rows are easy to get wrong. A file in the trash or offline is skipped, but one that is
    // only in the cloud is read. An item without any metadata is skipped, while a video that lacks
    // just the extended part is read.
    const QList<Case> cases {
        { "plain.mp3", MediaKind::audio, {}, true },
        { "pending.mp3", MediaKind::audio,
            [](ImageLibrary&, ImageAsset& a) { a.updateMetadata([](auto& m) { m->detailsPending = true; }); },
            false },
        { "stopped.mp3", MediaKind::audio,
            [](ImageLibrary& l, ImageAsset& a) { l.stoppedIDs.insert(a.id()); }, false },
        { "trash.mp3", MediaKind::audio,
            [](ImageLibrary& l, ImageAsset& a) {
                l.fileNotes.set({ { a.id(), FileNote::inTrash() } });
            },
            false },
        { "offline.mp3", MediaKind::audio,
            [](ImageLibrary& l, ImageAsset& a) {
                l.fileNotes.set({ { a.id(), FileNote::offline("Travel") } });
            },
            false },
        { "cloud.mp3", MediaKind::audio,
            [](ImageLibrary& l, ImageAsset& a) {
                l.fileNotes.set({ { a.id(), FileNote::cloudOnly() } });
            },
            true },
        { "missing.mp3", MediaKind::audio,
            [](ImageLibrary& l, ImageAsset& a) { l.missingIDs.set({ a.id() }); }, false },
        { "norecord.mp3", MediaKind::audio, [](ImageLibrary&, ImageAsset& a) { a.setMetadata(std::nullopt); },
            false },
        { "plain.mov", MediaKind::video, {}, true },
        { "pending.mov", MediaKind::video,
            [](ImageLibrary&, ImageAsset& a) { a.updateMetadata([](auto& m) { m->detailsPending = true; }); },
            false },
        { "once.mov", MediaKind::video,
            [](ImageLibrary&, ImageAsset& a) {
                // A video marked 1 is asked about again as long as it has no model.
                a.updateMetadata([](auto& m) { m->extendedMetadata.edit().setVideoMakeRead(1); });
            },
            true },
        { "oncemodel.mov", MediaKind::video,
            [](ImageLibrary&, ImageAsset& a) {
                // The same mark with a model is skipped, even though the make is still unknown.
                a.updateMetadata([](auto& m) {
                    m->extendedMetadata.edit().setVideoMakeRead(1);
                    m->extendedMetadata.edit().setModel(QStringLiteral("Has"));
                });
            },
            false },
        { "twice.mov", MediaKind::video,
            [](ImageLibrary&, ImageAsset& a) {
                // 2 is the mark the pass itself leaves, so this video is done although it has
                // neither make nor model.
                a.updateMetadata([](auto& m) { m->extendedMetadata.edit().setVideoMakeRead(2); });
            },
            false },
        { "noext.mov", MediaKind::video,
            [](ImageLibrary&, ImageAsset& a) {
                a.updateMetadata([](auto& m) { m->extendedMetadata.reset(); });
            },
            true },
        { "changed.mov", MediaKind::video,
            [](ImageLibrary& l, ImageAsset& a) { l.changedIDs.set({ a.id() }); }, false },
        { "far.mov", MediaKind::video, {}, false }, // its drive does not answer: skipped at read time
    };
    const QString far = file(QStringLiteral("far.mov"));
    // The file does exist on disk, so only this answer keeps it from being read.
    seams.driveKnownUnreachable = [far](const QString& path) { return path == far; };
    // Alone, looked through on the main thread; among enough pictures, off it.
    const ImageLibrary::Items pictures = pictureItems(AudioVideoPasses::kLookedOnMainThread);
    for (const bool large : { false, true }) {
        for (const Case& c : cases) {
            // A new library for each case, so notes, stopped IDs and running flags do not carry
            // over to the next.
            ImageLibrary library;
            AudioVideoPasses passes(library, seams);
            ImageAsset item = test::readItem(file(QLatin1String(c.name)), c.kind);
            if (c.set)
                c.set(library, item);
            // Comes after the setup, which changes the local item; the library then gets the
            // changed one.
            library.assets.set(
                large ? pictures + ImageLibrary::Items { item } : ImageLibrary::Items { item });
            // The lists belong to the fixture and would still hold the last case's paths. No lock
            // is needed, since the loop has waited for the passes before.
            audioReads.clear();
            videoAsks.clear();
            passes.readPendingAudioInfo();
            passes.readVideoMakes();
            ASSERT_TRUE(
                test::waitUntil([&] { return !passes.audioInfoRunning && !passes.videoMakesRunning; }));
            // One check serves both kinds: each case has a single item that could be read, so any
            // recorded path is its own.
            const bool wasRead = !audioRead().isEmpty() || !asked().isEmpty();
            EXPECT_EQ(wasRead, c.read) << c.name << (large ? " among pictures" : " alone");
            // Alone, each of the two passes looks once on the main thread, which makes 2; among
            // many pictures neither does.
            EXPECT_EQ(passes.walkedOnMainThread(), large ? 0 : 2) << c.name;
        }
    }
}

TEST_F(AudioVideoPassesTest, ALargeCatalogIsLookedThroughOffTheMainThread)
{
    ImageLibrary library;
    AudioVideoPasses passes(library, seams);
    const ImageAsset song = test::readItem(file("song.mp3"), MediaKind::audio);
    const ImageAsset clip = test::readItem(file("clip.mov"), MediaKind::video);
    library.assets.set(
        pictureItems(AudioVideoPasses::kLookedOnMainThread) + ImageLibrary::Items { song, clip });
    passes.readPendingAudioInfo();
    passes.readVideoMakes();
    // Running while the look is under way: a start meanwhile is one more run.
    EXPECT_TRUE(passes.audioInfoRunning);
    EXPECT_TRUE(passes.videoMakesRunning);
    passes.readPendingAudioInfo();
    EXPECT_TRUE(passes.audioInfoAgain);
    ASSERT_TRUE(test::waitUntil([&] { return !passes.audioInfoRunning && !passes.videoMakesRunning; }));
    EXPECT_EQ(passes.walkedOnMainThread(), 0);
    // Read once in spite of the second run, which finds the song marked by then.
    EXPECT_EQ(audioRead(), QStringList { song.path() });
    EXPECT_EQ(asked(), QStringList { clip.path() });
    EXPECT_EQ(test::itemOf(library, song.id()).extendedMetadata()->audioInfoRead(), 1);
    // Audio is marked 1 after one read, a video whose make was asked for is marked 2.
    EXPECT_EQ(test::itemOf(library, clip.id()).extendedMetadata()->videoMakeRead(), 2);
    EXPECT_FALSE(passes.audioInfoAgain);
}

TEST_F(AudioVideoPassesTest, AnItemStoppedAfterTheLookIsNotRead)
{
    ImageLibrary library;
    AudioVideoPasses passes(library, seams);
    const ImageAsset song = test::readItem(file("song.mp3"), MediaKind::audio);
    const ImageAsset stopped = test::readItem(file("stopped.mp3"), MediaKind::audio);
    const ImageAsset clip = test::readItem(file("clip.mov"), MediaKind::video);
    library.assets.set(
        pictureItems(AudioVideoPasses::kLookedOnMainThread) + ImageLibrary::Items { song, stopped, clip });
    passes.readPendingAudioInfo();
    passes.readVideoMakes();
    // The looks copied what they read before these: only the chunks see them.
    library.stoppedIDs.insert(stopped.id());
    // The clip's file is still on disk; being listed as missing is enough to leave it out.
    library.missingIDs.set({ clip.id() });
    ASSERT_TRUE(test::waitUntil([&] { return !passes.audioInfoRunning && !passes.videoMakesRunning; }));
    // Only the stopped item drops out, and the song beside it is still read.
    EXPECT_EQ(audioRead(), QStringList { song.path() });
    EXPECT_TRUE(asked().isEmpty());
}

TEST_F(AudioVideoPassesTest, VideoMakeTakesExifToolsColumnsInOrder)
{
    // Not a movie: the boxes give nothing, so ExifTool is asked.
    const QString path = file(QStringLiteral("plain.mov"));
    struct Case {
        QString line;
        std::optional<QString> make;
        std::optional<QString> model;
    };
    // Make and model fall back separately: in the first row the make comes from the third column
    // and the model from the second. An empty column or a lone null character counts as missing,
    // just like a dash. Spaces and the line end are cut off, and in the Sony row the first pair
    // wins over the second.
    const QList<Case> cases {
        { QStringLiteral("-\tModelName\tMakerName\t-"), QStringLiteral("MakerName"),
            QStringLiteral("ModelName") },
        { QStringLiteral("Canon\t\t-\tEOS R5"), QStringLiteral("Canon"), QStringLiteral("EOS R5") },
        { QStringLiteral(" Sony \t ILCE-7 \tOther\tOtherModel\r\n"), QStringLiteral("Sony"),
            QStringLiteral("ILCE-7") },
        { QStringLiteral("-\t-\t-\t-"), std::nullopt, std::nullopt },
        { QString(QChar(0)) + QStringLiteral("\t") + QChar(0) + QStringLiteral("\tDJI\tFC3582"),
            QStringLiteral("DJI"), QStringLiteral("FC3582") },
        { QString(), std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        seams.askVideoMake = [&c](const QString&) -> std::optional<QString> {
            // The empty line stands for a tool that gave no answer at all, which is not the same
            // as four dashes but must lead to the same empty result.
            if (c.line.isEmpty())
                return std::nullopt;
            return c.line;
        };
        const AudioVideoPasses::VideoMake made = AudioVideoPasses::videoMake(path, seams.askVideoMake);
        EXPECT_EQ(made.make, c.make) << c.line.toStdString();
        EXPECT_EQ(made.model, c.model) << c.line.toStdString();
        EXPECT_FALSE(made.firmware);
        // True in every row, also without an answer: it tells that the tool was asked, not that it
        // found something.
        EXPECT_TRUE(made.askedExifTool);
    }
}

TEST_F(AudioVideoPassesTest, ApplyingVideoMakesNeverOverwrites)
{
    ImageLibrary library;
    AudioVideoPasses passes(library, seams);
    // The paths need not exist, because the results are handed over directly and no file is read.
    const ImageAsset hasMake = test::readItem(QStringLiteral("/v/a.mov"), MediaKind::video,
        [](ExtendedMetadata& e) { e.setMake(QStringLiteral("Kept")); });
    const ImageAsset bare = test::readItem(QStringLiteral("/v/b.mov"), MediaKind::video);
    const ImageAsset done = test::readItem(
        QStringLiteral("/v/c.mov"), MediaKind::video, [](ExtendedMetadata& e) { e.setVideoMakeRead(2); });
    // No metadata at all. The result must not create a record for it.
    ImageAsset noRecord(QUuid::createUuid(), QStringLiteral("/v/d.mov"), QStringLiteral("mov"), std::nullopt,
        std::nullopt, MediaKind::video);
    // This one has a record without the extended part, which is created to take the result.
    ImageAsset noExtended = test::readItem(QStringLiteral("/v/e.mov"), MediaKind::video);
    noExtended.updateMetadata([](auto& m) { m->extendedMetadata.reset(); });
    library.assets.set({ hasMake, bare, done, noRecord, noExtended });
    // Kept to show that an item already marked 2 is not touched, not even by a new stamp.
    const quint64 doneStamp = done.metadataStamp();

    const AudioVideoPasses::VideoMake found { QStringLiteral("Other"), QStringLiteral("Found"),
        QStringLiteral("1.0"), true };
    // Nothing found, yet the tool was asked, which is what earns the mark.
    const AudioVideoPasses::VideoMake nothing { std::nullopt, std::nullopt, std::nullopt, true };
    // The bare item comes twice, first with nothing and then with values.
    passes.applyVideoMakes({ { hasMake.id(), found }, { bare.id(), nothing }, { bare.id(), found },
        { done.id(), found }, { noRecord.id(), found }, { noExtended.id(), found } });

    const ExtendedMetadata* a = test::itemOf(library, hasMake.id()).extendedMetadata();
    // The make was there before and stays; only the empty model and firmware are filled in.
    EXPECT_EQ(a->make(), QStringLiteral("Kept"));
    EXPECT_EQ(a->model(), QStringLiteral("Found"));
    EXPECT_EQ(a->videoFirmware(), QStringLiteral("1.0"));
    EXPECT_EQ(a->videoMakeRead(), 2);
    // The first result of an item counts: nothing found, yet marked read.
    const ExtendedMetadata* b = test::itemOf(library, bare.id()).extendedMetadata();
    EXPECT_FALSE(b->make());
    EXPECT_FALSE(b->model());
    EXPECT_EQ(b->videoMakeRead(), 2);
    EXPECT_FALSE(test::itemOf(library, done.id()).extendedMetadata()->make());
    EXPECT_EQ(test::itemOf(library, done.id()).metadataStamp(), doneStamp);
    EXPECT_FALSE(test::itemOf(library, noRecord.id()).metadata());
    EXPECT_EQ(test::itemOf(library, noExtended.id()).extendedMetadata()->model(), QStringLiteral("Found"));
}

TEST_F(AudioVideoPassesTest, VideoResultsAreStoredAtMostEveryFiveSeconds)
{
    struct Case {
        const char* name;
        double afterFirst; // the fake clock when each chunk's reads end
        double afterSecond;
        double afterThird;
        int applies;
    };
    // A chunk's results are stored once five seconds have passed since the last store, and the end
    // stores the rest. Quick stays under five until the end: one store. Slow start is at 3.0 after
    // the first chunk, stores at 6.0 and again at the end: two. Each slow reaches exactly five
    // every time, which is enough: three.
    const Case cases[] = {
        { "quick", 1.0, 2.0, 4.9, 1 },
        { "slow start", 3.0, 6.0, 7.0, 2 },
        { "each slow", 5.0, 10.0, 15.0, 3 },
    };
    for (const Case& c : cases) {
        // Declared before the library and the passes, so they outlive both; the replaced functions
        // use them by reference. Atomic, because reads may come from several threads.
        std::atomic<int> reads { 0 };
        std::atomic<double> now { 0.0 };
        seams.askVideoMake = [&](const QString&) -> std::optional<QString> {
            // The 45 videos go in chunks of 20, 20 and 5, so the clock jumps at reads 20, 40 and
            // 45. Each call keeps its own number, so no jump is missed or made twice.
            const int done = ++reads;
            if (done == 20)
                now = c.afterFirst;
            else if (done == 40)
                now = c.afterSecond;
            else if (done == 45)
                now = c.afterThird;
            return QStringLiteral("Co\tM\t-\t-");
        };
        ImageLibrary library;
        AudioVideoPasses passes(library, seams);
        // Replaced before the pass starts, so the test's clock decides when a store is due and the
        // real speed does not matter.
        library.clock.uptime = [&] { return now.load(); };
        ImageLibrary::Items items;
        for (int i = 0; i < 45; ++i)
            items << test::readItem(file(QStringLiteral("v%1.mov").arg(i)), MediaKind::video);
        library.assets.set(items);
        const quint64 before = library.assets.revision();
        passes.readVideoMakes();
        ASSERT_TRUE(test::waitUntil([&] { return !passes.videoMakesRunning; })) << c.name;
        EXPECT_EQ(reads.load(), 45) << c.name;
        EXPECT_EQ(int(library.assets.revision() - before), c.applies) << c.name;
        // Fewer stores must not mean fewer results: each video has its model at the end.
        for (const ImageAsset& item : library.assets.get())
            EXPECT_EQ(item.extendedMetadata()->model(), QStringLiteral("M")) << c.name;
    }
}

// --- The passes over real files

class DetailsOnFilesTest : public test::DetailFixtureTest { };

// An item as it is before its details are read: it has a size and is marked as pending, and
// everything else is left for the passes to fill in.
ImageAsset added(const QString& path, MediaKind kind)
{
    ImageAsset asset(
        QUuid::createUuid(), path, ImageAsset::extensionOf(path), std::nullopt, std::nullopt, kind);
    AssetMetadata light;
    light.sizeBytes = QFileInfo(path).size();
    light.detailsPending = true;
    asset.setMetadata(light);
    return asset;
}

TEST_F(DetailsOnFilesTest, RealFilesGetTheirDetailsThroughThePasses)
{
    DetailsSeams own;
    // The first pair is empty, so make and model have to come from the second.
    own.askVideoMake
        = [](const QString&) -> std::optional<QString> { return QStringLiteral("-\t-\tClipMaker\tClip-9"); };
    const ImageAsset photo = added(path("photo.jpg"), MediaKind::image);
    const ImageAsset song = added(path("song.mp3"), MediaKind::audio);
    const ImageAsset movie = added(path("movie.mov"), MediaKind::video);
    const ImageAsset clip = added(path("clip.mp4"), MediaKind::video);
    // Other programs write the grey label's name either way.
    const QString exiftool = test::findTool(QStringLiteral("exiftool"));
    // A missing tool fails the test here and does not skip it.
    ASSERT_FALSE(exiftool.isEmpty());
    // Works on a copy, so the photo keeps its own red label for the checks below.
    ASSERT_TRUE(QFile::copy(path("photo.jpg"), path("gray.jpg")));
    ASSERT_EQ(QProcess::execute(exiftool,
                  { QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                      QStringLiteral("-XMP-xmp:Label=Gray"), path("gray.jpg") }),
        0);
    const ImageAsset gray = added(path("gray.jpg"), MediaKind::image);
    ImageLibrary library;
    DetailsPass pass(library);
    pass.seams = own;
    library.assets.set({ photo, song, movie, clip, gray });
    pass.readPendingDetails();
    // All four must be quiet at the same moment: one pass can be over while another it leads to is
    // still running. The long limit leaves time for real files and tools.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return !pass.detailsPassActive() && !library.detailsRunning && !pass.audioVideo().audioInfoRunning
                && !pass.audioVideo().videoMakesRunning;
        },
        std::chrono::seconds(60)));

    const ImageLibrary::Items& items = library.assets.get();
    for (const ImageAsset& item : items) {
        ASSERT_TRUE(item.extendedMetadata()) << item.path().toStdString();
        // Compared with true, so both false and no value pass.
        EXPECT_NE(item.metadata()->detailsPending, true) << item.path().toStdString();
    }
    EXPECT_EQ(items[0].label(), LabelColor::red);
    EXPECT_EQ(items[0].extendedMetadata()->make(), QStringLiteral("FixtureCam"));
    EXPECT_EQ(items[0].metadata()->pixelWidth, 640);

    const ExtendedMetadata* s = items[1].extendedMetadata();
    EXPECT_EQ(s->title(), QStringLiteral("MP3 Song"));
    EXPECT_EQ(s->audioArtist(), QStringLiteral("MP3 Artist"));
    EXPECT_EQ(s->audioTrack(), 3);
    EXPECT_EQ(s->audioInfoRead(), 1);

    // The movie names its model itself: the make pass leaves it alone.
    const ExtendedMetadata* m = items[2].extendedMetadata();
    EXPECT_EQ(m->make(), QStringLiteral("MovieCam"));
    EXPECT_EQ(m->model(), QStringLiteral("M-3"));
    // No mark at all, because a video with a model is never taken by the make pass.
    EXPECT_FALSE(m->videoMakeRead());
    // Asked directly, the file answers for itself and the replaced function is not needed.
    EXPECT_FALSE(AudioVideoPasses::videoMake(path("movie.mov"), own.askVideoMake).askedExifTool);

    const ExtendedMetadata* c = items[3].extendedMetadata();
    // The clip carries no make or model of its own, so the answer's second pair is used.
    EXPECT_EQ(c->make(), QStringLiteral("ClipMaker"));
    EXPECT_EQ(c->model(), QStringLiteral("Clip-9"));
    EXPECT_EQ(c->videoMakeRead(), 2);

    // The file says Gray, and it must become the same label as the other spelling.
    EXPECT_EQ(items[4].label(), LabelColor::grey);
}

} // namespace
} // namespace vt
