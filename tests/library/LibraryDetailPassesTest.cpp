/*
 * Runs the passes that fill in item details in the background: audio tags, make and model of
 * videos, sidecars that could not be read before, and finally all passes over real files. The
 * functions in ImageLibrary::detailsSeams() are replaced before a pass starts, so the tests decide
 * what a read gives and can count the reads. A test then waits until the running flag drops or the
 * callback has answered, and compares the items and the number of asset revisions. The seams are
 * shared by all libraries, so they are saved and put back around a test.
 */
#include "library/ImageLibrary.h"

#include "support/DetailFixtures.h"
#include "library/LibraryFixtures.h"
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

// Puts fakes in place of the audio and video readers. They note the paths they are asked for and
// give fixed answers, so that the files need no real content.
class LibraryDetailPassesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied before anything is replaced. The fakes capture this fixture, so they must not
        // stay in the shared seams once it is gone; TearDown() puts the copy back.
        m_savedSeams = ImageLibrary::detailsSeams();
        m_savedClock = ImageLibrary::Clock {};
        ImageLibrary::detailsSeams().readAudio = [this](const QString& path) {
            // The passes can call the fakes from other threads, so the lists are filled under the
            // lock and read through audioRead() and asked().
            std::lock_guard lock(m_lock);
            audioReads << path;
            AudioInfo::Tags tags;
            tags.title = QStringLiteral("Song");
            tags.artist = QStringLiteral("Singer");
            tags.duration = 2.5;
            tags.playable = true;
            return tags;
        };
        ImageLibrary::detailsSeams().askVideoMake = [this](const QString& path) -> std::optional<QString> {
            std::lock_guard lock(m_lock);
            videoAsks << path;
            // The answer has four columns parted by tabs, and "-" stands for a value that is not
            // there. Here the first two give make and model.
            return QStringLiteral("AskedCo\tAsked-1\t-\t-");
        };
    }
    void TearDown() override { ImageLibrary::detailsSeams() = m_savedSeams; }

    QString file(const QString& name)
    {
        const QString path = m_folder.file(name);
        // An existing file is left alone, so asking for the same name again gives the same path
        // without writing to it.
        if (!QFileInfo::exists(path))
            m_folder.write(name, "x");
        return path;
    }
    QStringList audioRead()
    {
        // Returns a copy made under the lock, so the caller can look at it while a pass is still
        // adding paths.
        std::lock_guard lock(m_lock);
        return audioReads;
    }
    QStringList asked()
    {
        std::lock_guard lock(m_lock);
        return videoAsks;
    }

    QStringList audioReads;
    QStringList videoAsks;
    test::TempFolder m_folder;

private:
    std::mutex m_lock;
    ImageLibrary::DetailsSeams m_savedSeams;
    ImageLibrary::Clock m_savedClock;
};

// None of the items qualifies: the song is marked as read, the video has a model and the third is
// a picture. The flags are checked without waiting, since neither pass may even start.
TEST_F(LibraryDetailPassesTest, NoAudioOrVideoToReadStartsNothing)
{
    ImageLibrary library;
    library.assets.set(
        { test::readItem(file("a.mp3"), MediaKind::audio, [](ExtendedMetadata& e) { e.setAudioInfoRead(1); }),
            test::readItem(file("b.mov"), MediaKind::video,
                [](ExtendedMetadata& e) { e.setModel(QStringLiteral("M")); }),
            test::readItem(file("c.jpg"), MediaKind::image) });
    library.readPendingAudioInfo();
    library.readVideoMakes();
    EXPECT_FALSE(library.audioInfoRunning);
    EXPECT_FALSE(library.videoMakesRunning);
    EXPECT_FALSE(library.audioInfoAgain);
    EXPECT_FALSE(library.videoMakesAgain);
}

// Calls that come while a run is going are not queued one by one. They set a single flag, so three
// calls lead to two runs.
TEST_F(LibraryDetailPassesTest, StartsDuringARunFoldIntoOneMoreRun)
{
    ImageLibrary library;
    const ImageAsset song = test::readItem(file("song.mp3"), MediaKind::audio);
    // Its file is not there: every run takes it and skips it at read time.
    const ImageAsset absent = test::readItem(m_folder.file(QStringLiteral("absent.mp3")), MediaKind::audio);
    library.assets.set({ song, absent });
    // The revision is compared before and after to count the publications, as the runs themselves
    // leave nothing else to count.
    const quint64 before = library.assets.revision();
    library.readPendingAudioInfo();
    library.readPendingAudioInfo();
    library.readPendingAudioInfo();
    EXPECT_TRUE(library.audioInfoRunning);
    EXPECT_TRUE(library.audioInfoAgain);
    ASSERT_TRUE(test::waitUntil([&] { return !library.audioInfoRunning; }));
    // One publication per run: the first and exactly one more.
    EXPECT_EQ(library.assets.revision() - before, 2u);
    EXPECT_FALSE(library.audioInfoAgain);
    // The song is read once although there were two runs, because the first one marked it as read
    // and the second passed it over.
    EXPECT_EQ(audioRead(), QStringList { song.path() });
    EXPECT_EQ(test::itemOf(library, song.id()).extendedMetadata()->audioInfoRead(), 1);
    // A file that was not there is not marked as read, so it still qualifies for later runs.
    EXPECT_FALSE(test::itemOf(library, absent.id()).extendedMetadata()->audioInfoRead());
}

TEST_F(LibraryDetailPassesTest, AudioResultsAreStoredOncePerHundredFiles)
{
    ImageLibrary library;
    ImageLibrary::Items items;
    for (int i = 0; i < 250; ++i)
        items << test::readItem(file(QStringLiteral("s%1.mp3").arg(i)), MediaKind::audio);
    library.assets.set(items);
    const quint64 before = library.assets.revision();
    library.readPendingAudioInfo();
    ASSERT_TRUE(test::waitUntil([&] { return !library.audioInfoRunning; }));
    // 250 files make chunks of 100, 100 and 50, and each chunk is published at once: three
    // revisions and not 250.
    EXPECT_EQ(library.assets.revision() - before, 3u);
    EXPECT_EQ(audioRead().size(), 250);
    for (const ImageAsset& item : library.assets.get()) {
        EXPECT_EQ(item.extendedMetadata()->title(), QStringLiteral("Song"));
        EXPECT_EQ(item.extendedMetadata()->duration(), 2.5);
    }
}

// A read that finds no tags is still a result. It clears the old values and marks the item as
// read, so that the file is not taken again.
TEST_F(LibraryDetailPassesTest, AnAudioFileWithoutTagsIsClearedAndMarked)
{
    ImageLibrary::detailsSeams().readAudio = [](const QString&) { return AudioInfo::Tags {}; };
    ImageLibrary library;
    const ImageAsset song = test::readItem(file("quiet.mp3"), MediaKind::audio, [](ExtendedMetadata& e) {
        e.setTitle(QStringLiteral("old"));
        e.setAudioArtist(QStringLiteral("old"));
        e.setAudioAlbum(QStringLiteral("old"));
        e.setAudioTrack(4);
        e.setAudioGenre(QStringLiteral("old"));
    });
    library.assets.set({ song });
    library.readPendingAudioInfo();
    ASSERT_TRUE(test::waitUntil([&] { return !library.audioInfoRunning; }));
    const ImageAsset& item = library.assets.get()[0];
    const ExtendedMetadata* e = item.extendedMetadata();
    EXPECT_FALSE(e->title());
    EXPECT_FALSE(e->audioArtist());
    EXPECT_FALSE(e->audioAlbum());
    EXPECT_FALSE(e->audioTrack());
    EXPECT_FALSE(e->audioGenre());
    EXPECT_EQ(e->audioPlayable(), false);
    EXPECT_EQ(e->audioInfoRead(), 1);
    // The stamp must differ from the old one, since the metadata of the item was changed.
    EXPECT_NE(item.metadataStamp(), song.metadataStamp());
    library.readPendingAudioInfo();
    // With the mark at 1 the item no longer qualifies, and the second call starts nothing.
    EXPECT_FALSE(library.audioInfoRunning);
}

TEST_F(LibraryDetailPassesTest, OnlyQualifyingItemsAreRead)
{
    // One item in one state. The set function may change the library or the item, and read says
    // whether a reader should be asked about the file.
    struct Case {
        const char* name;
        MediaKind kind;
        std::function<void(ImageLibrary&, ImageAsset&)> set;
        bool read;
    };
    const QList<Case> cases {
        { "plain.mp3", MediaKind::audio, {}, true },
        { "pending.mp3", MediaKind::audio,
            [](ImageLibrary&, ImageAsset& a) { a.updateMetadata([](auto& m) { m->detailsPending = true; }); },
            false },
        { "stopped.mp3", MediaKind::audio,
            [](ImageLibrary& l, ImageAsset& a) { l.stoppedIDs.insert(a.id()); }, false },
        { "trash.mp3", MediaKind::audio,
            [](ImageLibrary& l, ImageAsset& a) {
                // Notes for the trash and for an offline drive keep a file from being read, while
                // the note for a cloud-only file further down does not.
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
                // A count of 1 without a model means the file is asked about once more. With a
                // model, as in the next case, or with a count of 2 it is done.
                a.updateMetadata([](auto& m) { m->extendedMetadata.edit().setVideoMakeRead(1); });
            },
            true },
        { "oncemodel.mov", MediaKind::video,
            [](ImageLibrary&, ImageAsset& a) {
                a.updateMetadata([](auto& m) {
                    m->extendedMetadata.edit().setVideoMakeRead(1);
                    m->extendedMetadata.edit().setModel(QStringLiteral("Has"));
                });
            },
            false },
        { "twice.mov", MediaKind::video,
            [](ImageLibrary&, ImageAsset& a) {
                a.updateMetadata([](auto& m) { m->extendedMetadata.edit().setVideoMakeRead(2); });
            },
            false },
        { "noext.mov", MediaKind::video,
            [](ImageLibrary&, ImageAsset& a) {
                // A record without extended metadata does not keep the video out of the pass.
                a.updateMetadata([](auto& m) { m->extendedMetadata.reset(); });
            },
            true },
        { "changed.mov", MediaKind::video,
            [](ImageLibrary& l, ImageAsset& a) { l.changedIDs.set({ a.id() }); }, false },
        { "far.mov", MediaKind::video, {}, false }, // its drive does not answer: skipped at read time
    };
    const QString far = file(QStringLiteral("far.mov"));
    // Answers by path, so it holds back far.mov alone and can stay in place for all cases.
    ImageLibrary::detailsSeams().driveKnownUnreachable = [far](const QString& path) { return path == far; };
    for (const Case& c : cases) {
        // A new library for each case, so that stopped or missing ids and file notes from one case
        // cannot reach the next.
        ImageLibrary library;
        ImageAsset item = test::readItem(file(QLatin1String(c.name)), c.kind);
        // Must run before the items are handed over: it changes the local item, and the library
        // would not see a later change.
        if (c.set)
            c.set(library, item);
        library.assets.set({ item });
        audioReads.clear();
        videoAsks.clear();
        // Both passes are started for all cases. The item's kind decides which of them could take
        // it, so an answer from either list counts as a read.
        library.readPendingAudioInfo();
        library.readVideoMakes();
        ASSERT_TRUE(test::waitUntil([&] { return !library.audioInfoRunning && !library.videoMakesRunning; }));
        const bool wasRead = !audioRead().isEmpty() || !asked().isEmpty();
        EXPECT_EQ(wasRead, c.read) << c.name;
    }
}

// The columns are make, model, make, model. Make and model are each taken from the first of their
// two columns that holds something.
TEST_F(LibraryDetailPassesTest, VideoMakeTakesExifToolsColumnsInOrder)
{
    // Not a movie: the boxes give nothing, so ExifTool is asked.
    const QString path = file(QStringLiteral("plain.mov"));
    struct Case {
        QString line;
        std::optional<QString> make;
        std::optional<QString> model;
    };
    // In the first case the make comes from the third column and the model from the second, so the
    // two need not be from the same pair. A "-", an empty column and a NUL character all count as
    // nothing, and spaces and line ends are trimmed.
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
        ImageLibrary::detailsSeams().askVideoMake = [&c](const QString&) -> std::optional<QString> {
            // An empty line in the table stands for a tool that gave no answer at all, which is
            // not the same as four columns of "-".
            if (c.line.isEmpty())
                return std::nullopt;
            return c.line;
        };
        const ImageLibrary::VideoMake made = ImageLibrary::videoMake(path);
        EXPECT_EQ(made.make, c.make) << c.line.toStdString();
        EXPECT_EQ(made.model, c.model) << c.line.toStdString();
        EXPECT_FALSE(made.firmware);
        // Set even when no answer came, so a caller can tell "asked and found nothing" from "not
        // asked".
        EXPECT_TRUE(made.askedExifTool);
    }
}

// Results fill in what is missing and mark the item as read with 2. A make that is already there
// stays. No file is opened for this, so the paths need not exist.
TEST_F(LibraryDetailPassesTest, ApplyingVideoMakesNeverOverwrites)
{
    ImageLibrary library;
    const ImageAsset hasMake = test::readItem(QStringLiteral("/v/a.mov"), MediaKind::video,
        [](ExtendedMetadata& e) { e.setMake(QStringLiteral("Kept")); });
    const ImageAsset bare = test::readItem(QStringLiteral("/v/b.mov"), MediaKind::video);
    const ImageAsset done = test::readItem(
        QStringLiteral("/v/c.mov"), MediaKind::video, [](ExtendedMetadata& e) { e.setVideoMakeRead(2); });
    ImageAsset noRecord(QUuid::createUuid(), QStringLiteral("/v/d.mov"), QStringLiteral("mov"), std::nullopt,
        std::nullopt, MediaKind::video);
    ImageAsset noExtended = test::readItem(QStringLiteral("/v/e.mov"), MediaKind::video);
    noExtended.updateMetadata([](auto& m) { m->extendedMetadata.reset(); });
    library.assets.set({ hasMake, bare, done, noRecord, noExtended });
    const quint64 doneStamp = done.metadataStamp();

    const ImageLibrary::VideoMake found { QStringLiteral("Other"), QStringLiteral("Found"),
        QStringLiteral("1.0"), true };
    const ImageLibrary::VideoMake nothing { std::nullopt, std::nullopt, std::nullopt, true };
    // The second item is listed twice, first with nothing found and then with a result, to show
    // which of the two is used.
    library.applyVideoMakes({ { hasMake.id(), found }, { bare.id(), nothing }, { bare.id(), found },
        { done.id(), found }, { noRecord.id(), found }, { noExtended.id(), found } });

    const ExtendedMetadata* a = test::itemOf(library, hasMake.id()).extendedMetadata();
    // Make and model are decided separately: the make is kept while the missing model and firmware
    // are filled in.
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
    // An item marked with 2 is left alone altogether, so even its stamp stays the same.
    EXPECT_EQ(test::itemOf(library, done.id()).metadataStamp(), doneStamp);
    // Without a metadata record the result is dropped and no record is made for it. A record that
    // merely lacks the extended part, as in the last check, does get one.
    EXPECT_FALSE(test::itemOf(library, noRecord.id()).metadata());
    EXPECT_EQ(test::itemOf(library, noExtended.id()).extendedMetadata()->model(), QStringLiteral("Found"));
}

// Results are gathered until five seconds have gone by since the last store, and what is left is
// stored at the end of the run.
TEST_F(LibraryDetailPassesTest, VideoResultsAreStoredAtMostEveryFiveSeconds)
{
    struct Case {
        const char* name;
        double afterFirst; // the fake clock when each chunk's reads end
        double afterSecond;
        double afterThird;
        int applies;
    };
    // Quick: 1, 2 and 4.9 stay below 5, so there is just the store at the end. Slow start: 3 is
    // too early, 6 stores, and 7 brings the rest at the end, which makes two. Each slow: 5, 10 and
    // 15 are five apart, so all three chunks are stored.
    const Case cases[] = {
        { "quick", 1.0, 2.0, 4.9, 1 },
        { "slow start", 3.0, 6.0, 7.0, 2 },
        { "each slow", 5.0, 10.0, 15.0, 3 },
    };
    for (const Case& c : cases) {
        // Both are atomic because the reads can run on other threads while the pass looks at the
        // clock.
        std::atomic<int> reads { 0 };
        std::atomic<double> now { 0.0 };
        ImageLibrary::detailsSeams().askVideoMake = [&](const QString&) -> std::optional<QString> {
            const int done = ++reads;
            // 45 files are read in chunks of 20, 20 and 5. The clock moves with the last read of a
            // chunk, so the pass sees the new time when it decides whether to store.
            if (done == 20)
                now = c.afterFirst;
            else if (done == 40)
                now = c.afterSecond;
            else if (done == 45)
                now = c.afterThird;
            return QStringLiteral("Co\tM\t-\t-");
        };
        ImageLibrary library;
        // The clock belongs to this one library, so it needs no restoring, unlike the seams.
        library.clock.uptime = [&] { return now.load(); };
        ImageLibrary::Items items;
        for (int i = 0; i < 45; ++i)
            items << test::readItem(file(QStringLiteral("v%1.mov").arg(i)), MediaKind::video);
        library.assets.set(items);
        const quint64 before = library.assets.revision();
        library.readVideoMakes();
        ASSERT_TRUE(test::waitUntil([&] { return !library.videoMakesRunning; })) << c.name;
        EXPECT_EQ(reads.load(), 45) << c.name;
        // The number of revisions stands for the number of stores, as nothing else changes the
        // assets during the run.
        EXPECT_EQ(int(library.assets.revision() - before), c.applies) << c.name;
        for (const ImageAsset& item : library.assets.get())
            EXPECT_EQ(item.extendedMetadata()->model(), QStringLiteral("M")) << c.name;
    }
}

// --- Sidecars read again

QByteArray sidecar(const QString& attributes, const QString& inner = {})
{
    // A small but well-formed XMP packet around the given values. Simple values go in as
    // attributes and structured ones as inner elements. With no arguments it is a sidecar that can
    // be read but holds nothing.
    return (QStringLiteral("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                           "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
                           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                           "xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" "
                           "xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\" ")
        + attributes + QStringLiteral(">") + inner
        + QStringLiteral("</rdf:Description></rdf:RDF></x:xmpmeta>"))
        .toUtf8();
}

// XMP keeps a title as a list of languages, in which "x-default" marks the text to use when no
// language is asked for. That is why it is an element and not an attribute.
QString title(const QString& text)
{
    return QStringLiteral(
        "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>")
        .arg(text);
}

// With nothing to read the callback runs before the call returns, so the test checks the answer
// without waiting.
TEST_F(LibraryDetailPassesTest, NoUnreadableSidecarAnswersZeroAtOnce)
{
    ImageLibrary library;
    library.assets.set({ test::readItem(file("a.nef"), MediaKind::image) });
    std::optional<int> answer;
    library.rereadUnreadableSidecars([&](int stored) { answer = stored; });
    EXPECT_EQ(answer, 0);
}

TEST_F(LibraryDetailPassesTest, SidecarsNowReadableAreStored)
{
    // Marks an item as having a sidecar that could not be read, and gives it an older sidecar name
    // and title, so that the checks can tell what a new read replaces and what it leaves.
    auto unreadable = [](const char* name) {
        return [name](ExtendedMetadata& e) {
            e.setSidecarUnreadable(QString::fromLatin1(name));
            e.setSidecarName(QStringLiteral("before.xmp"));
            e.setTitle(QStringLiteral("Old title"));
        };
    };
    test::TempFolder& f = m_folder;
    const ImageAsset empty = test::readItem(file("empty.nef"), MediaKind::image, unreadable("empty.xmp"));
    f.write(QStringLiteral("empty.xmp"), sidecar({}));
    // A latitude without a longitude, next to a rating: half a position must not be stored, and
    // must not keep the rating from being stored either.
    const ImageAsset halfPlace = test::readItem(file("half.nef"), MediaKind::image, unreadable("half.xmp"));
    f.write(QStringLiteral("half.xmp"),
        sidecar(QStringLiteral("exif:GPSLatitude=\"51,30.5N\" xmp:Rating=\"2\"")));
    ImageAsset red = test::readItem(file("red.nef"), MediaKind::image, unreadable("red.xmp"));
    // This item has a label of its own, while the sidecar says blue. The plain item after it has
    // none, so the two together show when the sidecar's label is used.
    red.setLabel(LabelColor::red);
    f.write(QStringLiteral("red.xmp"), sidecar(QStringLiteral("xmp:Label=\"Blue\"")));
    const ImageAsset plain = test::readItem(file("plain.nef"), MediaKind::image, unreadable("plain.xmp"));
    f.write(QStringLiteral("plain.xmp"), sidecar(QStringLiteral("xmp:Label=\"Blue\"")));
    const ImageAsset gray = test::readItem(file("gray.nef"), MediaKind::image, unreadable("gray.xmp"));
    f.write(QStringLiteral("gray.xmp"), sidecar(QStringLiteral("xmp:Label=\"Gray\"")));
    const ImageAsset titled = test::readItem(file("titled.nef"), MediaKind::image, unreadable("titled.xmp"));
    f.write(QStringLiteral("titled.xmp"),
        sidecar(QStringLiteral("photoshop:City=\"Lyon\""), title(QStringLiteral("New title"))));
    const ImageAsset still = test::readItem(file("still.nef"), MediaKind::image, unreadable("still.xmp"));
    QDir(f.path()).mkdir(QStringLiteral("still.xmp")); // a folder cannot be read as a file
    const ImageAsset far = test::readItem(file("far.nef"), MediaKind::image, unreadable("far.xmp"));
    f.write(QStringLiteral("far.xmp"), sidecar(QStringLiteral("xmp:Rating=\"5\"")));
    // Has a sidecar beside it but no unreadable mark, so it is not among the items to read again.
    const ImageAsset done = test::readItem(file("done.nef"), MediaKind::image);
    f.write(QStringLiteral("done.xmp"), sidecar(QStringLiteral("xmp:Rating=\"5\"")));

    const QString farPath = far.path();
    ImageLibrary::detailsSeams().driveKnownUnreachable
        = [farPath](const QString& path) { return path == farPath; };
    ImageLibrary library;
    library.assets.set({ empty, halfPlace, red, plain, gray, titled, still, far, done });
    std::optional<int> answer;
    library.rereadUnreadableSidecars([&](int stored) { answer = stored; });
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    // The sidecars of half, red, plain, gray and titled brought values. The empty one was read too
    // and loses its mark, but it is not counted; still and far were not read.
    EXPECT_EQ(*answer, 5);

    const ExtendedMetadata* e = test::itemOf(library, empty.id()).extendedMetadata();
    EXPECT_FALSE(e->sidecarUnreadable());
    // A sidecar without values does not take over the name, while half.xmp, which brought a
    // rating, does.
    EXPECT_EQ(e->sidecarName(), QStringLiteral("before.xmp"));

    const ExtendedMetadata* h = test::itemOf(library, halfPlace.id()).extendedMetadata();
    EXPECT_FALSE(h->latitude());
    EXPECT_FALSE(h->longitude());
    EXPECT_EQ(h->rating(), 2);
    EXPECT_EQ(h->sidecarName(), QStringLiteral("half.xmp"));

    EXPECT_EQ(test::itemOf(library, red.id()).label(), LabelColor::red);
    // The sidecar's label is remembered on its own even though the item keeps its red one.
    EXPECT_EQ(test::itemOf(library, red.id()).extendedMetadata()->sidecarLabel(), 3);
    EXPECT_EQ(test::itemOf(library, plain.id()).label(), LabelColor::blue);
    // The spelling "Gray" is taken for the grey label.
    EXPECT_EQ(test::itemOf(library, gray.id()).label(), LabelColor::grey);
    EXPECT_EQ(test::itemOf(library, gray.id()).extendedMetadata()->sidecarLabel(), 9);

    // The sidecar for this item has no title, so the old one stays. Values are replaced only where
    // the new sidecar gives one, as it does for the titled item.
    EXPECT_EQ(test::itemOf(library, red.id()).extendedMetadata()->title(), QStringLiteral("Old title"));
    const ExtendedMetadata* t = test::itemOf(library, titled.id()).extendedMetadata();
    EXPECT_EQ(t->title(), QStringLiteral("New title"));
    EXPECT_EQ(t->city(), QStringLiteral("Lyon"));

    // A read that fails leaves the mark in place, so the item still counts as one to be read
    // again.
    EXPECT_EQ(
        test::itemOf(library, still.id()).extendedMetadata()->sidecarUnreadable(), QStringLiteral("still.xmp"));
    const ExtendedMetadata* r = test::itemOf(library, far.id()).extendedMetadata();
    EXPECT_EQ(r->sidecarUnreadable(), QStringLiteral("far.xmp"));
    EXPECT_FALSE(r->rating());
    EXPECT_FALSE(test::itemOf(library, done.id()).extendedMetadata()->rating());
    // An equal stamp shows that the item was not touched at all, whereas dropping the mark alone
    // already changes it, as the last check shows.
    EXPECT_EQ(test::itemOf(library, done.id()).metadataStamp(), done.metadataStamp());
    EXPECT_NE(test::itemOf(library, empty.id()).metadataStamp(), empty.metadataStamp());
}

TEST_F(LibraryDetailPassesTest, ASidecarReadThatHangsIsGivenUpAfterTheLimit)
{
    // Shared and captured by value, because the stuck read can go on after the library has given
    // up on it and must still find the gate.
    auto gate = std::make_shared<std::atomic<bool>>(false);
    // Shortened so that the test does not have to sit out the usual limit. The other sidecar must
    // be read within this time.
    ImageLibrary::detailsSeams().sidecarLimit = std::chrono::milliseconds(200);
    ImageLibrary::detailsSeams().readSidecar = [gate](const QString& rawPath) {
        // Stays in the read until the test opens the gate at its end, like a file system that does
        // not answer.
        if (rawPath.endsWith(QLatin1String("hung.nef")))
            while (!*gate)
                std::this_thread::yield();
        return MediaFormats::readSidecar(rawPath);
    };
    auto unreadable = [](const char* name) {
        return [name](ExtendedMetadata& e) { e.setSidecarUnreadable(QString::fromLatin1(name)); };
    };
    const ImageAsset hung = test::readItem(file("hung.nef"), MediaKind::image, unreadable("hung.xmp"));
    m_folder.write(QStringLiteral("hung.xmp"), sidecar(QStringLiteral("xmp:Rating=\"1\"")));
    const ImageAsset fine = test::readItem(file("fine.nef"), MediaKind::image, unreadable("fine.xmp"));
    m_folder.write(QStringLiteral("fine.xmp"), sidecar(QStringLiteral("xmp:Rating=\"4\"")));
    ImageLibrary library;
    library.assets.set({ hung, fine });
    std::optional<int> answer;
    library.rereadUnreadableSidecars([&](int stored) { answer = stored; });
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }, std::chrono::seconds(5)));
    // The sidecar files are on the start-up disk, which has no drive to give up on.
    EXPECT_EQ(*answer, 1);
    // The item given up on keeps its mark and gets no rating, while the other one is stored and
    // makes up the count of 1.
    EXPECT_EQ(test::itemOf(library, hung.id()).extendedMetadata()->sidecarUnreadable(), QStringLiteral("hung.xmp"));
    EXPECT_EQ(test::itemOf(library, fine.id()).extendedMetadata()->rating(), 4);
    *gate = true;
}

// The drive is asked before any sidecar on it is read. If it does not answer, its files are left
// as they are, and the callback still comes, with 0.
TEST_F(LibraryDetailPassesTest, SidecarsOnADriveThatDoesNotAnswerAreNotRead)
{
    std::atomic<int> sidecarReads { 0 };
    // Only counts its calls: the test expects that it is not reached.
    ImageLibrary::detailsSeams().readSidecar = [&](const QString&) {
        ++sidecarReads;
        return MediaFormats::SidecarRead {};
    };
    QStringList probed;
    // Given the root of the drive and not the path of the file, which is what lets one answer
    // stand for both items.
    ImageLibrary::detailsSeams().driveAnswers = [&](const QString& root) {
        probed << root;
        return false;
    };
    auto unreadable = [](ExtendedMetadata& e) { e.setSidecarUnreadable(QStringLiteral("x.xmp")); };
    ImageLibrary library;
    library.assets.set({ test::readItem(QStringLiteral("/mnt/share/a.nef"), MediaKind::image, unreadable),
        test::readItem(QStringLiteral("/mnt/share/b.nef"), MediaKind::image, unreadable) });
    std::optional<int> answer;
    library.rereadUnreadableSidecars([&](int stored) { answer = stored; });
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, 0);
    EXPECT_EQ(sidecarReads.load(), 0);
    // One look at the drive does for all its files.
    EXPECT_EQ(probed, QStringList { QStringLiteral("/mnt/share") });
    for (const ImageAsset& item : library.assets.get())
        EXPECT_EQ(item.extendedMetadata()->sidecarUnreadable(), QStringLiteral("x.xmp"));
}

// --- The passes over real files

class LibraryDetailsOnFilesTest : public test::DetailFixtureTest { };

// An item as it stands before its details are read: the record holds the file's size and a flag
// saying that the rest is still to come. That flag is what makes the detail pass take it.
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

TEST_F(LibraryDetailsOnFilesTest, RealFilesGetTheirDetailsThroughThePasses)
{
    const ImageLibrary::DetailsSeams saved = ImageLibrary::detailsSeams();
    // Goes back to the default functions, so that the real readers work on the files. Only the
    // question to ExifTool is answered by a fake, which makes the result the same on each run.
    ImageLibrary::detailsSeams() = {};
    ImageLibrary::detailsSeams().askVideoMake
        = [](const QString&) -> std::optional<QString> { return QStringLiteral("-\t-\tClipMaker\tClip-9"); };
    const ImageAsset photo = added(path("photo.jpg"), MediaKind::image);
    const ImageAsset song = added(path("song.mp3"), MediaKind::audio);
    const ImageAsset movie = added(path("movie.mov"), MediaKind::video);
    const ImageAsset clip = added(path("clip.mp4"), MediaKind::video);
    // Other programs write the grey label's name either way.
    const QString exiftool = test::findTool(QStringLiteral("exiftool"));
    ASSERT_FALSE(exiftool.isEmpty());
    ASSERT_TRUE(QFile::copy(path("photo.jpg"), path("gray.jpg")));
    // Writes the other spelling, "Gray", into a copy of the photo, so the photo itself keeps its
    // red label. The option to overwrite stops ExifTool from leaving a backup file in the folder.
    ASSERT_EQ(QProcess::execute(exiftool,
                  { QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                      QStringLiteral("-XMP-xmp:Label=Gray"), path("gray.jpg") }),
        0);
    const ImageAsset gray = added(path("gray.jpg"), MediaKind::image);
    ImageLibrary library;
    library.assets.set({ photo, song, movie, clip, gray });
    // Starts the detail pass alone. The audio and video passes follow from it, which is why the
    // wait below covers all of their flags.
    library.readPendingDetails();
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return !library.detailsPassActive() && !library.detailsRunning && !library.audioInfoRunning
                && !library.videoMakesRunning;
        },
        std::chrono::seconds(60)));
    ImageLibrary::detailsSeams() = saved;

    const ImageLibrary::Items& items = library.assets.get();
    for (const ImageAsset& item : items) {
        ASSERT_TRUE(item.extendedMetadata()) << item.path().toStdString();
        // The flag may be false or unset once the details are in, so the check is for "not true".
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
    // A missing mark shows that the video pass passed the movie over, since the detail pass had
    // already given it a model.
    EXPECT_FALSE(m->videoMakeRead());
    // Asked directly, the movie's own boxes give the answer, so ExifTool is not needed.
    EXPECT_FALSE(ImageLibrary::videoMake(path("movie.mov")).askedExifTool);

    const ExtendedMetadata* c = items[3].extendedMetadata();
    // The clip does not name its maker or model, so the faked ExifTool answer is used. Its first
    // two columns are "-", and the values come from the third and fourth.
    EXPECT_EQ(c->make(), QStringLiteral("ClipMaker"));
    EXPECT_EQ(c->model(), QStringLiteral("Clip-9"));
    EXPECT_EQ(c->videoMakeRead(), 2);

    EXPECT_EQ(items[4].label(), LabelColor::grey);
}

} // namespace
} // namespace vt
