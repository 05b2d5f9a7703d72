/*
 * Writes, reads and judges the small property list by which a session announces that it has a
 * catalog package open. current() gathers the facts and write() stores them through encode();
 * read() brings them back through decode(), with no marker as the answer to malformed content.
 * onOpen() and onRefresh() turn a marker into a decision through isHeldElsewhere(), which learns
 * about this machine only from the Liveness it is given. The machine id is the one value kept
 * between calls.
 */
#include "catalog/CatalogInUse.h"

#include "platform/BinaryPlist.h"
#include "platform/DurableWrite.h"
#include "platform/FileIdentity.h"
#include "platform/FilePackage.h"
#include "platform/OutsideText.h"
#include "platform/PlistValue.h"
#include "platform/ProcessStart.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QMessageAuthenticationCode>
#include <QUuid>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <pwd.h>
#include <unistd.h>

namespace vt::CatalogInUse {

namespace {

// Keys the hash of the machine id to this application, so the marker cannot be
// matched against the id that other programs see.
constexpr char kMachineKey[] = "b6f0c2de-8a51-4f37-9c1e-5d2a7e40c913 Vantorelle in-use";

QString fromPasswd(bool fullName)
{
    struct passwd entry { };
    struct passwd* found = nullptr;
    // sysconf() gives -1 when the system names no limit, hence the fixed size. The strings in
    // `entry` point into this buffer, so they are copied into a QString before it goes away.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    QByteArray buffer(size > 0 ? int(size) : 16384, '\0');
    // getpwuid_r() returns 0 with a null result when the user has no entry, so both are tested.
    // The full name then stays empty, which makes who() show the short name.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), size_t(buffer.size()), &found) != 0 || !found)
        return fullName ? QString() : qEnvironmentVariable("USER");
    if (!fullName)
        return QString::fromLocal8Bit(found->pw_name);
    // The first field of the comment is the person's name.
    return QString::fromLocal8Bit(found->pw_gecos ? found->pw_gecos : "")
        .section(QLatin1Char(','), 0, 0)
        .trimmed();
}

QString computerName()
{
    const QString name = QHostInfo::localHostName();
    return name.isEmpty() ? QStringLiteral("localhost") : name;
}

} // namespace

QString Marker::who() const
{
    // Written by anyone who can write into the package: shown cut to size.
    return OutsideText::shown(computer) + QStringLiteral(" (")
        + OutsideText::shown(fullName.isEmpty() ? user : fullName) + QLatin1Char(')');
}

QString machineIDFrom(const QByteArray& machineIdFile)
{
    // The file normally ends with a line break: 33 bytes become 32 here, and the length test would
    // refuse them untrimmed.
    const QByteArray id = machineIdFile.trimmed().toLower();
    if (id.size() != 32)
        return QStringLiteral("unknown");
    for (char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return QStringLiteral("unknown");
    }
    // The id is the message and kMachineKey the key. SHA-256 gives 32 bytes, of which a UUID takes
    // exactly 16. With another key this machine would no longer recognise its own earlier markers
    // and would judge them by age, as those of another machine.
    const QByteArray digest
        = QMessageAuthenticationCode::hash(id, QByteArray(kMachineKey), QCryptographicHash::Sha256).left(16);
    return QUuid::fromRfc4122(digest).toString(QUuid::WithoutBraces).toUpper();
}

QString machineID()
{
    // A static initialiser runs once even when several threads arrive together. A failure is kept
    // too: "unknown" then stays for the life of the process.
    static const QString id = [] {
        for (const char* path : { "/etc/machine-id", "/var/lib/dbus/machine-id" }) {
            QFile file(QString::fromLatin1(path));
            if (file.open(QIODevice::ReadOnly)) {
                const QString made = machineIDFrom(file.read(64));
                if (made != QLatin1String("unknown"))
                    return made;
            }
        }
        return QStringLiteral("unknown");
    }();
    return id;
}

bool isVantorelleRunning(qint32 pid, const QString& name)
{
    // kill() takes zero and negative numbers as process groups, so such a number from a marker
    // must not reach it.
    if (pid <= 0)
        return false;
    // Signal 0 delivers nothing and only tests for existence; EPERM means that the process exists
    // but belongs to someone else.
    if (::kill(pid, 0) != 0 && errno != EPERM)
        return false;
    const QByteArray path = QStringLiteral("/proc/%1/comm").arg(pid).toLatin1();
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // The process may have ended since kill(), in which case the file is gone and the answer is
    // false.
    if (fd < 0)
        return errno == EPERM || errno == EACCES;
    char buffer[256] = {};
    const ssize_t got = ::read(fd, buffer, sizeof buffer - 1);
    // Saved first because close() may overwrite errno.
    const int readError = errno;
    ::close(fd);
    if (got <= 0)
        return got < 0 && (readError == EPERM || readError == EACCES);
    const QString processName = QString::fromLocal8Bit(buffer, int(got)).trimmed();
    // The kernel keeps only the first 15 bytes of a process name.
    return !processName.isEmpty() && processName.startsWith(name.left(15));
}

std::optional<QString> packageID(const QString& package)
{
    // The folder a link leads to: one copy may open it by a link, another not.
    const QString folder = QFileInfo(package).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist; the path as given is then
    // examined instead.
    const std::optional<FileIdentity> identity = FileIdentity::of(folder.isEmpty() ? package : folder);
    if (!identity)
        return std::nullopt;
    // Reads "volume/inode/origin", with nothing after the second slash when there is no origin.
    // Markers are compared by the whole string, so a change to this form makes existing markers
    // look as if written for another package.
    return identity->volumeID + QLatin1Char('/') + QString::number(identity->fileID) + QLatin1Char('/')
        + (identity->origin ? identity->origin->text() : QString());
}

Marker current(const QString& session, const QDateTime& now, const QString& package)
{
    Marker marker;
    marker.machineID = machineID();
    marker.computer = computerName();
    marker.user = fromPasswd(false);
    marker.fullName = fromPasswd(true);
    marker.pid = qint32(::getpid());
    marker.session = session;
    marker.refreshed = now;
    marker.processStart = ProcessStart::of(marker.pid);
    // Without a path, or when the folder cannot be examined, the marker carries no identity and
    // isHeldElsewhere() skips that comparison.
    if (!package.isEmpty())
        marker.package = packageID(package);
    return marker;
}

QString markerPath(const QString& package)
{
    return QDir(package).filePath(QString::fromLatin1(fileName));
}

QByteArray encode(const Marker& marker)
{
    PlistValue::Dictionary root;
    root.insert(QStringLiteral("machineID"), marker.machineID);
    root.insert(QStringLiteral("computer"), marker.computer);
    root.insert(QStringLiteral("user"), marker.user);
    root.insert(QStringLiteral("fullName"), marker.fullName);
    root.insert(QStringLiteral("pid"), PlistValue(int(marker.pid)));
    root.insert(QStringLiteral("session"), marker.session);
    root.insert(QStringLiteral("refreshed"), PlistDate::fromDateTime(marker.refreshed));
    // Optional facts are left out rather than written empty: decode() would take an empty string
    // as a known value, and it would then be compared.
    if (marker.package)
        root.insert(QStringLiteral("package"), *marker.package);
    if (marker.processStart)
        root.insert(QStringLiteral("processStart"), *marker.processStart);
    return BinaryPlist::write(PlistValue(root));
}

std::optional<Marker> decode(const QByteArray& bytes)
{
    const PlistValue root = BinaryPlist::read(bytes);
    if (!root.isDictionary())
        return std::nullopt;
    const auto text = [&](const char* key) -> std::optional<QString> {
        const PlistValue value = root.value(QString::fromLatin1(key));
        if (!value.isString())
            return std::nullopt;
        return value.toString();
    };
    const auto machine = text("machineID");
    const auto computer = text("computer");
    const auto user = text("user");
    const auto fullName = text("fullName");
    const auto session = text("session");
    const PlistValue pid = root.value(QStringLiteral("pid"));
    const PlistValue refreshed = root.value(QStringLiteral("refreshed"));
    if (!machine || !computer || !user || !fullName || !session || !pid.isInteger() || pid.isBigUnsigned()
        || !refreshed.isDate())
        return std::nullopt;
    const std::int64_t number = pid.toInt64();
    // Checked before narrowing: 4294967297 would otherwise become process 1, and the marker would
    // be judged by a process that never wrote it.
    if (number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
        return std::nullopt;
    // The later keys are optional: of another type they count as absent.
    return Marker { *machine, *computer, *user, *fullName, qint32(number), *session,
        refreshed.toDate().toDateTime(), text("package"), text("processStart") };
}

bool write(const Marker& marker, const QString& package)
{
    const QByteArray bytes = encode(marker);
    if (bytes.isEmpty())
        return false;
    return DurableWrite::writeFile(markerPath(package), bytes).ok;
}

std::optional<Marker> read(const QString& package)
{
    // A marker is a few hundred bytes; anything far larger is not one.
    const std::optional<QByteArray> bytes = FilePackage::readFile(markerPath(package), 64 * 1024);
    if (!bytes)
        return std::nullopt;
    return decode(*bytes);
}

void remove(const QString& session, const QString& package)
{
    // A marker that cannot be read or decoded yields none here and so stays in place, as does one
    // that another session has written since.
    const std::optional<Marker> marker = read(package);
    if (marker && marker->session == session)
        QFile::remove(markerPath(package));
}

Liveness Liveness::system()
{
    // thisPackage and holdsSession stay empty, so a marker with this process's own number is
    // judged by isRunning like that of any other process.
    Liveness liveness;
    liveness.thisMachineID = machineID();
    liveness.isRunning = [](qint32 pid) { return isVantorelleRunning(pid); };
    liveness.processStart = [](qint32 pid) { return ProcessStart::of(pid); };
    liveness.thisPid = qint32(::getpid());
    return liveness;
}

Liveness Liveness::forPackage(const QString& package, const QStringList& sessions)
{
    // Both functions hold copies, so the result can be handed to another thread. The package is
    // examined when the test runs, whereas the list of sessions is fixed now.
    Liveness liveness = system();
    liveness.thisPackage = [package] { return packageID(package); };
    liveness.holdsSession = [sessions](const QString& session) { return sessions.contains(session); };
    return liveness;
}

// The tests go from the strongest evidence to the weakest, and each can only settle the matter or
// pass it on: an identity or start time that is unknown on either side decides nothing. The
// running process is asked last, because a copied marker or a reused process number could name a
// live copy that does not hold this package.
bool isHeldElsewhere(const Marker& marker, const QDateTime& now, const Liveness& liveness)
{
    if (marker.machineID == liveness.thisMachineID) {
        // Identities are compared on this machine only: another one may see
        // other inode numbers for the same folder on a shared drive.
        if (marker.package && liveness.thisPackage) {
            const std::optional<QString> here = liveness.thisPackage();
            if (here && *here != *marker.package)
                return false;
        }
        if (marker.processStart && liveness.processStart) {
            const std::optional<QString> started = liveness.processStart(marker.pid);
            if (started && *started != *marker.processStart)
                return false;
        }
        // This process is certainly running, so isRunning would keep a marker left by a catalog it
        // has already closed. The list of sessions decides instead.
        if (liveness.thisPid > 0 && marker.pid == liveness.thisPid && liveness.holdsSession)
            return liveness.holdsSession(marker.session);
        return liveness.isRunning && liveness.isRunning(marker.pid);
    }
    // A refresh 840 seconds ago gives 840000 < 900000 and holds; at exactly 900 seconds it no
    // longer does. With a refresh every 300 seconds, a live session may miss two in a row before
    // its marker goes stale. A date in the future gives a negative age and holds.
    const qint64 ageMs = marker.refreshed.msecsTo(now);
    return ageMs < qint64(staleSeconds) * 1000;
}

OpenStep onOpen(const std::optional<Marker>& marker, const QString& session, const QDateTime& now,
    const Liveness& liveness)
{
    // A stale marker is claimed over without asking, just like a missing one or this session's
    // own.
    if (!marker || marker->session == session || !isHeldElsewhere(*marker, now, liveness))
        return OpenStep::claim;
    return marker->machineID == liveness.thisMachineID ? OpenStep::askSameMachine : OpenStep::askOtherMachine;
}

RefreshStep onRefresh(const std::optional<Marker>& marker, const QString& session, const QDateTime& now,
    const Liveness& liveness)
{
    // A missing or undecodable marker does not displace the session; the next write simply puts it
    // back.
    if (marker && marker->session != session && isHeldElsewhere(*marker, now, liveness))
        return RefreshStep::displaced;
    return RefreshStep::write;
}

} // namespace vt::CatalogInUse
