/*
 * Runs FolderScan::walk over trees built in a temporary folder and checks what it hands over and
 * what it records as passed over. Walk ties the scan's hooks to lists and settings, so the clock,
 * pauses, cancelling and work tier are the test's and not the machine's. A SkipCollector beside it
 * gathers files of no kind, files left out, refused folders and folders cut off. Later tests put
 * TestReader between the walk and the file system to count status reads, drop entry types or
 * refuse folders, and compare whole walks as Outcome values. Tree, hooks and reader must be set up
 * before the walk starts.
 */
#include "adding/FolderScan.h"
#include "adding/ScanStream.h"
#include "adding/SkipCollector.h"
#include "details/ItemReader.h"
#include "details/NewItems.h"
#include "filestate/FileNumberIndex.h"
#include "filestate/FileTimes.h"
#include "library/FoundCounter.h"
#include "metadata/ContentType.h"
#include "metadata/MediaFormats.h"
#include "platform/FolderReader.h"
#include "platform/MainDelivery.h"
#include "support/DeepTree.h"
#include "support/OrdinaryUser.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vt {
namespace {

using namespace std::chrono_literals;
using MediaFormats::AddGroup;

MediaFormats::Extensions photosOnly()
{
    return MediaFormats::extensions(AddGroup::photos);
}

// A walk run on the calling thread with a clock that stands still unless told.
struct Walk {
    // The three lists are added to and not cleared by run(), so a second run on the same Walk
    // appends to the first one's results.
    QList<FolderScan::Batch> batches;
    QList<std::chrono::milliseconds> pauses;
    QStringList listings;
    FolderScan::Clock::time_point time {};
    // Added to `time` after each reading of the clock. At 0 no time passes, so batches can close
    // by size alone; at 100 ms the readings are 0, 100, 200 and so on, however fast the machine
    // is.
    std::chrono::milliseconds step { 0 };
    WorkTier::Tier tier = WorkTier::Tier::normal;
    std::function<bool()> cancelled = [] { return false; };
    // Called while a batch is being handed over, after it was recorded; a test can change the tree
    // here, in the middle of a walk.
    std::function<void(const FolderScan::Batch&)> onBatch;
    const FolderReader* reader = nullptr;
    std::optional<int> helpers;

    // Fills a Control whose functions read this object's members at the moment they are called, so
    // they capture `this` and the Walk must stay alive until walk() returns. `skips` and `found`
    // may be null, as several tests pass them.
    void run(const QString& root, const MediaFormats::Extensions& allowed, SkipCollector* skips,
        FoundCounter* found)
    {
        FolderScan::Control control;
        control.cancelled = [this] { return cancelled(); };
        control.deliver = [this](FolderScan::Batch batch) {
            batches.append(batch);
            if (onBatch)
                onBatch(batch);
        };
        control.now = [this] {
            // The reading is taken before the step is added, so the first call gives the starting
            // time itself.
            const auto now = time;
            time += step;
            return now;
        };
        control.tier = [this] { return tier; };
        // Only notes the length and does not sleep, so tests of the pauses take no extra time.
        control.pause = [this](std::chrono::milliseconds length) { pauses.append(length); };
        // Start and end go into one list with a + or - before the drive, so a single comparison
        // checks both the drive and the order: one listing on / reads "+/", "-/".
        control.listingStarted
            = [this](const QString& drive) { listings.append(QStringLiteral("+") + drive); };
        control.listingEnded = [this](const QString& drive) { listings.append(QStringLiteral("-") + drive); };
        control.reader = reader;
        control.helpers = helpers;
        FolderScan::walk(root, allowed, skips, found, control);
    }

    // Sorted, because the order in which a file system lists names is not fixed; expected lists go
    // through sorted() for the same reason.
    QStringList paths() const
    {
        QStringList result;
        for (const FolderScan::Batch& batch : batches) {
            for (const ImageAsset& item : batch)
                result.append(item.path());
        }
        std::sort(result.begin(), result.end());
        return result;
    }
    // The items' paths in the order handed over.
    QStringList order() const
    {
        QStringList result;
        for (const FolderScan::Batch& batch : batches) {
            for (const ImageAsset& item : batch)
                result.append(item.path());
        }
        return result;
    }
    // How many items each batch held, in the order handed over, which shows where batches were
    // closed.
    QList<qsizetype> sizes() const
    {
        QList<qsizetype> result;
        for (const FolderScan::Batch& batch : batches)
            result.append(batch.size());
        return result;
    }
};

QStringList sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// `root` is built from `folder`, so `folder` must stay declared before it: members are initialised
// in the order of declaration.
struct FolderScanTest : ::testing::Test {
    test::TempFolder folder;
    QString root = folder.file(QStringLiteral("Trip"));

    QString at(const QString& relative) const { return root + QLatin1Char('/') + relative; }
    // Makes the folders on the way, then the file, which is closed when `out` goes out of scope.
    // The default content is one byte, which is the size the first test expects of each item. An
    // ASSERT that fails here leaves only this helper; the test itself runs on, marked as failed.
    void file(const QString& relative, const QByteArray& bytes = "x")
    {
        const QString path = at(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    // Media, system files, hidden and skipped folders and names of no kind.
    void mixedFiles()
    {
        // With photos allowed, a.jpg, b.JPG, Icon.jpg and sub/deeper/d.jpg are to be taken,
        // notes.zzz and "photo." recorded as files that cannot be added, and clip.mov as left out.
        // The others must turn up nowhere. Icon.jpg stands beside "Icon\r" to show that the whole
        // name counts and not its beginning.
        for (const char* name : { "a.jpg", "b.JPG", "Icon.jpg", "Icon\r", "clip.mov", "notes.zzz", "photo.",
                 ".hidden.jpg", "Thumbs.DB", "raw.XMP", "sub/deeper/d.jpg", "sub/.secret/e.jpg",
                 "Old.LRDATA/f.jpg", "#recycle/g.jpg", "Letter.pages/h.jpg" })
            file(QString::fromLatin1(name));
    }
    // The target is stored as given and need not exist, so this can make a dangling link as well.
    void link(const QString& target, const QString& relative)
    {
        ASSERT_EQ(
            ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at(relative)).constData()), 0);
    }
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(root)); }
    // Runs before the fixture's members are destroyed, so the folder can be opened again by the
    // time `folder` is. In tests that made no "locked" the chmod fails and changes nothing, which
    // is why its result is not looked at.
    void TearDown() override
    {
        // Let the temporary folder be removed whatever a test locked.
        ::chmod(QFile::encodeName(at(QStringLiteral("locked"))).constData(), 0700);
    }
};

TEST_F(FolderScanTest, TakesMediaFilesAndSortsOutTheRest)
{
    mixedFiles();
    link(at(QStringLiteral("a.jpg")), QStringLiteral("alias.jpg"));
    link(at(QStringLiteral("sub")), QStringLiteral("sublink"));
    // Points back at the root from inside it: a walk that followed links to folders would go round
    // through sub/loop/sub/loop.
    link(root, QStringLiteral("sub/loop"));
    ASSERT_TRUE(test::makeFifo(at(QStringLiteral("pipe.jpg"))));
    ASSERT_TRUE(test::makeSocket(at(QStringLiteral("socket.jpg"))));
    test::makeNullDevice(at(QStringLiteral("null.jpg"))); // where the test may make one

    SkipCollector skips;
    FoundCounter found;
    Walk walk;
    // Opening a FIFO for reading blocks until something opens it for writing, so a walk that
    // opened pipe.jpg would hang. The watchdog has to stand before the walk starts, and a watchdog
    // that fired means the pipe was opened.
    const test::FifoWatchdog watchdog({ at(QStringLiteral("pipe.jpg")) });
    walk.run(root, photosOnly(), &skips, &found);
    EXPECT_FALSE(watchdog.fired());

    EXPECT_EQ(walk.paths(),
        sorted({ at(QStringLiteral("a.jpg")), at(QStringLiteral("b.JPG")), at(QStringLiteral("Icon.jpg")),
            at(QStringLiteral("sub/deeper/d.jpg")) }));
    EXPECT_EQ(found.value(), 4);
    EXPECT_EQ(
        sorted(skips.urls()), sorted({ at(QStringLiteral("notes.zzz")), at(QStringLiteral("photo.")) }));
    // A clip is of a known kind whose group is not allowed here, so it goes to the left-out list
    // and not among the files that cannot be added.
    EXPECT_EQ(skips.left(), QStringList { at(QStringLiteral("clip.mov")) });
    EXPECT_TRUE(skips.refusedFolders().isEmpty());
    EXPECT_TRUE(skips.cutOff().isEmpty());
    EXPECT_EQ(walk.listings, (QStringList { QStringLiteral("+/"), QStringLiteral("-/") }));

    for (const FolderScan::Batch& batch : walk.batches) {
        for (const ImageAsset& item : batch) {
            ASSERT_TRUE(item.metadata());
            // The walk gives an item its size and times but leaves the rest of the details to be
            // read later, which this flag tells.
            EXPECT_TRUE(item.metadata()->detailsPending);
            EXPECT_EQ(item.metadata()->sizeBytes, 1);
            // The whole identity, with what tells the file from a later one given its number.
            ASSERT_TRUE(item.identity());
            EXPECT_EQ(item.identity(), FileIdentity::of(item.path()));
        }
    }
}

TEST_F(FolderScanTest, NewItemsTakeTheirNumberAndTimeFractionsFromTheWalk)
{
    // A plain file is served by the walk's listing; a file with a second hard
    // link is not, and is read on its own.
    file(QStringLiteral("plain.jpg"));
    file(QStringLiteral("linked.jpg"));
    // The second name ends in .zzz, so the walk adds linked.jpg once and does not add its twin.
    ASSERT_EQ(::link(QFile::encodeName(at(QStringLiteral("linked.jpg"))).constData(),
                  QFile::encodeName(at(QStringLiteral("twin.zzz"))).constData()),
        0);
    const struct {
        QString name;
        long nanos;
    } files[] = { { QStringLiteral("plain.jpg"), 123456789 }, { QStringLiteral("linked.jpg"), 987654321 } };
    for (const auto& one : files) {
        // utimensat takes the access time first and the modification time second. Both files share
        // the same whole second and differ only in nanoseconds, so an item that lost the fraction,
        // or got the other file's, would fail below.
        const timespec times[2] = { { 1700000000, 0 }, { 1700000000, one.nanos } };
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(at(one.name)).constData(), times, 0), 0);
    }

    Walk walk;
    walk.run(root, photosOnly(), nullptr, nullptr);
    ASSERT_EQ(walk.paths(), sorted({ at(QStringLiteral("plain.jpg")), at(QStringLiteral("linked.jpg")) }));
    for (const FolderScan::Batch& batch : walk.batches) {
        for (const ImageAsset& item : batch) {
            SCOPED_TRACE(item.path().toStdString());
            // Number, drive and origin, as the file's own identity gives them.
            ASSERT_TRUE(item.identity());
            EXPECT_EQ(item.identity(), FileIdentity::of(item.path()));
            // Read anew from the path, apart from the walk, as the reference for both ways an item
            // can get its times.
            const FileTimes::Fractions read = FileTimes::fractions(item.path());
            ASSERT_TRUE(item.metadata());
            EXPECT_EQ(item.metadata()->modifiedFraction, read.modified);
            EXPECT_EQ(item.metadata()->createdFraction, read.created);
        }
    }
}

TEST_F(FolderScanTest, NamesThatAreNotTextAreListedAndNeverAdded)
{
    file(QStringLiteral("good.jpg"));
    const QByteArray native = QFile::encodeName(root);
    // Made with raw system calls, since a QString cannot carry these bytes unchanged. 0xff never
    // occurs in UTF-8, and 0xe9 would have to be followed by continuation bytes, not by a dot.
    for (const QByteArray& name : { QByteArray("bad\xff\xfe.jpg"), QByteArray("caf\xe9.jpg"),
             QByteArray("twin\xef\xbf\xbd.jpg") }) // the last is valid UTF-8 for U+FFFD
        ASSERT_EQ(::close(::creat((native + '/' + name).constData(), 0600)), 0);
    ASSERT_EQ(::mkdir((native + "/odd\xff").constData(), 0700), 0);
    ASSERT_EQ(::close(::creat((native + "/odd\xff/inside.jpg").constData(), 0600)), 0);
    // Decoding puts U+FFFD in place of bytes that are not UTF-8, so the shown path no longer leads
    // back to the file. The twin's name really holds U+FFFD, survives the round trip and can
    // therefore be added.
    const auto shown = [&](const QByteArray& name) { return QFile::decodeName(native + '/' + name); };

    SkipCollector skips;
    Walk walk;
    walk.run(root, photosOnly(), &skips, nullptr);

    EXPECT_EQ(walk.paths(), sorted({ at(QStringLiteral("good.jpg")), shown("twin\xef\xbf\xbd.jpg") }));
    // The folder with the unreadable name is recorded itself, and inside.jpg appears in neither
    // list: the walk does not go in.
    EXPECT_EQ(
        sorted(skips.urls()), sorted({ shown("bad\xff\xfe.jpg"), shown("caf\xe9.jpg"), shown("odd\xff") }));
    EXPECT_TRUE(skips.cutOff().isEmpty());
    EXPECT_TRUE(skips.refusedFolders().isEmpty());
}

// Makes the folders named, each inside the one before, inside the folder open
// as `fd`; the innermost is returned open.
int nest(int fd, const QList<QByteArray>& names)
{
    // A duplicate, because the loop closes `current` at each step while the caller's descriptor
    // has to stay open. If a folder cannot be made or opened, `current` becomes -1, the loop stops
    // and -1 is returned; otherwise the caller closes the result.
    int current = ::dup(fd);
    for (const QByteArray& name : names) {
        if (current < 0)
            break;
        // Each folder is made and opened relative to its parent's descriptor, so only a single
        // name is passed to the system and the length of the full path does not matter.
        const int next = ::mkdirat(current, name.constData(), 0700) == 0
            ? ::openat(current, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
            : -1;
        ::close(current);
        current = next;
    }
    return current;
}

bool touchAt(int fd, const QByteArray& name)
{
    // O_EXCL makes this fail for a name that exists already, so true means that a new file holding
    // one byte was made.
    const int file = ::openat(fd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    return file >= 0 && ::write(file, "x", 1) == 1 && ::close(file) == 0;
}

// Removes what `name` holds, however deep, relative to its folder.
void removeAt(int fd, const QByteArray& name)
{
    // O_DIRECTORY and O_NOFOLLOW make the open fail for plain files and for links. Those go to the
    // unlink below, and a link's target is never entered.
    const int inner = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner >= 0) {
        // The names are gathered first and the stream is closed before anything is removed, so the
        // folder does not change while it is being read.
        std::vector<QByteArray> names;
        // closedir also closes the descriptor that the stream was made from. The stream gets a
        // duplicate, since `inner` is still needed to remove the children.
        if (DIR* dir = ::fdopendir(::dup(inner))) {
            while (const dirent* entry = ::readdir(dir))
                if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                    names.emplace_back(entry->d_name);
            ::closedir(dir);
        }
        for (const QByteArray& child : names)
            removeAt(inner, child);
        ::close(inner);
        ::unlinkat(fd, name.constData(), AT_REMOVEDIR);
    } else {
        ::unlinkat(fd, name.constData(), 0);
    }
}

TEST_F(FolderScanTest, PathsLongerThanTheSystemAllowsArePassedOverWithoutAWord)
{
    file(QStringLiteral("shallow.jpg"));
    const int top = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(top, 0);
    // Works as a destructor so that the tree goes away even when an ASSERT below ends the test
    // early. It runs before the fixture's temporary folder is removed and goes by descriptors,
    // which reach folders whose paths are too long to pass to the system. The name given is the
    // first level, which holds the others.
    struct Cleanup {
        int top;
        ~Cleanup()
        {
            removeAt(top, QByteArray(200, 'f'));
            ::close(top);
        }
    } cleanup { top };
    // Folders down to 100 bytes short of the limit: a photo's path there still
    // fits, one with a long name beside it does not, nor the folder below.
    QList<QByteArray> levels;
    qsizetype length = QFile::encodeName(root).size();
    // Each level costs 201 bytes, a slash and 200 letters. With PATH_MAX at 4096 and a root of 30
    // bytes, 19 levels bring the length to 3849, where 3849 + 203 is no longer below 3996 and the
    // loop ends.
    while (length + 201 + 2 < PATH_MAX - 100) {
        levels.append(QByteArray(200, 'f'));
        length += 201;
    }
    // Takes up exactly what is left, less one byte for the slash: 4096 - 100 - 3849 - 1 = 146
    // letters in that example, which gives 3996. The loop's spare 2 bytes keep this name from
    // being empty.
    levels.append(QByteArray(PATH_MAX - 100 - length - 1, 'f'));
    const int deepest = nest(top, levels);
    ASSERT_GE(deepest, 0);
    QString near = root;
    for (const QByteArray& level : levels)
        near += QLatin1Char('/') + QString::fromLatin1(level);
    ASSERT_EQ(QFile::encodeName(near).size(), PATH_MAX - 100);
    near += QStringLiteral("/near.jpg");
    EXPECT_TRUE(touchAt(deepest, "near.jpg"));
    // PATH_MAX counts the closing null, so a path may have at most 4095 bytes. "/near.jpg" brings
    // 3996 to 4005 and fits; this name adds 125 and gives 4121, and the folder below adds 121 and
    // gives 4117.
    EXPECT_TRUE(touchAt(deepest, QByteArray(120, 'x') + ".jpg"));
    const int below = nest(deepest, { QByteArray(120, 'g') });
    EXPECT_TRUE(below >= 0 && touchAt(below, "below.jpg"));
    ::close(below);
    ::close(deepest);

    SkipCollector skips;
    Walk walk;
    walk.run(root, photosOnly(), &skips, nullptr);

    EXPECT_EQ(walk.paths(), sorted({ at(QStringLiteral("shallow.jpg")), near }));
    // The photos out of reach are in none of the collector's lists, and their folder counts
    // neither as cut off nor as refused.
    EXPECT_TRUE(skips.urls().isEmpty());
    EXPECT_TRUE(skips.cutOff().isEmpty());
    EXPECT_TRUE(skips.refusedFolders().isEmpty());
}

TEST_F(FolderScanTest, DeepNestingHoldsFewDescriptors)
{
    // One level to start with and 299 more make 300, about 600 bytes of path, so here the depth is
    // tested and not the length.
    QString deep = QStringLiteral("d");
    for (int i = 1; i < 300; ++i)
        deep += QStringLiteral("/d");
    file(deep + QStringLiteral("/bottom.jpg"));
    file(QStringLiteral("d/d/side.jpg"));
    // Room for a few more descriptors than are open now, far fewer than the levels.
    const int open = int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
    rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    // Only the soft limit is lowered. A process may raise that again up to the hard limit, which
    // is how the old value comes back straight after the walk, before the checks.
    rlimit tight = before;
    tight.rlim_cur = rlim_t(open + 16);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);

    SkipCollector skips;
    Walk walk;
    walk.run(root, photosOnly(), &skips, nullptr);
    ::setrlimit(RLIMIT_NOFILE, &before);

    // A walk that kept a descriptor open for each level would need 300 and run out long before
    // bottom.jpg. side.jpg, beside the chain near the top, shows that the upper folders are read
    // in full as well.
    EXPECT_EQ(walk.paths(),
        sorted({ at(deep + QStringLiteral("/bottom.jpg")), at(QStringLiteral("d/d/side.jpg")) }));
    EXPECT_TRUE(skips.cutOff().isEmpty());
    EXPECT_TRUE(skips.refusedFolders().isEmpty());
}

TEST_F(FolderScanTest, PhotosBesideTheSubfolderOfAChainPastWhatPathsNameAreAdded)
{
    ASSERT_TRUE(QDir().mkpath(root));
    const test::DeepTree tree(root, 10000, { 10, 500, 2000, 5000, 9999 });
    ASSERT_TRUE(tree.made());
    // What a path can name is added; the rest is passed over without a word.
    QStringList expected;
    // Strictly less, because size() leaves out the closing null that PATH_MAX counts.
    for (const QString& path : tree.photos())
        if (QFile::encodeName(path).size() < PATH_MAX)
            expected << path;
    ASSERT_GE(expected.size(), 2);

    SkipCollector skips;
    Walk walk;
    walk.run(root, photosOnly(), &skips, nullptr);

    // Told by their names, which hold their depths.
    const auto names = [](const QStringList& paths) {
        QStringList out;
        for (const QString& path : paths)
            out << path.sliced(path.lastIndexOf(QLatin1Char('/')) + 1);
        return out;
    };
    // Both lists are sorted by full path before the names are cut out, so they line up; a mismatch
    // then prints short names and not paths of thousands of bytes.
    EXPECT_EQ(names(walk.paths()), names(sorted(expected)));
    EXPECT_TRUE(skips.urls().isEmpty());
    EXPECT_TRUE(skips.refusedFolders().isEmpty());
}

TEST_F(FolderScanTest, RootsThatAreSystemNamesOrEmptyGiveNothing)
{
    for (const QString& name :
        { QStringLiteral("Thumbs.DB"), QStringLiteral(".cache"), QStringLiteral("Empty") }) {
        SCOPED_TRACE(name.toStdString());
        const QString path = folder.file(name);
        ASSERT_TRUE(QDir().mkpath(path));
        // The first two roots hold a photo that would be added under another root, so nothing
        // coming out shows that the root's own name is judged too. The third is really empty.
        if (name != QStringLiteral("Empty")) {
            ASSERT_TRUE(folder.write(name + QStringLiteral("/a.jpg"), "x"));
        }
        SkipCollector skips;
        Walk walk;
        walk.run(path, photosOnly(), &skips, nullptr);
        EXPECT_TRUE(walk.batches.isEmpty());
        EXPECT_TRUE(skips.urls().isEmpty());
        EXPECT_TRUE(skips.cutOff().isEmpty());
        EXPECT_TRUE(skips.refusedFolders().isEmpty());
        // One start and one end: the listing is reported even when the root gives nothing.
        EXPECT_EQ(walk.listings.size(), 2);
    }
}

TEST_F(FolderScanTest, AnEmptyAllowedSetRecordsEveryFile)
{
    file(QStringLiteral("a.jpg"));
    file(QStringLiteral("clip.mov"));
    file(QStringLiteral("notes.zzz"));
    SkipCollector skips;
    Walk walk;
    // With no extension allowed, a file of a known kind counts as left out, photos included, while
    // notes.zzz remains a file that cannot be added.
    walk.run(root, {}, &skips, nullptr);
    EXPECT_TRUE(walk.batches.isEmpty());
    EXPECT_EQ(sorted(skips.left()), sorted({ at(QStringLiteral("a.jpg")), at(QStringLiteral("clip.mov")) }));
    EXPECT_EQ(skips.urls(), QStringList { at(QStringLiteral("notes.zzz")) });
}

TEST_F(FolderScanTest, AFileIdentifiedEarlierIsTakenByItsType)
{
    // Both files hold the same bytes and have no extension. Only the type remembered for one of
    // them tells them apart, so the walk cannot have gone by content.
    file(QStringLiteral("scan"), "\xFF\xD8\xFF\xE0");
    file(QStringLiteral("other"), "\xFF\xD8\xFF\xE0");
    ContentType::remember(at(QStringLiteral("scan")), QStringLiteral("jpg"));
    SkipCollector skips;
    Walk walk;
    walk.run(root, photosOnly(), &skips, nullptr);
    EXPECT_EQ(walk.paths(), QStringList { at(QStringLiteral("scan")) });
    // Not known yet: left for identification by content.
    EXPECT_EQ(skips.noExtensionCandidates(), QStringList { at(QStringLiteral("other")) });
}

TEST_F(FolderScanTest, BatchesCloseBySizeOrByTime)
{
    for (int i = 0; i < 450; ++i)
        file(QStringLiteral("p%1.jpg").arg(i));
    Walk still;
    still.run(root, photosOnly(), nullptr, nullptr);
    // The clock stands still, so size alone closes a batch: 450 photos give two full batches of
    // 200 and the remaining 50 at the end.
    EXPECT_EQ(still.sizes(), (QList<qsizetype> { 200, 200, 50 }));

    QDir(root).removeRecursively();
    for (int i = 0; i < 7; ++i)
        file(QStringLiteral("p%1.jpg").arg(i));
    Walk slow;
    slow.step = 100ms;
    slow.run(root, photosOnly(), nullptr, nullptr);
    // Seven photos are far from 200, so here the moving clock closed the first two batches; the
    // last one holds what was left when the walk ended.
    EXPECT_EQ(slow.sizes(), (QList<qsizetype> { 3, 3, 1 }));
}

TEST_F(FolderScanTest, AHotMachinePausesAfterEachBatch)
{
    // One more than two full batches, so the walk ends with a batch of one. Two pauses are
    // expected and not three: one after each full batch, none after the last.
    for (int i = 0; i < 401; ++i)
        file(QStringLiteral("p%1.jpg").arg(i));
    const struct {
        WorkTier::Tier tier;
        QList<std::chrono::milliseconds> pauses;
    } cases[] = {
        { WorkTier::Tier::normal, {} },
        { WorkTier::Tier::reduced, { 15ms, 15ms } },
        { WorkTier::Tier::minimal, { 50ms, 50ms } },
    };
    for (const auto& c : cases) {
        Walk walk;
        walk.tier = c.tier;
        walk.run(root, photosOnly(), nullptr, nullptr);
        EXPECT_EQ(walk.sizes(), (QList<qsizetype> { 200, 200, 1 }));
        EXPECT_EQ(walk.pauses, c.pauses);
    }
}

TEST_F(FolderScanTest, ACancelledWalkStopsAndStillHandsOverItsPartialBatch)
{
    for (int i = 0; i < 450; ++i)
        file(QStringLiteral("p%1.jpg").arg(i));
    FoundCounter found;
    SkipCollector skips;
    Walk walk;
    int looks = 0;
    // The first 230 looks answer no and the next one yes. As 230 photos are found, the walk looks
    // once before each: 200 close the first batch and the 30 after it are still handed over.
    walk.cancelled = [&] { return ++looks > 230; };
    walk.run(root, photosOnly(), &skips, &found);
    EXPECT_EQ(walk.sizes(), (QList<qsizetype> { 200, 30 }));
    EXPECT_EQ(found.value(), 230);
    EXPECT_TRUE(skips.cutOff().isEmpty());
}

TEST_F(FolderScanTest, AnUnreadableFolderIsRefusedOnce)
{
    // Permission bits do not hold root back, so the folder would be read and nothing refused.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    file(QStringLiteral("locked/x.jpg"));
    file(QStringLiteral("a.jpg"));
    const QString locked = at(QStringLiteral("locked"));
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    SkipCollector skips;
    Walk walk;
    walk.run(root, photosOnly(), &skips, nullptr);
    // The second walk uses the same collector and the same Walk: a.jpg is therefore there twice,
    // while the locked folder must be recorded only once.
    walk.run(root, photosOnly(), &skips, nullptr);
    EXPECT_EQ(walk.paths(), QStringList({ at(QStringLiteral("a.jpg")), at(QStringLiteral("a.jpg")) }));
    EXPECT_EQ(skips.refusedFolders(), (QList<SkipCollector::Refused> { { locked, EACCES } }));
    EXPECT_TRUE(skips.cutOff().isEmpty());

    // The locked folder as the root itself.
    SkipCollector rootSkips;
    Walk rootWalk;
    rootWalk.run(locked, photosOnly(), &rootSkips, nullptr);
    EXPECT_TRUE(rootWalk.batches.isEmpty());
    EXPECT_EQ(rootSkips.refusedFolders(), (QList<SkipCollector::Refused> { { locked, EACCES } }));
}

// Root reads every folder: the refusal test runs again as an ordinary user.
TEST(FolderScanAsUserTest, AnUnreadableFolderIsRefusedForAnOrdinaryUser)
{
    const test::OrdinaryUser user;
    if (!user.unavailable().isEmpty())
        GTEST_SKIP() << user.unavailable().toStdString();
    // The test is picked by its name in a string, which has to be changed along with the name of
    // the test above.
    EXPECT_TRUE(user.run({ QStringLiteral("FolderScanTest.AnUnreadableFolderIsRefusedOnce") }));
}

TEST_F(FolderScanTest, AFolderThatIsGoneIsCutOff)
{
    SkipCollector skips;
    Walk walk;
    walk.run(folder.file(QStringLiteral("Nowhere")), photosOnly(), &skips, nullptr);
    EXPECT_TRUE(walk.batches.isEmpty());
    // The folder was never made. A path that does not exist is recorded as cut off, apart from the
    // folders that permissions refuse.
    EXPECT_EQ(skips.cutOff(), QStringList { folder.file(QStringLiteral("Nowhere")) });
    EXPECT_TRUE(skips.refusedFolders().isEmpty());
}

TEST_F(FolderScanTest, ARootThatVanishesDuringTheWalkIsCutOff)
{
    for (int i = 0; i < 300; ++i)
        file(QStringLiteral("p%1.jpg").arg(i));
    SkipCollector skips;
    Walk walk;
    // The tree goes away while the first batch is being handed over, with 100 photos still to
    // come. Only the size of that first batch is fixed below; what comes after it is left open.
    walk.onBatch = [&](const FolderScan::Batch&) { QDir(root).removeRecursively(); };
    walk.run(root, photosOnly(), &skips, nullptr);
    EXPECT_EQ(walk.sizes().first(), 200);
    EXPECT_EQ(skips.cutOff(), QStringList { root });
}

TEST(SkipCollectorTest, KeepsEachFolderOncePerListByCanonicalPath)
{
    // The two lists given here start off the files that cannot be added and the files left out;
    // what is noted later is appended to them.
    SkipCollector skips({ QStringLiteral("/loose/a.zzz") }, { QStringLiteral("/loose/b.mov") });
    skips.noteScanError(QStringLiteral("/m/x"), EACCES);
    // The same folder as /m/x once the path is cleaned, so it is not added again, and the error
    // noted first, EACCES, is the one kept. EACCES and EPERM make a folder refused; EIO and ENXIO
    // make it cut off.
    skips.noteScanError(QStringLiteral("/m//x/"), EPERM);
    skips.noteScanError(QStringLiteral("/m/y"), EPERM);
    skips.noteScanError(QStringLiteral("/m/z"), EIO);
    skips.noteScanError(QStringLiteral("/m/./z"), ENXIO);
    skips.note(QStringLiteral("/m/c.zzz"), MediaFormats::Decision::cannotBeAdded, false);
    // Files, unlike folders, are not checked for repeats: c.zzz is expected twice. l.jpg, noted
    // with the decision `skip`, ends up in none of the lists.
    skips.note(QStringLiteral("/m/c.zzz"), MediaFormats::Decision::cannotBeAdded, false);
    skips.note(QStringLiteral("/m/l.jpg"), MediaFormats::Decision::skip, true);
    skips.note(QStringLiteral("/m/d.mov"), MediaFormats::Decision::leftOut, false);
    EXPECT_EQ(skips.refusedFolders(),
        (QList<SkipCollector::Refused> {
            { QStringLiteral("/m/x"), EACCES }, { QStringLiteral("/m/y"), EPERM } }));
    EXPECT_EQ(skips.cutOff(), QStringList { QStringLiteral("/m/z") });
    EXPECT_EQ(skips.urls(),
        (QStringList {
            QStringLiteral("/loose/a.zzz"), QStringLiteral("/m/c.zzz"), QStringLiteral("/m/c.zzz") }));
    EXPECT_EQ(skips.left(), (QStringList { QStringLiteral("/loose/b.mov"), QStringLiteral("/m/d.mov") }));
}

TEST(SkipCollectorTest, IdentifiedFilesLeaveTheFilesThatCannotBeAdded)
{
    SkipCollector skips({ QStringLiteral("/a/one"), QStringLiteral("/a/two.zzz"), QStringLiteral("/a/three"),
                            QStringLiteral("/a/four"), QStringLiteral("/a/five.") },
        { QStringLiteral("/a/x.mov") });
    // A name that ends in a dot counts as having no extension, so five. is a candidate, while
    // two.zzz is not.
    EXPECT_EQ(skips.noExtensionCandidates(),
        (QStringList { QStringLiteral("/a/one"), QStringLiteral("/a/three"), QStringLiteral("/a/four"),
            QStringLiteral("/a/five.") }));
    // The first list holds files that turned out to be addable: /a/three leaves the collector. The
    // second holds files whose kind is left out: /a/one moves to the end of that list. The others
    // keep their order.
    skips.identified({ QStringLiteral("/a/three") }, { QStringLiteral("/a/one") });
    EXPECT_EQ(skips.urls(),
        (QStringList {
            QStringLiteral("/a/two.zzz"), QStringLiteral("/a/four"), QStringLiteral("/a/five.") }));
    EXPECT_EQ(skips.left(), (QStringList { QStringLiteral("/a/x.mov"), QStringLiteral("/a/one") }));
}

TEST_F(FolderScanTest, TheStreamHandsBatchesToTheMainThread)
{
    for (int i = 0; i < 450; ++i)
        file(QStringLiteral("p%1.jpg").arg(i));
    auto skips = std::make_shared<SkipCollector>();
    auto found = std::make_shared<FoundCounter>();
    QObject context;
    QList<FolderScan::Batch> received;
    bool offMain = false;
    // Declared before it is assigned, because the callback captures it by reference and calls
    // take() on it; it has to be filled before the first callback runs.
    std::shared_ptr<ScanStream> stream;
    stream = ScanStream::start(root, photosOnly(), skips, found, &context, [&] {
        offMain = offMain || !MainDelivery::isMainThread();
        received.append(stream->take());
    });
    ASSERT_TRUE(stream->waitFinished(10s));
    // The end of the scan and the arrival of its batches are waited for separately, as a finished
    // scan does not mean that the main thread has run its callbacks. Items are added up and not
    // batches, so how they were split does not matter.
    ASSERT_TRUE(test::waitUntil([&] {
        qsizetype n = 0;
        for (const auto& batch : received)
            n += batch.size();
        return n == 450;
    }));
    EXPECT_FALSE(offMain);
    EXPECT_EQ(found->value(), 450);
}

// Reads folders as the system does, counting what the walk reads; told so, it
// gives no types, as some file systems do, refuses to list some folders, or
// holds the walk's first status until a helper has read one.
class TestReader : public FolderReader {
public:
    bool noTypes = false;
    // Folders, by device and file number, whose listing fails with EACCES.
    std::vector<std::pair<dev_t, ino_t>> refused;
    // When set, calls of status() from another thread count as a helper's, and the first call from
    // this thread waits for one of those. Left empty, no call waits.
    std::optional<std::thread::id> walkThread;

    // The reader's functions are const and may run on several threads at once, so the counters are
    // mutable and atomic.
    mutable std::atomic<int> statuses { 0 };
    mutable std::atomic<int> helperStatuses { 0 };

    Listing list(int fd) const override
    {
        {
            const std::lock_guard guard(m_lock);
            m_mostOpen = std::max(m_mostOpen, openDescriptors());
        }
        // Only a descriptor is passed in, without a path, so the folder is recognised by device
        // and file number, which together name one file on the system.
        struct stat info { };
        ::fstat(fd, &info);
        for (const auto& [device, inode] : refused)
            if (info.st_dev == device && info.st_ino == inode)
                return Listing { {}, EACCES };
        Listing listing = FolderReader::list(fd);
        // The real listing is read first and only the types are blanked, so names and order are
        // the same as with types and two walks can be compared entry by entry.
        if (noTypes)
            for (Name& name : listing.names)
                name.type = DT_UNKNOWN;
        return listing;
    }

    std::optional<struct statx> status(int fd, const QByteArray& name) const override
    {
        ++statuses;
        if (walkThread) {
            std::unique_lock guard(m_lock);
            // The count goes up under the same lock that the waiting thread uses, so a helper's
            // call cannot slip in between its look at the count and its sleep.
            if (std::this_thread::get_id() != *walkThread) {
                ++helperStatuses;
                m_helped.notify_all();
            } else if (!m_waited) {
                m_waited = true;
                // Gives up the lock while it waits, so helpers can get in, and returns at once if
                // one has been here already. The 30 seconds keep a walk whose helpers read nothing
                // from hanging; the test then fails on the count.
                m_helped.wait_for(guard, std::chrono::seconds(30), [&] { return helperStatuses > 0; });
            }
        }
        return FolderReader::status(fd, name);
    }

    int mostOpen() const
    {
        const std::lock_guard guard(m_lock);
        return m_mostOpen;
    }

    static int openDescriptors()
    {
        return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
    }

    // Looks up the folder's numbers at once, so the folder must exist by now and must not be made
    // anew before the walk.
    void refuse(const QString& folder)
    {
        struct stat info { };
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
        refused.emplace_back(info.st_dev, info.st_ino);
    }

private:
    mutable std::mutex m_lock;
    mutable std::condition_variable m_helped;
    mutable bool m_waited = false;
    mutable int m_mostOpen = 0;
};

// What a walk found and recorded, to compare walks whole.
struct Outcome {
    // Kept in the order handed over and not sorted, so two outcomes are equal only if their order,
    // their batches and everything recorded beside them agree.
    QStringList order;
    QList<qsizetype> sizes;
    QStringList urls;
    QStringList left;
    QList<SkipCollector::Refused> refused;
    QStringList cutOff;
    qint64 found = 0;

    bool operator==(const Outcome&) const = default;
};

// Each call has its own collector, counter and Walk, so outcomes do not mix. Without a number of
// helpers the scan's setting stays unset.
Outcome walkOnce(const QString& root, const MediaFormats::Extensions& allowed, const TestReader& reader,
    std::optional<int> helpers = std::nullopt)
{
    SkipCollector skips;
    FoundCounter found;
    Walk walk;
    walk.reader = &reader;
    walk.helpers = helpers;
    walk.run(root, allowed, &skips, &found);
    return { walk.order(), walk.sizes(), skips.urls(), skips.left(), skips.refusedFolders(), skips.cutOff(),
        found.value() };
}

// GoogleTest finds this by the type's namespace and calls it when a comparison of outcomes fails,
// so it has to stay in the same namespace as Outcome. One path to a line makes two long walks easy
// to compare.
void PrintTo(const Outcome& outcome, std::ostream* out)
{
    *out << outcome.order.join(u'\n').toStdString() << "\nnot added:\n"
         << outcome.urls.join(u'\n').toStdString() << "\nleft out:\n"
         << outcome.left.join(u'\n').toStdString() << "\n";
}

TEST_F(FolderScanTest, AListingWithoutTypesGivesTheSameWalk)
{
    mixedFiles();
    file(QStringLiteral("scan"), "\xFF\xD8\xFF\xE0");
    file(QStringLiteral("other"), "\xFF\xD8\xFF\xE0");
    ContentType::remember(at(QStringLiteral("scan")), QStringLiteral("jpg"));
    link(at(QStringLiteral("a.jpg")), QStringLiteral("alias.jpg"));
    link(at(QStringLiteral("sub")), QStringLiteral("sublink"));
    link(root, QStringLiteral("sub/loop"));
    // A link whose target does not exist. It is expected in no list, like the other links.
    link(at(QStringLiteral("nowhere")), QStringLiteral("dangling.jpg"));
    ASSERT_TRUE(test::makeFifo(at(QStringLiteral("pipe.jpg"))));
    const QByteArray native = QFile::encodeName(root);
    ASSERT_EQ(::close(::creat((native + "/bad\xff.jpg").constData(), 0600)), 0);
    ASSERT_EQ(::mkdir((native + "/odd\xff").constData(), 0700), 0);
    ASSERT_EQ(::close(::creat((native + "/odd\xff/inside.jpg").constData(), 0600)), 0);
    const test::FifoWatchdog watchdog({ at(QStringLiteral("pipe.jpg")) });

    TestReader typed;
    // The reference, walked with the types that the listing gives. It is checked in full here,
    // because the walks below are only compared with it and would repeat its mistakes.
    const Outcome listed = walkOnce(root, photosOnly(), typed);
    EXPECT_EQ(sorted(listed.order),
        sorted({ at(QStringLiteral("a.jpg")), at(QStringLiteral("b.JPG")), at(QStringLiteral("Icon.jpg")),
            at(QStringLiteral("sub/deeper/d.jpg")), at(QStringLiteral("scan")) }));
    EXPECT_EQ(sorted(listed.urls),
        sorted({ at(QStringLiteral("notes.zzz")), at(QStringLiteral("photo.")), at(QStringLiteral("other")),
            QFile::decodeName(native + "/bad\xff.jpg"), QFile::decodeName(native + "/odd\xff") }));
    EXPECT_EQ(listed.left, QStringList { at(QStringLiteral("clip.mov")) });

    // Without types the walk has to ask for each entry's status to tell files, folders, links and
    // pipes apart. This runs once with no helper and once with two, and both must equal the
    // reference to the last detail.
    for (const std::optional<int> helpers : { std::optional<int>(0), std::optional<int>(2) }) {
        SCOPED_TRACE(helpers ? *helpers : -1);
        TestReader untyped;
        untyped.noTypes = true;
        EXPECT_EQ(walkOnce(root, photosOnly(), untyped, helpers), listed);
    }
    EXPECT_FALSE(watchdog.fired());
}

TEST_F(FolderScanTest, TheWalkReadsAStatusOnlyForFilesItAddsOrWhereTheListingHasNoType)
{
    for (int i = 0; i < 5; ++i)
        file(QStringLiteral("p%1.jpg").arg(i));
    for (int i = 0; i < 3; ++i)
        file(QStringLiteral("n%1.zzz").arg(i));
    file(QStringLiteral("c1.mov"));
    file(QStringLiteral("c2.mov"));
    file(QStringLiteral("sub/q1.jpg"));
    file(QStringLiteral("sub/q2.jpg"));
    file(QStringLiteral("sub/m.zzz"));
    file(QStringLiteral("Letter.pages/h.jpg"));
    file(QStringLiteral("Thumbs.db"));
    file(QStringLiteral("raw.xmp"));
    file(QStringLiteral(".hidden.jpg"));
    link(at(QStringLiteral("p0.jpg")), QStringLiteral("alias.jpg"));
    ASSERT_TRUE(test::makeFifo(at(QStringLiteral("pipe.jpg"))));

    // With types, links, the pipe and files of no allowed kind are sorted out without a status: 5
    // photos in the root and 2 in sub make 7. Without types the sum comes to 17, with the photos
    // counted once and not read a second time when they are added.
    const struct {
        bool noTypes;
        int statuses;
    } cases[] = {
        // Once for each file added.
        { false, 7 },
        // Once for each entry listed but system names (hidden ones are not
        // listed, nor what is inside a package), a file added included.
        { true, 5 + 3 + 2 + 1 + 1 + 1 + 1 + 3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.noTypes);
        TestReader reader;
        reader.noTypes = c.noTypes;
        const Outcome outcome = walkOnce(root, photosOnly(), reader);
        EXPECT_EQ(outcome.found, 7);
        // The four are n0, n1 and n2 and sub/m.zzz; the two left out are the clips. The alias, the
        // pipe and the package are in neither list.
        EXPECT_EQ(outcome.urls.size(), 4);
        EXPECT_EQ(outcome.left.size(), 2);
        EXPECT_EQ(reader.statuses, c.statuses);
    }
}

TEST_F(FolderScanTest, AFolderThatCannotBeListedIsRefusedAndTheWalkGoesOn)
{
    file(QStringLiteral("a.jpg"));
    file(QStringLiteral("locked/x.jpg"));
    file(QStringLiteral("deep/inner/y.jpg"));
    file(QStringLiteral("deep/z.jpg"));
    for (int i = 0; i < 100; ++i)
        file(QStringLiteral("many/f%1/p.jpg").arg(i));
    for (const bool noTypes : { false, true }) {
        for (const int helpers : { 0, 3 }) {
            SCOPED_TRACE(noTypes ? "without types" : "with types");
            SCOPED_TRACE(helpers);
            TestReader reader;
            reader.noTypes = noTypes;
            // Refused by the reader and not by permission bits, so this also works when the tests
            // run as root.
            reader.refuse(at(QStringLiteral("locked")));
            reader.refuse(at(QStringLiteral("deep/inner")));
            reader.refuse(at(QStringLiteral("many/f77")));
            const Outcome outcome = walkOnce(root, photosOnly(), reader, helpers);
            // a.jpg and deep/z.jpg make 2, and the hundred folders under `many` give 99 without
            // f77. The photo beside a refused folder and those in the folders around it are still
            // added.
            EXPECT_EQ(outcome.found, 2 + 99);
            EXPECT_FALSE(outcome.order.contains(at(QStringLiteral("locked/x.jpg"))));
            QList<SkipCollector::Refused> refused = outcome.refused;
            // The order of refusals is not what is tested here, so they are sorted by path before
            // the comparison.
            std::sort(refused.begin(), refused.end(),
                [](const SkipCollector::Refused& a, const SkipCollector::Refused& b) {
                    return a.path < b.path;
                });
            EXPECT_EQ(refused,
                (QList<SkipCollector::Refused> { { at(QStringLiteral("deep/inner")), EACCES },
                    { at(QStringLiteral("locked")), EACCES }, { at(QStringLiteral("many/f77")), EACCES } }));
            EXPECT_TRUE(outcome.cutOff.isEmpty());
        }
    }
}

TEST_F(FolderScanTest, HelpersKeepTheListingsOrder)
{
    // Folders among the files, deep enough that the walk goes into one while
    // the entries after it are being judged.
    for (int i = 0; i < 150; ++i)
        file(QString::fromLatin1(i % 7 == 0 ? "c%1.mov" : i % 2 ? "n%1.zzz" : "p%1.jpg").arg(i));
    for (int f = 0; f < 12; ++f) {
        for (int i = 0; i < 80; ++i)
            file(QStringLiteral("f%1/%2.%3").arg(f).arg(i).arg(i % 3 ? "jpg" : "zzz"));
        for (int g = 0; g < 2; ++g)
            for (int i = 0; i < 40; ++i)
                file(QStringLiteral("f%1/g%2/%3.jpg").arg(f).arg(g).arg(i));
    }
    TestReader alone;
    const Outcome reference = walkOnce(root, photosOnly(), alone, 0);
    // Each f folder has 53 photos of its own and 80 in its two subfolders: 12 times 133 plus 64 is
    // 1660. Files of no kind come to 12 times 27 plus 64, or 388. Both checks make sure that the
    // tree is big enough for the comparison to mean something.
    ASSERT_GT(reference.found, 1000);
    ASSERT_GT(reference.urls.size(), 300);
    for (const int helpers : { 1, 3 }) {
        SCOPED_TRACE(helpers);
        TestReader reader;
        // The walk runs on this thread, so its first status read is held until a helper has read
        // one. Otherwise the walk could be through before a helper gets its turn, and the count
        // checked below would depend on luck.
        reader.walkThread = std::this_thread::get_id();
        EXPECT_EQ(walkOnce(root, photosOnly(), reader, helpers), reference);
        // The helpers did judge.
        EXPECT_GT(reader.helperStatuses, 0);
    }
}

TEST_F(FolderScanTest, DeepFoldersFullOfFilesHoldFewDescriptors)
{
    QString deep = QStringLiteral("d");
    // Each of 60 nested folders gets 100 photos beside the next folder, 6000 in all, so there is
    // work for the helpers at each depth.
    for (int level = 0; level < 60; ++level) {
        for (int i = 0; i < 100; ++i)
            file(deep + QStringLiteral("/p%1.jpg").arg(i));
        deep += QStringLiteral("/d");
    }
    const int open = TestReader::openDescriptors();
    rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit tight = before;
    // The limit leaves far fewer descriptors than one for each of the 60 levels, with three
    // helpers at work besides. Running out would show as a folder cut off or refused, or as photos
    // missing from the 6000.
    tight.rlim_cur = rlim_t(open + 32);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);

    TestReader reader;
    const Outcome outcome = walkOnce(root, photosOnly(), reader, 3);
    ::setrlimit(RLIMIT_NOFILE, &before);

    EXPECT_EQ(outcome.found, 6000);
    EXPECT_TRUE(outcome.cutOff.isEmpty());
    EXPECT_TRUE(outcome.refused.isEmpty());
    EXPECT_LE(reader.mostOpen(), open + 24);
}

TEST_F(FolderScanTest, WhereEachFileAddedWasSeenIsNoted)
{
    // 300 is more than the 200 that fill a batch and 3 far fewer, so files are looked up from a
    // walk of several batches and from a small one.
    for (const int files : { 3, 300 }) {
        SCOPED_TRACE(files);
        QDir(root).removeRecursively();
        for (int i = 0; i < files; ++i)
            file(QStringLiteral("p%1.jpg").arg(i));
        Walk walk;
        walk.helpers = 2;
        walk.run(root, photosOnly(), nullptr, nullptr);
        const QStringList paths = walk.order();
        ASSERT_EQ(paths.size(), files);
        for (const QString& path : paths) {
            struct stat info { };
            ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
            // Looks the file up by its number in the index that the whole process shares. Nothing
            // but the walk gave the index these files in this test, and the number comes from a
            // stat of the path, apart from the walk.
            EXPECT_EQ(FileNumberIndex::shared().path(root, quint64(info.st_ino)).path, path);
        }
    }
}

TEST_F(FolderScanTest, ExtensionsAreTakenInLowerCaseWhateverTheirLetters)
{
    // Extensions of every length one after another, one lowered beyond ASCII
    // (the Kelvin sign lowers to k), one that no letter lowers into a kind,
    // and a file known by its type among them.
    for (const QString& name : { QStringLiteral("a.JPG"), QStringLiteral("b.Jpeg"), QStringLiteral("c.tiff"),
             QStringLiteral("d.M\u212AV"), QStringLiteral("e.t\u0131f"), QStringLiteral("f.PNG"),
             QStringLiteral("g.jpg"), QStringLiteral("scan"), QStringLiteral("h.HEIC") })
        file(name);
    ContentType::remember(at(QStringLiteral("scan")), QStringLiteral("jpg"));
    MediaFormats::Extensions allowed = photosOnly();
    // The name with the Kelvin sign lowers to mkv, a video extension, so videos have to be allowed
    // for it to be taken.
    allowed.unite(MediaFormats::extensions(AddGroup::videos));

    for (const int helpers : { 0, 2 }) {
        SCOPED_TRACE(helpers);
        SkipCollector skips;
        Walk walk;
        walk.helpers = helpers;
        walk.run(root, allowed, &skips, nullptr);
        EXPECT_EQ(walk.paths(),
            sorted({ at(QStringLiteral("a.JPG")), at(QStringLiteral("b.Jpeg")), at(QStringLiteral("c.tiff")),
                at(QStringLiteral("d.M\u212AV")), at(QStringLiteral("f.PNG")), at(QStringLiteral("g.jpg")),
                at(QStringLiteral("scan")), at(QStringLiteral("h.HEIC")) }));
        // The dotless i is a lower-case letter already and stays as it is, so the extension does
        // not become tif and the file counts as one of no kind.
        EXPECT_EQ(skips.urls(), QStringList { at(QStringLiteral("e.t\u0131f")) });
        // The type known of the file is left as it was.
        EXPECT_EQ(ContentType::known(at(QStringLiteral("scan"))), QStringLiteral("jpg"));
    }
}

TEST_F(FolderScanTest, ItemsAreNamedAndTypedAsAnyNewItem)
{
    const QStringList names = { QStringLiteral("a.jpg"), QStringLiteral("b.JPG"), QStringLiteral("c.jpeg"),
        QStringLiteral("d.mov"), QStringLiteral("e.MP4"), QStringLiteral("f.mp3"), QStringLiteral("g.pdf"),
        QStringLiteral("h.heic"), QStringLiteral("scan") };
    for (const QString& name : names)
        file(name);
    file(QStringLiteral("more/i.jpg"));
    ContentType::remember(at(QStringLiteral("scan")), QStringLiteral("jpg"));
    // The union of the extensions of each group, so that photos, clips, sound and documents all
    // come through the walk and can be compared.
    MediaFormats::Extensions allowed;
    for (const MediaFormats::AddGroup group : MediaFormats::allAddGroups())
        allowed.unite(MediaFormats::extensions(group));

    Walk walk;
    walk.run(root, allowed, nullptr, nullptr);
    // The one more is more/i.jpg, an item from a subfolder. The count comes first, because the
    // loops below would pass over a missing item without failing.
    ASSERT_EQ(walk.paths().size(), names.size() + 1);
    for (const FolderScan::Batch& batch : walk.batches) {
        for (const ImageAsset& item : batch) {
            SCOPED_TRACE(item.path().toStdString());
            // The same file made into an item on its own, outside a walk. It gets a null id, as
            // ids are not compared; extension, type, kind and drive must come out alike whichever
            // way the item was made.
            const ImageAsset alone = NewItems::bare(QUuid(), item.path());
            EXPECT_EQ(item.fileExtension(), alone.fileExtension());
            EXPECT_EQ(item.contentType(), alone.contentType());
            EXPECT_EQ(item.mediaKind(), alone.mediaKind());
            EXPECT_EQ(item.volumeRoot(), alone.volumeRoot());
            ASSERT_TRUE(item.metadata());
            EXPECT_EQ(item.metadata()->typeDescription, ItemReader::typeName(alone.fileExtension()));
        }
    }
}

} // namespace
} // namespace vt
