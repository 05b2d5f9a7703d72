#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

// The crash and hang reports the application wrote about itself, and their
// scrubbed summaries: versions, system, computer model, the signal, and the
// backtrace of the crashed or main thread, with paths, e-mail addresses,
// media file names, the user's names and the computer's name taken out.
// A crash report is one JSON header line and a JSON body ("ips"); a hang
// report is text ("hang"). Functions of their arguments and the disk; any thread.
namespace CrashReport {

enum class Kind { crash, hang };

struct Found {
    QString path;
    Kind kind = Kind::crash;
    QDateTime date; // the file's modification time

    bool operator==(const Found&) const = default;
};

// Where the reports are written and looked for: $XDG_STATE_HOME/Vantorelle/Reports
// (~/.local/state/Vantorelle/Reports).
QStringList folders();

// The newest report of the application modified strictly after `since`,
// leaving out names in `skipping`; on equal dates the first found stays.
std::optional<Found> newest(const QStringList& folders, const QDateTime& since, const QSet<QString>& skipping,
    const QString& appName);
std::optional<Kind> kind(const QString& path, const QString& appName);

struct Names;
// Summaries scrubbed with the given names (tests) or this system's.
std::optional<QString> crashText(
    const QString& text, const QString& thisModel, const QString& thisSystem, const Names& names);
std::optional<QString> crashText(const QString& text, const QString& thisModel, const QString& thisSystem);
QString hangText(
    const QString& text, const QString& thisModel, const QString& thisSystem, const Names& names);
QString hangText(const QString& text, const QString& thisModel, const QString& thisSystem);

// This computer's maker and model from the firmware tables; without them the
// architecture and processor ("x86_64, AMD EPYC").
QString machineModel();
// The system's name and version, e.g. "Debian GNU/Linux 12 (bookworm)".
QString systemVersion();

// What the scrub takes out besides paths, addresses and file names.
struct Names {
    QString account;
    QString fullName;
    QString host;
};
// This user's and computer's names.
Names systemNames();
QString scrub(const QString& line, const Names& names);
QString scrub(const QString& line);

QString subject(Kind kind);

} // namespace CrashReport
} // namespace vt
