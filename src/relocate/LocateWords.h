#pragma once

#include <QString>

namespace vt {

// The texts of Locate Missing and of re-linking moved files.
namespace LocateWords {

// Numbers in the user's locale, with its grouping.
QString number(qint64 n);

// Summary sentences.
QString foundOf(qint64 found, qint64 total, const QString& folder);
QString ready(qint64 n);
QString toChoose(qint64 n);
QString notFound(qint64 n);
QString already(qint64 n);
QString unreadableFolders(qint64 n);
QString nothingChanged(); // "\n\nNothing was changed."

// Status line.
QString reconnected(qint64 n);
QString filesMoved(qint64 n);
QString selectFirst();

// The summary alert and the folder panel.
QString title(); // "Locate Missing"
QString reconnectButton(qint64 n);
QString reviewAll();
QString chooseAnother();
QString cancel();
QString panelPrompt();
QString panelMessage();

// The progress sheet.
QString lookingIn(const QString& folder);
QString foundSoFar(qint64 n);
QString stop();

// The review sheet.
QString reviewTitle();
QString reviewExplanation();
QString selectAll();
QString deselectAll();
QString chooseFile();
// After the label of a file another row holds: " (taken by “name”)".
QString takenBy(const QString& name);
QString foundSameDrive();
QString sameNameAndSize();
QString possibleFiles(qint64 n);
QString probablyRenamed();
QString probablyRenamedChoose();
QString alreadyInCatalog();
QString notFoundStatus();

} // namespace LocateWords
} // namespace vt
