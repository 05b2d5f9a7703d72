/*
 * Turns a reason for not writing a file into a text code and back, and into wording for messages.
 * The code lets a refusal travel in a plain list of strings beside other failure messages; the
 * reader recognises it by its head and rebuilds the value. Each wording method has its own switch
 * over the kinds, so a new kind needs a case in every one of them, or it yields empty text.
 */
#include "filestate/Refusal.h"

#include <QLocale>

namespace vt {

// These names are part of the text code, and decoding compares against them. Renaming one makes
// codes written with the former name unreadable.
QString Refusal::caseName() const
{
    switch (kind) {
    case Kind::driveNotConnected:
        return QStringLiteral("driveNotConnected");
    case Kind::readOnlyDrive:
        return QStringLiteral("readOnlyDrive");
    case Kind::readOnlyFolder:
        return QStringLiteral("readOnlyFolder");
    case Kind::locked:
        return QStringLiteral("locked");
    case Kind::readOnlyFile:
        return QStringLiteral("readOnlyFile");
    case Kind::notFound:
        return QStringLiteral("notFound");
    case Kind::replaced:
        return QStringLiteral("replaced");
    case Kind::inTrash:
        return QStringLiteral("inTrash");
    case Kind::diskFull:
        return QStringLiteral("diskFull");
    }
    return {};
}

namespace {

// The leading control character keeps an ordinary message that happens to begin with "refused:"
// from being taken for a code.
const QString kCodeHead = QChar(0x1F) + QStringLiteral("refused:");
// No case name contains the bar, so a drive code cannot be confused with the code of another kind.
const QString kDriveHead = QStringLiteral("drive|");

// Digits are grouped by the default locale, so 1234 reads "1,234" in an English one.
QString counted(qint64 count)
{
    return count == 1 ? QStringLiteral("1") : QLocale().toString(count);
}

} // namespace

// After the control character, a full disk gives "refused:diskFull" and a drive named Photos gives
// "refused:drive|Photos". For other kinds a drive name, if set, is not carried over.
QString Refusal::code() const
{
    if (kind == Kind::driveNotConnected)
        return kCodeHead + kDriveHead + driveName;
    return kCodeHead + caseName();
}

// Tests the head alone, so it also accepts a text with an unknown case name, for which decoding
// gives none.
bool Refusal::isCode(const QString& text)
{
    return text.startsWith(kCodeHead);
}

std::optional<Refusal> Refusal::fromCode(const QString& code)
{
    if (!code.startsWith(kCodeHead))
        return std::nullopt;
    const QString rest = code.mid(kCodeHead.size());
    // All that follows the first bar is the name, so a drive called "A|B" comes back whole, and an
    // empty name is accepted too.
    if (rest.startsWith(kDriveHead))
        return driveNotConnected(rest.mid(kDriveHead.size()));
    // Tries each kind that is coded by its bare name. The disconnected drive is absent because its
    // code has the other form, so "refused:driveNotConnected" decodes to none. A new kind must be
    // added here, or its code will not be read back.
    for (Kind kind : { Kind::readOnlyDrive, Kind::readOnlyFolder, Kind::locked, Kind::readOnlyFile,
             Kind::notFound, Kind::replaced, Kind::inTrash, Kind::diskFull }) {
        const Refusal candidate { kind, {} };
        if (candidate.caseName() == rest)
            return candidate;
    }
    return std::nullopt;
}

// A clause that starts in lower case and has no full stop, because the caller puts it after "Could
// not embed 1 file: " and adds the stop itself.
QString Refusal::oneFile() const
{
    switch (kind) {
    case Kind::driveNotConnected:
        return QStringLiteral("its drive “") + driveName + QStringLiteral("” is not connected");
    case Kind::readOnlyDrive:
        return QStringLiteral("it is on a read-only drive");
    case Kind::readOnlyFolder:
        return QStringLiteral("it is in a read-only folder");
    case Kind::locked:
        return QStringLiteral("it is locked in the file manager");
    case Kind::readOnlyFile:
        return QStringLiteral("it is read-only");
    case Kind::notFound:
        return QStringLiteral("the file cannot be found");
    case Kind::replaced:
        return QStringLiteral("a different file is now at its location");
    case Kind::inTrash:
        return QStringLiteral("it is in the Trash");
    case Kind::diskFull:
        return QStringLiteral(
            "there is not enough free disk space to write it (free some space and embed again)");
    }
    return {};
}

// The plural counterpart, for several files that share one reason; the wording must stay parallel
// to the singular clauses.
QString Refusal::allFiles() const
{
    switch (kind) {
    case Kind::driveNotConnected:
        return QStringLiteral("their drive “") + driveName + QStringLiteral("” is not connected");
    case Kind::readOnlyDrive:
        return QStringLiteral("they are on a read-only drive");
    case Kind::readOnlyFolder:
        return QStringLiteral("they are in a read-only folder");
    case Kind::locked:
        return QStringLiteral("they are locked in the file manager");
    case Kind::readOnlyFile:
        return QStringLiteral("they are read-only");
    case Kind::notFound:
        return QStringLiteral("the files cannot be found");
    case Kind::replaced:
        return QStringLiteral("different files are now at their locations");
    case Kind::inTrash:
        return QStringLiteral("they are in the Trash");
    case Kind::diskFull:
        return QStringLiteral(
            "there is not enough free disk space to write them (free some space and embed again)");
    }
    return {};
}

// Unlike the two clauses above, this stands alone as a bullet and carries its own count. A count
// of 0 takes the plural.
QString Refusal::line(qint64 count) const
{
    const bool one = count == 1;
    // Serves the kinds that read on from "is" or "are"; the last three cases need another verb and
    // build their own beginning.
    const QString subject = one ? QStringLiteral("1 file is") : counted(count) + QStringLiteral(" files are");
    switch (kind) {
    case Kind::driveNotConnected:
        return subject + QStringLiteral(" on a drive that is not connected (") + driveName + QLatin1Char(')');
    case Kind::readOnlyDrive:
        return subject + QStringLiteral(" on a read-only drive");
    case Kind::readOnlyFolder:
        return subject + QStringLiteral(" in a read-only folder");
    case Kind::locked:
        return subject + QStringLiteral(" locked in the file manager");
    case Kind::readOnlyFile:
        return subject + QStringLiteral(" read-only");
    case Kind::inTrash:
        return subject + QStringLiteral(" in the Trash");
    // Subject, verb and possessive all change with the number: "1 file has a different file at its
    // location", "3 files have a different file at their location".
    case Kind::replaced:
        return (one ? QStringLiteral("1 file has") : counted(count) + QStringLiteral(" files have"))
            + QStringLiteral(" a different file at ")
            + (one ? QStringLiteral("its") : QStringLiteral("their")) + QStringLiteral(" location");
    case Kind::notFound:
        return one ? QStringLiteral("1 file cannot be found")
                   : counted(count) + QStringLiteral(" files cannot be found");
    case Kind::diskFull:
        return one ? QStringLiteral("1 file needs more free disk space")
                   : counted(count) + QStringLiteral(" files need more free disk space");
    }
    return {};
}

} // namespace vt
