#include "adding/FolderScan.h"
#include "adding/ScanStream.h"
#include "adding/SkipCollector.h"
#include "filestate/FileTimes.h"
#include "library/FoundCounter.h"
#include "metadata/ContentType.h"
#include "metadata/MediaFormats.h"
#include "platform/MainDelivery.h"
#include "support/OrdinaryUser.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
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
    QList<FolderScan::Batch> batches;
    QList<std::chrono::milliseconds> pauses;
    QStringList listings;
    FolderScan::Clock::time_point time {};
    std::chrono::milliseconds step { 0 };
    WorkTier::Tier tier = WorkTier::Tier::normal;
    std::function<bool()> cancelled = [] { return false; };
    std::function<void(const FolderScan::Batch&)> onBatch;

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
            const auto now = time;
            time += step;
            return now;
        };
        control.tier = [this] { return tier; };
        control.pause = [this](std::chrono::milliseconds length) { pauses.append(length); };
        control.listingStarted
            = [this](const QString& drive) { listings.append(QStringLiteral("+") + drive); };
        control.listingEnded = [this](const QString& drive) { listings.append(QStringLiteral("-") + drive); };
        FolderScan::walk(root, allowed, skips, found, control);
    }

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

struct FolderScanTest : ::testing::Test {
    test::TempFolder folder;
    QString root = folder.file(QStringLiteral("Trip"));

    QString at(const QString& relative) const { return root + QLatin1Char('/') + relative; }
    void file(const QString& relative, const QByteArray& bytes = "x")
    {
        const QString path = at(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    void link(const QString& target, const QString& relative)
    {
        ASSERT_EQ(
            ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at(relative)).constData()), 0);
    }
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(root)); }
    void TearDown() override
    {
        // Let the temporary folder be removed whatever a test locked.
        ::chmod(QFile::encodeName(at(QStringLiteral("locked"))).constData(), 0700);
    }
};

TEST_F(FolderScanTest, TakesMediaFilesAndSortsOutTheRest)
{
    file(QStringLiteral("a.jpg"));
    file(QStringLiteral("b.JPG"));
    file(QStringLiteral("Icon.jpg"));
    file(QStringLiteral("Icon\r"));
    file(QStringLiteral("clip.mov"));
    file(QStringLiteral("notes.zzz"));
    file(QStringLiteral("photo."));
    file(QStringLiteral(".hidden.jpg"));
    file(QStringLiteral("Thumbs.DB"));
    file(QStringLiteral("raw.XMP"));
    file(QStringLiteral("sub/deeper/d.jpg"));
    file(QStringLiteral("sub/.secret/e.jpg"));
    file(QStringLiteral("Old.LRDATA/f.jpg"));
    file(QStringLiteral("#recycle/g.jpg"));
    file(QStringLiteral("Letter.pages/h.jpg"));
    link(at(QStringLiteral("a.jpg")), QStringLiteral("alias.jpg"));
    link(at(QStringLiteral("sub")), QStringLiteral("sublink"));
    link(root, QStringLiteral("sub/loop"));
    ASSERT_TRUE(test::makeFifo(at(QStringLiteral("pipe.jpg"))));
    ASSERT_TRUE(test::makeSocket(at(QStringLiteral("socket.jpg"))));
    test::makeNullDevice(at(QStringLiteral("null.jpg"))); // where the test may make one

    SkipCollector skips;
    FoundCounter found;
    Walk walk;
    const test::FifoWatchdog watchdog({ at(QStringLiteral("pipe.jpg")) });
    walk.run(root, photosOnly(), &skips, &found);
    EXPECT_FALSE(watchdog.fired());

    EXPECT_EQ(walk.paths(),
        sorted({ at(QStringLiteral("a.jpg")), at(QStringLiteral("b.JPG")), at(QStringLiteral("Icon.jpg")),
            at(QStringLiteral("sub/deeper/d.jpg")) }));
    EXPECT_EQ(found.value(), 4);
    EXPECT_EQ(
        sorted(skips.urls()), sorted({ at(QStringLiteral("notes.zzz")), at(QStringLiteral("photo.")) }));
    EXPECT_EQ(skips.left(), QStringList { at(QStringLiteral("clip.mov")) });
    EXPECT_TRUE(skips.refusedFolders().isEmpty());
    EXPECT_TRUE(skips.cutOff().isEmpty());
    EXPECT_EQ(walk.listings, (QStringList { QStringLiteral("+/"), QStringLiteral("-/") }));

    for (const FolderScan::Batch& batch : walk.batches) {
        for (const ImageAsset& item : batch) {
            ASSERT_TRUE(item.metadata());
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
    ASSERT_EQ(::link(QFile::encodeName(at(QStringLiteral("linked.jpg"))).constData(),
                  QFile::encodeName(at(QStringLiteral("twin.zzz"))).constData()),
        0);
    const struct {
        QString name;
        long nanos;
    } files[] = { { QStringLiteral("plain.jpg"), 123456789 }, { QStringLiteral("linked.jpg"), 987654321 } };
    for (const auto& one : files) {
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
    for (const QByteArray& name : { QByteArray("bad\xff\xfe.jpg"), QByteArray("caf\xe9.jpg"),
             QByteArray("twin\xef\xbf\xbd.jpg") }) // the last is valid UTF-8 for U+FFFD
        ASSERT_EQ(::close(::creat((native + '/' + name).constData(), 0600)), 0);
    ASSERT_EQ(::mkdir((native + "/odd\xff").constData(), 0700), 0);
    ASSERT_EQ(::close(::creat((native + "/odd\xff/inside.jpg").constData(), 0600)), 0);
    const auto shown = [&](const QByteArray& name) { return QFile::decodeName(native + '/' + name); };

    SkipCollector skips;
    Walk walk;
    walk.run(root, photosOnly(), &skips, nullptr);

    EXPECT_EQ(walk.paths(), sorted({ at(QStringLiteral("good.jpg")), shown("twin\xef\xbf\xbd.jpg") }));
    EXPECT_EQ(
        sorted(skips.urls()), sorted({ shown("bad\xff\xfe.jpg"), shown("caf\xe9.jpg"), shown("odd\xff") }));
    EXPECT_TRUE(skips.cutOff().isEmpty());
    EXPECT_TRUE(skips.refusedFolders().isEmpty());
}

// Makes the folders named, each inside the one before, inside the folder open
// as `fd`; the innermost is returned open.
int nest(int fd, const QList<QByteArray>& names)
{
    int current = ::dup(fd);
    for (const QByteArray& name : names) {
        if (current < 0)
            break;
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
    const int file = ::openat(fd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    return file >= 0 && ::write(file, "x", 1) == 1 && ::close(file) == 0;
}

// Removes what `name` holds, however deep, relative to its folder.
void removeAt(int fd, const QByteArray& name)
{
    const int inner = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner >= 0) {
        std::vector<QByteArray> names;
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
    while (length + 201 + 2 < PATH_MAX - 100) {
        levels.append(QByteArray(200, 'f'));
        length += 201;
    }
    levels.append(QByteArray(PATH_MAX - 100 - length - 1, 'f'));
    const int deepest = nest(top, levels);
    ASSERT_GE(deepest, 0);
    QString near = root;
    for (const QByteArray& level : levels)
        near += QLatin1Char('/') + QString::fromLatin1(level);
    ASSERT_EQ(QFile::encodeName(near).size(), PATH_MAX - 100);
    near += QStringLiteral("/near.jpg");
    EXPECT_TRUE(touchAt(deepest, "near.jpg"));
    EXPECT_TRUE(touchAt(deepest, QByteArray(120, 'x') + ".jpg"));
    const int below = nest(deepest, { QByteArray(120, 'g') });
    EXPECT_TRUE(below >= 0 && touchAt(below, "below.jpg"));
    ::close(below);
    ::close(deepest);

    SkipCollector skips;
    Walk walk;
    walk.run(root, photosOnly(), &skips, nullptr);

    EXPECT_EQ(walk.paths(), sorted({ at(QStringLiteral("shallow.jpg")), near }));
    EXPECT_TRUE(skips.urls().isEmpty());
    EXPECT_TRUE(skips.cutOff().isEmpty());
    EXPECT_TRUE(skips.refusedFolders().isEmpty());
}

TEST_F(FolderScanTest, DeepNestingHoldsFewDescriptors)
{
    QString deep = QStringLiteral("d");
    for (int i = 1; i < 300; ++i)
        deep += QStringLiteral("/d");
    file(deep + QStringLiteral("/bottom.jpg"));
    file(QStringLiteral("d/d/side.jpg"));
    // Room for a few more descriptors than are open now, far fewer than the levels.
    const int open = int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
    rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit tight = before;
    tight.rlim_cur = rlim_t(open + 16);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);

    SkipCollector skips;
    Walk walk;
    walk.run(root, photosOnly(), &skips, nullptr);
    ::setrlimit(RLIMIT_NOFILE, &before);

    EXPECT_EQ(walk.paths(),
        sorted({ at(deep + QStringLiteral("/bottom.jpg")), at(QStringLiteral("d/d/side.jpg")) }));
    EXPECT_TRUE(skips.cutOff().isEmpty());
    EXPECT_TRUE(skips.refusedFolders().isEmpty());
}

TEST_F(FolderScanTest, RootsThatAreSystemNamesOrEmptyGiveNothing)
{
    for (const QString& name :
        { QStringLiteral("Thumbs.DB"), QStringLiteral(".cache"), QStringLiteral("Empty") }) {
        SCOPED_TRACE(name.toStdString());
        const QString path = folder.file(name);
        ASSERT_TRUE(QDir().mkpath(path));
        if (name != QStringLiteral("Empty"))
            ASSERT_TRUE(folder.write(name + QStringLiteral("/a.jpg"), "x"));
        SkipCollector skips;
        Walk walk;
        walk.run(path, photosOnly(), &skips, nullptr);
        EXPECT_TRUE(walk.batches.isEmpty());
        EXPECT_TRUE(skips.urls().isEmpty());
        EXPECT_TRUE(skips.cutOff().isEmpty());
        EXPECT_TRUE(skips.refusedFolders().isEmpty());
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
    walk.run(root, {}, &skips, nullptr);
    EXPECT_TRUE(walk.batches.isEmpty());
    EXPECT_EQ(sorted(skips.left()), sorted({ at(QStringLiteral("a.jpg")), at(QStringLiteral("clip.mov")) }));
    EXPECT_EQ(skips.urls(), QStringList { at(QStringLiteral("notes.zzz")) });
}

TEST_F(FolderScanTest, AFileIdentifiedEarlierIsTakenByItsType)
{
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
    EXPECT_EQ(still.sizes(), (QList<qsizetype> { 200, 200, 50 }));

    QDir(root).removeRecursively();
    for (int i = 0; i < 7; ++i)
        file(QStringLiteral("p%1.jpg").arg(i));
    Walk slow;
    slow.step = 100ms;
    slow.run(root, photosOnly(), nullptr, nullptr);
    EXPECT_EQ(slow.sizes(), (QList<qsizetype> { 3, 3, 1 }));
}

TEST_F(FolderScanTest, AHotMachinePausesAfterEachBatch)
{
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
    walk.cancelled = [&] { return ++looks > 230; };
    walk.run(root, photosOnly(), &skips, &found);
    EXPECT_EQ(walk.sizes(), (QList<qsizetype> { 200, 30 }));
    EXPECT_EQ(found.value(), 230);
    EXPECT_TRUE(skips.cutOff().isEmpty());
}

TEST_F(FolderScanTest, AnUnreadableFolderIsRefusedOnce)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    file(QStringLiteral("locked/x.jpg"));
    file(QStringLiteral("a.jpg"));
    const QString locked = at(QStringLiteral("locked"));
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    SkipCollector skips;
    Walk walk;
    walk.run(root, photosOnly(), &skips, nullptr);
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
    EXPECT_TRUE(user.run({ QStringLiteral("FolderScanTest.AnUnreadableFolderIsRefusedOnce") }));
}

TEST_F(FolderScanTest, AFolderThatIsGoneIsCutOff)
{
    SkipCollector skips;
    Walk walk;
    walk.run(folder.file(QStringLiteral("Nowhere")), photosOnly(), &skips, nullptr);
    EXPECT_TRUE(walk.batches.isEmpty());
    EXPECT_EQ(skips.cutOff(), QStringList { folder.file(QStringLiteral("Nowhere")) });
    EXPECT_TRUE(skips.refusedFolders().isEmpty());
}

TEST_F(FolderScanTest, ARootThatVanishesDuringTheWalkIsCutOff)
{
    for (int i = 0; i < 300; ++i)
        file(QStringLiteral("p%1.jpg").arg(i));
    SkipCollector skips;
    Walk walk;
    walk.onBatch = [&](const FolderScan::Batch&) { QDir(root).removeRecursively(); };
    walk.run(root, photosOnly(), &skips, nullptr);
    EXPECT_EQ(walk.sizes().first(), 200);
    EXPECT_EQ(skips.cutOff(), QStringList { root });
}

TEST(SkipCollectorTest, KeepsEachFolderOncePerListByCanonicalPath)
{
    SkipCollector skips({ QStringLiteral("/loose/a.zzz") }, { QStringLiteral("/loose/b.mov") });
    skips.noteScanError(QStringLiteral("/m/x"), EACCES);
    skips.noteScanError(QStringLiteral("/m//x/"), EPERM);
    skips.noteScanError(QStringLiteral("/m/y"), EPERM);
    skips.noteScanError(QStringLiteral("/m/z"), EIO);
    skips.noteScanError(QStringLiteral("/m/./z"), ENXIO);
    skips.note(QStringLiteral("/m/c.zzz"), MediaFormats::Decision::cannotBeAdded, false);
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
    EXPECT_EQ(skips.noExtensionCandidates(),
        (QStringList { QStringLiteral("/a/one"), QStringLiteral("/a/three"), QStringLiteral("/a/four"),
            QStringLiteral("/a/five.") }));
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
    std::shared_ptr<ScanStream> stream;
    stream = ScanStream::start(root, photosOnly(), skips, found, &context, [&] {
        offMain = offMain || !MainDelivery::isMainThread();
        received.append(stream->take());
    });
    ASSERT_TRUE(stream->waitFinished(10s));
    ASSERT_TRUE(test::waitUntil([&] {
        qsizetype n = 0;
        for (const auto& batch : received)
            n += batch.size();
        return n == 450;
    }));
    EXPECT_FALSE(offMain);
    EXPECT_EQ(found->value(), 450);
}

} // namespace
} // namespace vt
