#include "fileops/FileOpsWords.h"

#include <QLocale>

namespace vt::FileOpsWords {

namespace {

QString grouped(qsizetype count)
{
    return QLocale().toString(qint64(count));
}

QString plain(qsizetype count)
{
    return QString::number(count);
}

QString shortened(const QString& name)
{
    if (name.size() <= 40)
        return name;
    return name.left(19) + QChar(0x2026) + name.right(20);
}

} // namespace

QString cannotReach(qsizetype count)
{
    if (count == 1)
        return QStringLiteral("Cannot move to the Trash: the file cannot be reached. Press Delete to remove "
                              "it from the catalog.");
    return QStringLiteral("Cannot move to the Trash: ") + grouped(count)
        + QStringLiteral(" files cannot be reached. Press Delete to remove them from the catalog.");
}

QString confirmTrash(qsizetype count)
{
    if (count == 1)
        return QStringLiteral("Move 1 item to the Trash?");
    return QStringLiteral("Move ") + plain(count) + QStringLiteral(" items to the Trash?");
}

QString confirmTrashInformative()
{
    return QStringLiteral("You can recover them from the Trash, or use Ctrl+Z to undo.");
}

QString moveToTrashButton()
{
    return QStringLiteral("Move to Trash");
}

QString cancelButton()
{
    return QStringLiteral("Cancel");
}

QString trashFailed(qsizetype count)
{
    if (count == 1)
        return QStringLiteral("1 file could not be moved to the Trash");
    return plain(count) + QStringLiteral(" files could not be moved to the Trash");
}

QString trashFailedInformative(qsizetype count)
{
    return count == 1 ? QStringLiteral("The file stayed in place.")
                      : QStringLiteral("The files stayed in place.");
}

QString okButton()
{
    return QStringLiteral("OK");
}

QString selectFailedButton()
{
    return QStringLiteral("Select Failed Files");
}

QString removeQuestion(qsizetype count, const QString& name)
{
    if (count == 1 && !name.isEmpty())
        return QStringLiteral("Remove \u201C") + shortened(name) + QStringLiteral("\u201D from the catalog?");
    if (count == 1)
        return QStringLiteral("Remove this item from the catalog?");
    return QStringLiteral("Remove these ") + grouped(count) + QStringLiteral(" items from the catalog?");
}

QString removeInformative(qsizetype count)
{
    return count == 1 ? QStringLiteral("The file itself will not be deleted.")
                      : QStringLiteral("The files themselves will not be deleted.");
}

QString removeButton()
{
    return QStringLiteral("Remove from Catalog");
}

QString notRecovered(qsizetype count)
{
    if (count == 1)
        return QStringLiteral("1 file could not be recovered from the Trash");
    return grouped(count) + QStringLiteral(" files could not be recovered from the Trash");
}

namespace {

QString quotedPath(const QString& path)
{
    const QString shown = path.size() <= 160 ? path : path.left(79) + QChar(0x2026) + path.right(80);
    return QStringLiteral("“") + shown + QStringLiteral("”");
}

// Where the files whose folder was another were left.
QString leftInTrash(const QStringList& paths)
{
    if (paths.size() == 1)
        return QStringLiteral("The file was left in the Trash, at ") + quotedPath(paths.first())
            + QStringLiteral(": the folder it came from is no longer there (a link or another folder has its "
                             "name now).");
    QStringList shown;
    for (qsizetype i = 0; i < paths.size() && i < 3; ++i)
        shown << quotedPath(paths[i]);
    QString where = shown.join(QStringLiteral(", "));
    if (paths.size() > 3)
        where += QStringLiteral(" and ") + grouped(paths.size() - 3) + QStringLiteral(" more");
    return grouped(paths.size()) + QStringLiteral(" files were left in the Trash, at ") + where
        + QStringLiteral(": the folders they came from are no longer there (a link or another folder has "
                         "their name now).");
}

} // namespace

QString notRecoveredInformative(qsizetype count, qsizetype left, const QStringList& leftAt)
{
    if (leftAt.isEmpty())
        return notRecoveredInformative(count, left);
    if (leftAt.size() >= count)
        return leftInTrash(leftAt);
    return notRecoveredInformative(count - leftAt.size(), left) + u' ' + leftInTrash(leftAt);
}

QString notRecoveredInformative(qsizetype count, qsizetype left)
{
    if (left > 0 && left == count)
        return count == 1
            ? QStringLiteral("The file was left where it is: its folder in the Trash could have been changed "
                             "by another user. It shows as File not found in the catalog.")
            : QStringLiteral("The files were left where they are: their folders in the Trash could have been "
                             "changed by another user. They show as File not found in the catalog.");
    const QString gone = count == 1
        ? QStringLiteral("The file may have been moved out of the Trash or deleted. It shows as File not "
                         "found in the catalog.")
        : QStringLiteral("The files may have been moved out of the Trash or deleted. They show as File not "
                         "found in the catalog.");
    if (left == 0)
        return gone;
    if (left == 1)
        return gone
            + QStringLiteral(
                " 1 of them was left where it is: its folder in the Trash could have been changed "
                "by another user.");
    return gone + u' ' + grouped(left)
        + QStringLiteral(" of them were left where they are: their folders in the Trash could have been "
                         "changed by another user.");
}

QString selectMissingButton()
{
    return QStringLiteral("Select Missing Files");
}

QString notMovedBack(qsizetype count)
{
    if (count == 1)
        return QStringLiteral("1 file could not be moved back");
    return grouped(count) + QStringLiteral(" files could not be moved back");
}

QString notMovedBackInformative(qsizetype count)
{
    if (count == 1)
        return QStringLiteral(
            "The file stays where it is; it may have been moved or deleted by another app.");
    return QStringLiteral(
        "The files stay where they are; they may have been moved or deleted by another app.");
}

QString selectTheseButton()
{
    return QStringLiteral("Select These Files");
}

QString cannotRedo()
{
    return QStringLiteral("This cannot be redone.");
}

QString trashRedoRefused(qsizetype failed, bool oneFile)
{
    if (oneFile)
        return QStringLiteral("The file has been moved or changed since. Nothing was moved to the Trash.");
    return plain(failed)
        + QStringLiteral(" of the files have been moved or changed since. Nothing was moved to the Trash.");
}

QString moveRedoRefused(qsizetype refused, bool oneFile)
{
    if (oneFile)
        return QStringLiteral(
            "The file has been moved, renamed or changed since, or the name it would get is "
            "now taken. Nothing was changed.");
    return plain(refused)
        + QStringLiteral(
            " of the files have been moved, renamed or changed since, or the names they would get "
            "are now taken. Nothing was changed.");
}

QString locateRedoRefused(qsizetype gone, bool oneRecord)
{
    if (oneRecord)
        return QStringLiteral("The file has been moved or deleted since. Nothing was reconnected.");
    return plain(gone)
        + QStringLiteral(" of the files have been moved or deleted since. Nothing was reconnected.");
}

QString movesFailed(qsizetype count)
{
    if (count == 1)
        return QStringLiteral("1 file could not be moved");
    return plain(count) + QStringLiteral(" files could not be moved");
}

QString movesFailedInformative(qsizetype count)
{
    return count == 1 ? QStringLiteral("The system refused the move. The file stays where it is.")
                      : QStringLiteral("The system refused the moves. The files stay where they are.");
}

QString itemNotFound()
{
    return QStringLiteral("Item not found.");
}

QString beingWritten()
{
    return QStringLiteral("This file is being written right now. Try again when that has finished.");
}

QString driveNotConnected(const QString& diskName)
{
    return QStringLiteral("The drive \u201C") + diskName + QStringLiteral("\u201D is not connected.");
}

QString nameTooLong()
{
    return QStringLiteral("That name is too long. Please use a shorter name.");
}

QString changedWhileRenaming()
{
    return QStringLiteral("The item changed while it was being renamed.");
}

} // namespace vt::FileOpsWords
