#pragma once

#include <QDateTime>
#include <QString>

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

    bool operator==(const Marker&) const = default;

    // "computer (full name)", the short user name when the full name is empty.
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

// A marker for this process: now, this machine, computer, user and pid.
Marker current(const QString& session, const QDateTime& now = QDateTime::currentDateTimeUtc());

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
struct Liveness {
    QString thisMachineID;
    std::function<bool(qint32 pid)> isRunning;

    static Liveness system();
};

// Whether a marker of another session still holds the catalog: on this machine
// while its process is a running copy, whatever its age; from another machine
// for less than staleSeconds after its refresh (a refresh in the future holds).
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
