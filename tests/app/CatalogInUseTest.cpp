/*
 * Checks the in-use marker, a binary property list inside a catalog package that names the
 * machine, user, process and session that has it open. The tests follow it through writing,
 * reading, the decision whether it still holds the catalog, removal by its session, and the words
 * shown to the user. The decisions take the time and a Liveness value as arguments, so many tests
 * feed them a fixed clock and made-up processes, while others use this process, its parent and
 * /proc. A marker of this machine is judged by its process and package, one of another machine by
 * its age.
 */
#include "catalog/CatalogInUse.h"
#include "app/InUseWords.h"
#include "platform/BinaryPlist.h"
#include "platform/ProcessStart.h"
#include "support/OrdinaryUser.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {
namespace {

using CatalogInUse::Marker;

// Marker ages are counted back from this fixed moment, so the limits can be tested to the second
// whatever the real clock says.
const QDateTime kNow = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// A complete marker as another machine would leave it: its machine ID differs from the "THIS" used
// below, and at 30 seconds old it is still fresh. Pid 4242 is the one the made-up liveness checks
// report as running. The last two fields, the package identity and the process start, stay unset,
// so it encodes to seven keys.
Marker sample()
{
    return Marker { QStringLiteral("11111111-2222-3333-4444-555555555555"), QStringLiteral("studio"),
        QStringLiteral("ana"), QStringLiteral("Ana Lima"), 4242, QStringLiteral("SESSION-A"),
        kNow.addSecs(-30), {}, {} };
}

// A package is a plain directory, and the marker goes inside it. The returned path lies in the
// given folder, so the folder has to outlive its use.
QString makePackage(const test::TempFolder& folder)
{
    const QString package = folder.file(QStringLiteral("Trip.vantorelle"));
    QDir().mkpath(package);
    return package;
}

TEST(CatalogInUseTest, WritesABinaryListThatReadsBack)
{
    test::TempFolder folder;
    const QString package = makePackage(folder);
    const Marker marker = sample();
    ASSERT_TRUE(CatalogInUse::write(marker, package));

    QFile file(package + QStringLiteral("/.vantorelle-in-use.plist"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // "bplist00" is the header of a binary property list; an XML list would fail here although a
    // general reader might accept it.
    EXPECT_TRUE(bytes.startsWith("bplist00"));
    const PlistValue root = BinaryPlist::read(bytes);
    ASSERT_TRUE(root.isDictionary());
    // The optional keys "package" and "processStart" are missing from this list because the sample
    // leaves both unset.
    EXPECT_EQ(root.toDictionary().keys(),
        (QStringList { "computer", "fullName", "machineID", "pid", "refreshed", "session", "user" }));
    // The stored types matter as much as the values: decoding turns down a pid stored as text and
    // a date stored as a number.
    EXPECT_TRUE(root.value(QStringLiteral("pid")).isInteger());
    EXPECT_TRUE(root.value(QStringLiteral("refreshed")).isDate());

    const auto back = CatalogInUse::read(package);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, marker);
    // Nothing but the marker was left in the package.
    EXPECT_EQ(QDir(package).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { ".vantorelle-in-use.plist" });
}

TEST(CatalogInUseTest, DamagedOrIncompleteMarkersCountAsNone)
{
    PlistValue::Dictionary good = BinaryPlist::read(CatalogInUse::encode(sample())).toDictionary();
    // The unchanged dictionary has to decode first; otherwise the failures below could come from
    // the round trip and not from the one entry each case alters.
    ASSERT_TRUE(CatalogInUse::decode(BinaryPlist::write(PlistValue(good))).has_value());

    // Both helpers work on a fresh copy of the good dictionary, so a case never carries over the
    // damage of the one before it.
    const auto without = [&](const QString& key) {
        PlistValue::Dictionary d = good;
        d.remove(key);
        return BinaryPlist::write(PlistValue(d));
    };
    const auto with = [&](const QString& key, const PlistValue& value) {
        PlistValue::Dictionary d = good;
        d.insert(key, value);
        return BinaryPlist::write(PlistValue(d));
    };
    // 5000000000 is above the largest signed 32-bit number, 2147483647. Cut to 32 bits it would
    // become 705032704, a plausible but wrong pid, so it has to be rejected and not narrowed.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        { "no pid", without(QStringLiteral("pid")) },
        { "pid as text", with(QStringLiteral("pid"), QStringLiteral("4242")) },
        { "pid above 32 bits", with(QStringLiteral("pid"), PlistValue(5000000000LL)) },
        { "no session", without(QStringLiteral("session")) },
        { "refreshed as number", with(QStringLiteral("refreshed"), PlistValue(12.5)) },
        { "fullName as data", with(QStringLiteral("fullName"), QByteArray("x")) },
        { "array root", BinaryPlist::write(PlistValue(PlistValue::Array { PlistValue(1) })) },
        { "not a property list", QByteArray("machineID=1") },
        { "empty", QByteArray() },
    };
    for (const auto& c : cases)
        EXPECT_FALSE(CatalogInUse::decode(c.bytes).has_value()) << c.name;

    // Keys not listed are ignored.
    EXPECT_EQ(CatalogInUse::decode(with(QStringLiteral("extra"), PlistValue(true))), sample());

    // A package with no marker file at all gives the same answer as one with a damaged marker.
    test::TempFolder folder;
    EXPECT_FALSE(CatalogInUse::read(makePackage(folder)).has_value());
}

// Whatever stands at the marker's path may not be a file. Opening a FIFO for reading normally
// blocks until some writer opens it, which would freeze the caller, so reading has to notice the
// file type without waiting.
TEST(CatalogInUseTest, AMarkerThatIsNoRegularFileIsNoneAndNeverWaitedOn)
{
    test::TempFolder folder;
    const QString package = makePackage(folder);
    const QByteArray path = CatalogInUse::markerPath(package).toUtf8();
    ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
    // The read gets its own thread so that a blocked one shows up as a timeout in the wait below.
    auto reading = std::async(std::launch::async, [&] { return CatalogInUse::read(package); });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Let the blocked reader go before failing.
        const int writer = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
        reading.wait();
        ::close(writer);
        FAIL() << "reading the marker waited for a writer";
    }
    EXPECT_FALSE(reading.get().has_value());

    // A link is not followed, even to a good marker.
    test::TempFolder other;
    const QString elsewhere = makePackage(other);
    ASSERT_TRUE(CatalogInUse::write(sample(), elsewhere));
    // The FIFO has to go first, because symlink() fails when the path already exists.
    ASSERT_EQ(::unlink(path.constData()), 0);
    ASSERT_EQ(::symlink(CatalogInUse::markerPath(elsewhere).toUtf8().constData(), path.constData()), 0);
    // The target decodes well, as the first test shows for the same marker, so an empty result
    // here comes from the link itself.
    EXPECT_FALSE(CatalogInUse::read(package).has_value());
}

// Removal looks at the session stored in the file before deleting. Without that, a window closing
// late would delete the marker of whoever has claimed the catalog since.
TEST(CatalogInUseTest, RemovesOnlyItsOwnSessionsMarker)
{
    test::TempFolder folder;
    const QString package = makePackage(folder);
    const QString path = CatalogInUse::markerPath(package);
    ASSERT_TRUE(CatalogInUse::write(sample(), package));

    // The sample belongs to SESSION-A, so a request from SESSION-B leaves the file in place.
    CatalogInUse::remove(QStringLiteral("SESSION-B"), package);
    EXPECT_TRUE(QFile::exists(path));
    CatalogInUse::remove(QStringLiteral("SESSION-A"), package);
    EXPECT_FALSE(QFile::exists(path));

    // A damaged file is no marker of this session and stays.
    ASSERT_TRUE(folder.write(QStringLiteral("Trip.vantorelle/.vantorelle-in-use.plist"), "damaged"));
    CatalogInUse::remove(QStringLiteral("SESSION-A"), package);
    EXPECT_TRUE(QFile::exists(path));
}

TEST(CatalogInUseTest, MachineIdentifierIsHashedNotTheRawId)
{
    // 32 hexadecimal digits with a trailing newline; the newline is not part of the identifier.
    const QByteArray raw = "0123456789abcdef0123456789abcdef\n";
    const QString id = CatalogInUse::machineIDFrom(raw);
    // 36 characters with 4 dashes leave 32 digits, the usual written form of a UUID, here in upper
    // case.
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id, id.toUpper());
    EXPECT_EQ(id.count(QLatin1Char('-')), 4);
    // The dashes come out and the case is levelled before comparing, so a raw ID that was merely
    // reformatted would be caught.
    QString digits = id;
    digits.remove(QLatin1Char('-'));
    EXPECT_NE(digits.toLower(), QString::fromLatin1(raw.trimmed()));
    EXPECT_FALSE(id.contains(QStringLiteral("0123456789"), Qt::CaseInsensitive));
    // The result has to be the same on every call, since markers are matched to this machine by
    // comparing it. Changing just the last digit, f to e, has to give another identifier.
    EXPECT_EQ(CatalogInUse::machineIDFrom(raw), id);
    EXPECT_NE(CatalogInUse::machineIDFrom("0123456789abcdef0123456789abcdee"), id);

    // Three ways to be unusable: empty, too short, and the right length of 32 but with "g", which
    // is no hexadecimal digit. They share the one word "unknown", so two such machines cannot be
    // told apart.
    for (const QByteArray& bad : { QByteArray(), QByteArray("short"), QByteArray(32, 'g') })
        EXPECT_EQ(CatalogInUse::machineIDFrom(bad), QStringLiteral("unknown"));
}

TEST(CatalogInUseTest, CurrentMarkerDescribesThisProcess)
{
    const Marker marker = CatalogInUse::current(QStringLiteral("S"), kNow);
    // The pid, session and time can be checked exactly; the computer and user names depend on the
    // host, so below they need only be non-empty.
    EXPECT_EQ(marker.pid, qint32(::getpid()));
    EXPECT_EQ(marker.session, QStringLiteral("S"));
    EXPECT_EQ(marker.machineID, CatalogInUse::machineID());
    EXPECT_EQ(marker.refreshed, kNow);
    EXPECT_FALSE(marker.computer.isEmpty());
    EXPECT_FALSE(marker.user.isEmpty());
}

TEST(CatalogInUseTest, RunningCopyNeedsALiveProcessWithTheApplicationsName)
{
    QFile comm(QStringLiteral("/proc/self/comm"));
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
    // The kernel ends the name in comm with a newline, which has to be trimmed before comparing.
    const QString ownName = QString::fromLocal8Bit(comm.readAll()).trimmed();
    const qint32 self = qint32(::getpid());

    // The expected value of the long-tail check depends on the runner's name. With a name of 8
    // characters such as "vt_tests", the longer name is cut to "vt_tests-and-a-" and does not
    // match. With a name that already fills 15, the tail is cut off entirely and it matches.
    EXPECT_TRUE(CatalogInUse::isVantorelleRunning(self, ownName));
    // A long executable name is cut to 15 bytes by the kernel.
    EXPECT_TRUE(CatalogInUse::isVantorelleRunning(self, ownName + QStringLiteral("-and-a-long-tail"))
        == (ownName.size() == 15));
    EXPECT_FALSE(CatalogInUse::isVantorelleRunning(self)); // this test is not named like the application
    // To kill(2), 0 and negative numbers stand for process groups, not for one process, so they
    // must not count as a running copy.
    EXPECT_FALSE(CatalogInUse::isVantorelleRunning(0, ownName));
    EXPECT_FALSE(CatalogInUse::isVantorelleRunning(-5, ownName));
    EXPECT_FALSE(CatalogInUse::isVantorelleRunning(0x7ffffff0, ownName)); // beyond any pid
}

// Run as an ordinary user by CatalogInUseAsUserTest below: its parent is root's
// test process, which this user may not signal (root may signal any process).
TEST(CatalogInUseTest, AProcessOfAnotherUserCountsAsRunning)
{
    // Without the variable there is no parent known to belong to another user, and as root the
    // signal would be allowed, so the case under test could not arise.
    if (qEnvironmentVariable("VT_PARENT_OF_ANOTHER_USER").isEmpty() || ::geteuid() == 0)
        GTEST_SKIP() << "run by CatalogInUseAsUserTest";
    const qint32 parent = qint32(::getppid());
    // Confirms that the direct parent is the process that set the variable, with no helper process
    // in between.
    ASSERT_EQ(QString::number(parent), qEnvironmentVariable("VT_PARENT_OF_ANOTHER_USER"));
    // Signal 0 delivers nothing and only tests for the process. EPERM means it exists but may not
    // be signalled, whereas a missing process would give ESRCH; both make kill return -1, so errno
    // has to tell them apart.
    ASSERT_EQ(::kill(parent, 0), -1);
    ASSERT_EQ(errno, EPERM);
    QFile comm(QStringLiteral("/proc/self/comm"));
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
    const QString ownName = QString::fromLocal8Bit(comm.readAll()).trimmed();
    // The parent runs the same test program, so this process's own name is the one to expect for
    // it.
    EXPECT_TRUE(CatalogInUse::isVantorelleRunning(parent, ownName));
    // Being refused permission proves just that some process exists; its name still has to match.
    EXPECT_FALSE(CatalogInUse::isVantorelleRunning(parent, QStringLiteral("another-name")));
}

// Starts the test above as an ordinary user and hands it this process's pid, so the child can
// verify who its parent is. Where no such user can be used, the reason becomes the skip message.
TEST(CatalogInUseAsUserTest, AProcessOfAnotherUserCountsAsRunning)
{
    const test::OrdinaryUser user;
    if (!user.unavailable().isEmpty())
        GTEST_SKIP() << user.unavailable().toStdString();
    // setpriv runs the tests in its own process, as a child of this one.
    EXPECT_TRUE(user.run({ QStringLiteral("CatalogInUseTest.AProcessOfAnotherUserCountsAsRunning") },
        { { QStringLiteral("VT_PARENT_OF_ANOTHER_USER"), QString::number(::getpid()) } }));
}

TEST(CatalogInUseTest, LivenessOnThisAndOtherMachines)
{
    // The liveness function captures this by reference, so setting it in the loop changes the
    // answer for the next case.
    bool running = false;
    // The empty members leave out the package, process start and session checks, so the outcome
    // rests on the machine, the pid and the age.
    const CatalogInUse::Liveness liveness { QStringLiteral("THIS"),
        [&](qint32 pid) { return running && pid == 4242; }, {}, {}, 0, {} };
    Marker marker = sample();

    // For the same machine age is ignored: a process 30 days old still holds and one that ended 5
    // seconds ago does not. For another machine only age counts, and the limit is exclusive: 899
    // seconds holds, 900 does not. A refresh 600 seconds in the future, from a clock that runs
    // ahead, counts as fresh.
    const struct {
        const char* name;
        QString machine;
        qint64 ageSeconds;
        bool running;
        bool held;
    } cases[] = {
        { "same machine, process ended, fresh", QStringLiteral("THIS"), 5, false, false },
        { "same machine, running, very old", QStringLiteral("THIS"), 86400 * 30, true, true },
        { "other machine 899 s", QStringLiteral("OTHER"), 899, false, true },
        { "other machine 900 s", QStringLiteral("OTHER"), 900, false, false },
        { "other machine ten minutes ahead", QStringLiteral("OTHER"), -600, false, true },
        { "other machine, pid irrelevant", QStringLiteral("OTHER"), 1000, true, false },
    };
    for (const auto& c : cases) {
        marker.machineID = c.machine;
        marker.refreshed = kNow.addSecs(-c.ageSeconds);
        running = c.running;
        EXPECT_EQ(CatalogInUse::isHeldElsewhere(marker, kNow, liveness), c.held) << c.name;
    }

    // Two machines that both failed to read their id take each other for this machine.
    marker.machineID = QStringLiteral("unknown");
    marker.refreshed = kNow;
    running = false;
    // Both IDs being "unknown", the marker is judged by its process, which is not running here.
    // Taken as another machine's marker, refreshed this very moment, it would have held.
    const CatalogInUse::Liveness unknown { QStringLiteral("unknown"), [](qint32) { return false; }, {}, {}, 0,
        {} };
    EXPECT_FALSE(CatalogInUse::isHeldElsewhere(marker, kNow, unknown));
}

TEST(CatalogInUseTest, OpenAndRefreshDecisions)
{
    const CatalogInUse::Liveness liveness { QStringLiteral("THIS"), [](qint32 pid) { return pid == 4242; },
        {}, {}, 0, {} };
    // Four markers that differ in one respect at a time: pid 4242 runs and pid 7 does not, while
    // the other machine's are 30 and 900 seconds old, either side of the limit.
    Marker sameLive = sample();
    sameLive.machineID = QStringLiteral("THIS");
    Marker sameEnded = sameLive;
    sameEnded.pid = 7;
    Marker otherFresh = sample();
    Marker otherStale = sample();
    otherStale.refreshed = kNow.addSecs(-900);
    const QString mine = QStringLiteral("MINE");
    // Its process is running, so without a look at the session it would count as held by someone
    // else.
    Marker own = sameLive;
    own.session = mine;

    using CatalogInUse::OpenStep;
    using CatalogInUse::RefreshStep;
    // Claiming needs no question when there is no marker, when it is the caller's own, or when its
    // holder has ended or gone stale. A marker that holds leads to a question, worded by whether
    // the holder is on this machine.
    EXPECT_EQ(CatalogInUse::onOpen(std::nullopt, mine, kNow, liveness), OpenStep::claim);
    EXPECT_EQ(CatalogInUse::onOpen(own, mine, kNow, liveness), OpenStep::claim);
    EXPECT_EQ(CatalogInUse::onOpen(sameEnded, mine, kNow, liveness), OpenStep::claim);
    EXPECT_EQ(CatalogInUse::onOpen(otherStale, mine, kNow, liveness), OpenStep::claim);
    EXPECT_EQ(CatalogInUse::onOpen(sameLive, mine, kNow, liveness), OpenStep::askSameMachine);
    EXPECT_EQ(CatalogInUse::onOpen(otherFresh, mine, kNow, liveness), OpenStep::askOtherMachine);

    // While a catalog is open there is no question to ask: a marker that holds for another session
    // means this one has been displaced, and anything else is overwritten.
    EXPECT_EQ(CatalogInUse::onRefresh(std::nullopt, mine, kNow, liveness), RefreshStep::write);
    EXPECT_EQ(CatalogInUse::onRefresh(own, mine, kNow, liveness), RefreshStep::write);
    EXPECT_EQ(CatalogInUse::onRefresh(otherStale, mine, kNow, liveness), RefreshStep::write);
    EXPECT_EQ(CatalogInUse::onRefresh(sameLive, mine, kNow, liveness), RefreshStep::displaced);
    EXPECT_EQ(CatalogInUse::onRefresh(otherFresh, mine, kNow, liveness), RefreshStep::displaced);
}

TEST(CatalogInUseTest, OnThisMachineAMarkerHoldsOnlyForItsPackageAndItsLiveProcess)
{
    // Two packages: the one the marker was written for, and a copy of it.
    test::TempFolder folder;
    const QString original = folder.file(QStringLiteral("My Trip 2024.vantorelle"));
    const QString copy = folder.file(QStringLiteral("Copy of My Trip.vantorelle"));
    ASSERT_TRUE(QDir().mkpath(original));
    ASSERT_TRUE(QDir().mkpath(copy));
    const std::optional<QString> originalID = CatalogInUse::packageID(original);
    ASSERT_TRUE(originalID.has_value());
    // The two folders must have different identities, or the cases that check the copy would prove
    // nothing.
    ASSERT_NE(CatalogInUse::packageID(copy), originalID);

    constexpr qint32 self = 100;
    constexpr qint32 otherCopy = 4242;
    constexpr qint32 ended = 7;
    constexpr qint32 reused = 5151; // now a copy of the application that started later
    // Builds a made-up machine with three running pids: 100 is this process, 4242 another copy,
    // and 5151 a number handed out again. Pid 7 has ended.
    const auto liveness = [&](const QString& package, bool packageKnown) {
        CatalogInUse::Liveness made;
        made.thisMachineID = QStringLiteral("THIS");
        made.isRunning = [](qint32 pid) { return pid == self || pid == otherCopy || pid == reused; };
        // Start values are "boot/" and the pid, except that pid 5151 reports "boot/9". A marker
        // written for 5151 carries "boot/5151", so the mismatch shows that the number now belongs
        // to a later process.
        made.processStart = [](qint32 pid) -> std::optional<QString> {
            if (pid == ended)
                return std::nullopt;
            return QStringLiteral("boot/") + QString::number(pid == reused ? 9 : pid);
        };
        // Package and flag are captured by value because the function is called after this lambda
        // has returned. An empty result stands for a folder whose identity could not be
        // determined.
        made.thisPackage = [package, packageKnown]() -> std::optional<QString> {
            return packageKnown ? CatalogInUse::packageID(package) : std::nullopt;
        };
        made.thisPid = self;
        made.holdsSession = [](const QString& session) { return session == QLatin1String("OPEN-HERE"); };
        return made;
    };
    // The new format carries the original's identity whichever folder is checked later, just as a
    // marker does when its package is copied. Without it the two optional fields stay unset, as in
    // a marker of an earlier version.
    const auto marker = [&](const char* machine, qint32 pid, const char* session, bool newFormat) {
        Marker made = sample();
        made.machineID = QString::fromLatin1(machine);
        made.pid = pid;
        made.session = QString::fromLatin1(session);
        if (newFormat) {
            made.package = originalID;
            made.processStart = QStringLiteral("boot/") + QString::number(pid);
        }
        return made;
    };

    // In the new format a marker of this machine holds when its package matches, its process runs
    // and the start value agrees; for this very process the session must also still be open here.
    // If the package's identity is unknown, the marker is not dismissed as a copy's, so an open
    // session still holds. The old format has just the pid to go by, so a live copy holds even a
    // copied package, while this process's own number does not.
    const struct {
        const char* name;
        Marker marker;
        QString checked;
        bool packageKnown;
        bool held;
    } cases[] = {
        { "another live copy, its package", marker("THIS", otherCopy, "S", true), original, true, true },
        { "copy of a package another copy holds", marker("THIS", otherCopy, "S", true), copy, true, false },
        { "copy of a package this process holds", marker("THIS", self, "OPEN-HERE", true), copy, true,
            false },
        { "this process, a session open here", marker("THIS", self, "OPEN-HERE", true), original, true,
            true },
        { "this process, a session it no longer has", marker("THIS", self, "CLOSED", true), original, true,
            false },
        { "this process, identity unknown, session open here", marker("THIS", self, "OPEN-HERE", true), copy,
            false, true },
        { "process ended", marker("THIS", ended, "S", true), original, true, false },
        { "number reused by a later copy", marker("THIS", reused, "S", true), original, true, false },
        { "earlier version, live copy", marker("THIS", otherCopy, "S", false), copy, true, true },
        { "earlier version, process ended", marker("THIS", ended, "S", false), copy, true, false },
        { "earlier version, this process's number", marker("THIS", self, "S", false), original, true, false },
        // Another machine may see the folder under other numbers: its age decides.
        { "other machine, fresh, another package", marker("OTHER", ended, "S", true), copy, true, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CatalogInUse::isHeldElsewhere(c.marker, kNow, liveness(c.checked, c.packageKnown)), c.held)
            << c.name;

    // Exactly at the limit the other machine's marker no longer holds, although its package
    // matches and its pid is running here.
    Marker stale = marker("OTHER", otherCopy, "S", true);
    stale.refreshed = kNow.addSecs(-CatalogInUse::staleSeconds);
    EXPECT_FALSE(CatalogInUse::isHeldElsewhere(stale, kNow, liveness(original, true)));
}

TEST(CatalogInUseTest, ACopiedPackagesMarkerDoesNotHoldTheCopy)
{
    // As `cp -a` while this process has the original open: the copy carries
    // the marker of this very process, of a session that is not the copy's.
    test::TempFolder folder;
    const QString original = folder.file(QStringLiteral("My Trip 2024.vantorelle"));
    const QString copy = folder.file(QStringLiteral("Copy of My Trip.vantorelle"));
    ASSERT_TRUE(QDir().mkpath(original));
    // The package is passed to current() too, so that its identity is recorded in the marker.
    ASSERT_TRUE(
        CatalogInUse::write(CatalogInUse::current(QStringLiteral("ORIGINAL"), kNow, original), original));
    QProcess cp;
    cp.start(QStringLiteral("cp"), { QStringLiteral("-a"), original, copy });
    ASSERT_TRUE(cp.waitForFinished());
    ASSERT_EQ(cp.exitCode(), 0);
    const auto copied = CatalogInUse::read(copy);
    ASSERT_TRUE(copied.has_value());
    // The copied marker is equal in every field, so any difference in the decisions below comes
    // from the folder being checked.
    ASSERT_EQ(copied, CatalogInUse::read(original));

    // Taken for a copy of the application, whatever the test runner is named.
    QFile comm(QStringLiteral("/proc/self/comm"));
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
    const QString ownName = QString::fromLocal8Bit(comm.readAll()).trimmed();
    // Uses the real liveness for the package and replaces just the process check, which would
    // otherwise look for the application's name. The name is captured by value because the
    // function outlives this lambda's call.
    const auto asThisApp = [&](const QString& package, const QStringList& sessions) {
        CatalogInUse::Liveness liveness = CatalogInUse::Liveness::forPackage(package, sessions);
        liveness.isRunning
            = [ownName](qint32 pid) { return CatalogInUse::isVantorelleRunning(pid, ownName); };
        return liveness;
    };
    // The marker names this live process, but its package identity is the original's, so the copy
    // can be claimed without a question.
    EXPECT_EQ(CatalogInUse::onOpen(copied, QStringLiteral("COPY"), kNow, asThisApp(copy, {})),
        CatalogInUse::OpenStep::claim);
    // The original stays held by its session, also for a second window of it.
    EXPECT_EQ(CatalogInUse::onOpen(copied, QStringLiteral("SECOND"), kNow,
                  asThisApp(original, { QStringLiteral("ORIGINAL") })),
        CatalogInUse::OpenStep::askSameMachine);
    // A marker of another process that wrote it for the original holds the
    // original, not the copy.
    Marker other = *copied;
    // The parent serves as another process that is certain to be alive and whose start can really
    // be read.
    other.pid = qint32(::getppid());
    other.processStart = ProcessStart::of(other.pid);
    ASSERT_TRUE(other.processStart.has_value());
    const auto asParentApp = [&](const QString& package) {
        CatalogInUse::Liveness liveness = CatalogInUse::Liveness::forPackage(package, {});
        // Accepts the parent by pid alone, since its program name could be anything.
        liveness.isRunning = [](qint32 pid) { return pid == qint32(::getppid()); };
        return liveness;
    };
    EXPECT_TRUE(CatalogInUse::isHeldElsewhere(other, kNow, asParentApp(original)));
    EXPECT_FALSE(CatalogInUse::isHeldElsewhere(other, kNow, asParentApp(copy)));
    // ... nor once a later process has its number.
    other.processStart = QStringLiteral("another-boot/1");
    EXPECT_FALSE(CatalogInUse::isHeldElsewhere(other, kNow, asParentApp(original)));
}

TEST(CatalogInUseTest, TheLaterKeysLeaveTheSevenAsEarlierVersionsReadThem)
{
    test::TempFolder folder;
    const QString package = makePackage(folder);
    // Passing the package fills both optional fields; the identity and the start value are checked
    // against the functions that supply them.
    const Marker marker = CatalogInUse::current(QStringLiteral("S"), kNow, package);
    ASSERT_TRUE(marker.package.has_value());
    ASSERT_TRUE(marker.processStart.has_value());
    EXPECT_EQ(marker.processStart, ProcessStart::of(qint32(::getpid())));
    EXPECT_EQ(marker.package, CatalogInUse::packageID(package));

    PlistValue::Dictionary root = BinaryPlist::read(CatalogInUse::encode(marker)).toDictionary();
    EXPECT_EQ(root.keys(),
        (QStringList { "computer", "fullName", "machineID", "package", "pid", "processStart", "refreshed",
            "session", "user" }));
    EXPECT_EQ(CatalogInUse::decode(BinaryPlist::write(PlistValue(root))), marker);
    // Without them (a marker of an earlier version) the rest reads the same.
    root.remove(QStringLiteral("package"));
    root.remove(QStringLiteral("processStart"));
    // The expected result differs from the full marker in nothing but the two unset fields, so the
    // seven others must come through unchanged.
    Marker earlier = marker;
    earlier.package.reset();
    earlier.processStart.reset();
    EXPECT_EQ(CatalogInUse::decode(BinaryPlist::write(PlistValue(root))), earlier);
    // Of another type they count as absent; the marker still reads.
    root.insert(QStringLiteral("package"), PlistValue(12));
    EXPECT_EQ(CatalogInUse::decode(BinaryPlist::write(PlistValue(root))), earlier);
}

TEST(CatalogInUseTest, ThisProcessesMarkerFromAnotherSessionHoldsOnRealLiveness)
{
    // A marker written by a live copy of this very process (as another window
    // would) holds when the process name matches the application's.
    test::TempFolder folder;
    const QString package = makePackage(folder);
    // No package is given, so the marker carries no identity and the decision falls to the
    // process.
    ASSERT_TRUE(CatalogInUse::write(CatalogInUse::current(QStringLiteral("OTHER-SESSION"), kNow), package));
    const auto marker = CatalogInUse::read(package);
    ASSERT_TRUE(marker.has_value());
    QFile comm(QStringLiteral("/proc/self/comm"));
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
    const QString ownName = QString::fromLocal8Bit(comm.readAll()).trimmed();
    const CatalogInUse::Liveness asThisApp { CatalogInUse::machineID(),
        [&](qint32 pid) { return CatalogInUse::isVantorelleRunning(pid, ownName); }, {}, {}, 0, {} };
    // Three days is 259200 seconds, far beyond the 900 that end another machine's marker, yet on
    // this machine a live process goes on holding.
    EXPECT_EQ(CatalogInUse::onOpen(marker, QStringLiteral("MINE"), kNow.addDays(3), asThisApp),
        CatalogInUse::OpenStep::askSameMachine);
    // Under the application's real name this test process is another program.
    EXPECT_EQ(CatalogInUse::onOpen(marker, QStringLiteral("MINE"), kNow), CatalogInUse::OpenStep::claim);
}

TEST(CatalogInUseTest, WhoAndQuestionTexts)
{
    Marker marker = sample();
    EXPECT_EQ(marker.who(), QStringLiteral("studio (Ana Lima)"));
    // The short user name stands in when the full name is empty.
    marker.fullName.clear();
    EXPECT_EQ(marker.who(), QStringLiteral("studio (ana)"));

    // An empty title gives a general phrase, and a real one is put in curly quotes; message()
    // takes the result as the start of its sentence.
    EXPECT_EQ(InUseWords::catalogTitle(QString()), QStringLiteral("This catalog"));
    EXPECT_EQ(InUseWords::catalogTitle(QStringLiteral("Trip")), QStringLiteral("\u201CTrip\u201D"));
    EXPECT_EQ(InUseWords::message(QStringLiteral("This catalog"), marker, false),
        QStringLiteral("This catalog is open on another computer: studio (ana)."));
    EXPECT_EQ(InUseWords::message(QStringLiteral("\u201CTrip\u201D"), marker, true),
        QStringLiteral("\u201CTrip\u201D is open on this computer by ana."));
    // Now both names are empty, so the text falls back to "another user" instead of ending in a
    // blank.
    marker.user.clear();
    EXPECT_EQ(InUseWords::message(QStringLiteral("This catalog"), marker, true),
        QStringLiteral("This catalog is open on this computer by another user."));
    // For this computer the wording names nobody even though the sample has both names, unlike
    // message(), which gives the user.
    EXPECT_EQ(InUseWords::openElsewhereBy(sample(), true), QStringLiteral("this computer by another user"));
    EXPECT_EQ(InUseWords::openElsewhereBy(sample(), false), QStringLiteral("studio (Ana Lima)"));
    // Just the start of one text and the end of the other are compared, so wording elsewhere in
    // them can change without failing here.
    EXPECT_TRUE(InUseWords::informative(true).startsWith(QStringLiteral("If you both make changes")));
    EXPECT_TRUE(InUseWords::informative(false).endsWith(
        QStringLiteral("after that computer crashed), choose Open Anyway.")));
}

} // namespace
} // namespace vt
