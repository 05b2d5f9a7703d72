#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vt {

// The marker inside an open catalog package that says who has it open for
// writing: which machine, computer, user, process and document session, and
// when the marker was last refreshed. Other copies, on this machine or another
// one reaching the same drive, read it before they open the catalog.
namespace CatalogInUse {

inline constexpr const char* fileName = ".vantorelle-in-use.plist";
inline constexpr int refreshSeconds = 300;
// A marker of another machine not refreshed for this long is stale.
inline constexpr int staleSeconds = 900;

struct Marker {
    QString machineID;
    QString computer;
    QString user;
    QString fullName;
    qint32 pid = 0;
    QString session;
    QDateTime refreshed;
    // Written beside the seven keys, which earlier versions read without them;
    // none in their markers. The identity of the package folder the marker was
    // written for (a copy of the package has another one) ...
    std::optional<QString> package;
    // ... and when its process started (ProcessStart), which a later process
    // given the same number does not share.
    std::optional<QString> processStart;

    bool operator==(const Marker&) const = default;

    // "computer (full name)", the short user name when the full name is empty,
    // each cut to what a window shows of outside text.
    QString who() const;
};

// This machine's identifier as 36 upper-case characters with hyphens: the
// system's machine id, keyed-hashed so that the marker never shows the id
// itself. "unknown" when the id cannot be read. Computed once per process.
QString machineID();
// The same from the raw contents of a machine-id file; "unknown" when they hold
// no 32-digit hexadecimal id.
QString machineIDFrom(const QByteArray& machineIdFile);

// The process name that copies of this application run under.
inline constexpr const char* executableName = "vantorelle";

// Whether the process is a running copy of the application: it exists (also
// when it belongs to another user) and its name begins with `name`. A process
// whose name cannot be read for lack of permission counts as a copy.
bool isVantorelleRunning(qint32 pid, const QString& name = QString::fromLatin1(executableName));

// A marker for this process: now, this machine, computer, user, pid and the
// process's start; with a package, that package's identity.
Marker current(const QString& session, const QDateTime& now = QDateTime::currentDateTimeUtc(),
    const QString& package = QString());

// The identity of a package folder as written into markers: its volume, inode
// and origin. None when the folder cannot be examined.
std::optional<QString> packageID(const QString& package);

// The marker file's path inside a package.
QString markerPath(const QString& package);

// Encodes as a binary property list and writes atomically; false on failure.
bool write(const Marker& marker, const QString& package);
// The package's marker; none when the file is missing, unreadable, not a
// property list, or lacks one of the seven keys or has one of another type.
std::optional<Marker> read(const QString& package);
// Removes the marker only when it is this session's; everything else is left.
void remove(const QString& session, const QString& package);

// The encoding used by write() and read().
QByteArray encode(const Marker& marker);
std::optional<Marker> decode(const QByteArray& bytes);

// What a liveness test needs to know of this machine; replaceable in tests.
// Members left empty are not consulted.
struct Liveness {
    QString thisMachineID;
    std::function<bool(qint32 pid)> isRunning;
    // When a running process started (ProcessStart::of), none when unknown.
    std::function<std::optional<QString>(qint32 pid)> processStart;
    // The identity of the package checked (packageID), none when unknown.
    std::function<std::optional<QString>()> thisPackage;
    // This process, and whether one of its open catalogs has the session on
    // the package checked: of its own markers this process knows which hold.
    qint32 thisPid = 0;
    std::function<bool(const QString& session)> holdsSession;

    static Liveness system();
    // system() for one package, whose open catalogs in this process have
    // `sessions`.
    static Liveness forPackage(const QString& package, const QStringList& sessions);
};

// Whether a marker of another session still holds the catalog. From another
// machine: for less than staleSeconds after its refresh (a refresh in the
// future holds). On this machine, whatever its age, unless it was written for
// another package (it came with a copy), by an earlier process with the same
// number, or by this process for a session it no longer has; else while its
// process is a running copy. A marker of an earlier version has no package or
// start, and its process decides.
bool isHeldElsewhere(
    const Marker& marker, const QDateTime& now, const Liveness& liveness = Liveness::system());

// Opening a catalog: claim it, or ask the user because another session holds it.
enum class OpenStep { claim, askSameMachine, askOtherMachine };
OpenStep onOpen(const std::optional<Marker>& marker, const QString& session, const QDateTime& now,
    const Liveness& liveness = Liveness::system());

// A refresh tick: write the marker again, or stop refreshing because another
// live session took the catalog over.
enum class RefreshStep { write, displaced };
RefreshStep onRefresh(const std::optional<Marker>& marker, const QString& session, const QDateTime& now,
    const Liveness& liveness = Liveness::system());

} // namespace CatalogInUse
} // namespace vt
