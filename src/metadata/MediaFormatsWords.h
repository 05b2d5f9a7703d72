#pragma once

#include <QList>
#include <QString>

namespace vt {

// The user texts of file types, adding and sidecars, with counts written in the
// user's number format.
namespace MediaFormats {

struct Skipped;

// Reasons of files that an add did not take.
inline constexpr char aliasReason[] = "Alias: drag the original file instead";
inline constexpr char sidecarReason[] = "XMP sidecar (no matching photo)";
inline constexpr char noFileType[] = "No file type";
inline constexpr char specialFileReason[] = "Not a regular file: a pipe, socket or device";
inline constexpr char nameNotTextReason[] = "Its name is not valid UTF-8 text: rename the file to add it";
inline constexpr char notFoundReason[] = "File not found";

// Whether a reason says the file's format is not supported, rather than what
// else keeps it out.
bool isFormatReason(const QString& reason);

// A count with the user's digit grouping (U.S. English where the locale has none).
QString countText(qint64 count);

// "3 files not added (their types are turned off in Settings ▸ File Types)."
QString leftOutWords(const QStringList& leftOutPaths);

// "1 file cannot be added to “Trip”: its format is not supported."
QString notAddedAlertText(const QList<Skipped>& skipped, const QString& catalog);

// The text shown in place of a picture that cannot be shown.
QString cantShowWords(const QString& filePath, int macOSMajor);

QString unreadableSidecarWords(qint64 count);
QString damagedSidecarWords(qint64 count);
// Both sentences that apply, joined by a space; empty when neither does.
QString sidecarProblemWords(qint64 unreadable, qint64 damaged);

} // namespace MediaFormats
} // namespace vt
