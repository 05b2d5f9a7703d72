#pragma once

#include <QString>
#include <QStringList>

namespace vt {

// The texts of moving files to the Trash, putting them back, renaming them on
// disk, and undoing and redoing those moves.
namespace FileOpsWords {

// Moving to the Trash.
QString cannotReach(qsizetype count); // grouped digits
QString confirmTrash(qsizetype count); // plain digits
QString confirmTrashInformative();
QString moveToTrashButton();
QString cancelButton();
QString trashFailed(qsizetype count); // plain digits
QString trashFailedInformative(qsizetype count);
QString okButton();
QString selectFailedButton();

// Taking items out of the catalog.
QString removeQuestion(qsizetype count, const QString& name); // name empty: none
QString removeInformative(qsizetype count);
QString removeButton();

// Putting trashed files back.
QString notRecovered(qsizetype count); // grouped digits
// `left` of them were left in a Trash that another user could have changed.
QString notRecoveredInformative(qsizetype count, qsizetype left);
// The same where the files at `leftAt` (paths in a Trash) were left there
// because the folder they came from was no longer the one they left.
QString notRecoveredInformative(qsizetype count, qsizetype left, const QStringList& leftAt);
QString selectMissingButton();

// Moving files back.
QString notMovedBack(qsizetype count); // grouped digits
QString notMovedBackInformative(qsizetype count);
QString selectTheseButton();

// Redoing.
QString cannotRedo();
QString trashRedoRefused(qsizetype failed, bool oneFile);
QString moveRedoRefused(qsizetype refused, bool oneFile);
QString locateRedoRefused(qsizetype gone, bool oneRecord);
QString movesFailed(qsizetype count);
QString movesFailedInformative(qsizetype count);

// Renaming on disk.
QString itemNotFound();
QString beingWritten();
QString driveNotConnected(const QString& diskName);
QString nameTooLong();
QString changedWhileRenaming();

} // namespace FileOpsWords
} // namespace vt
