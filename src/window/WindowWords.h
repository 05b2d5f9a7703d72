#pragma once

#include <QString>
#include <QStringList>

namespace vt {

// The texts of the catalog window's questions and notices, with their
// singular and plural forms written out.
namespace WindowWords {

struct Texts {
    QString message;
    QString informative;
};

// "this catalog" stands in for a window without a document.
QString catalogName(const QString& displayName);

// Finish Adding.
Texts finishAddingQuestion(const QString& catalog, const QString& countText);
inline const QString finishAddingButton = QStringLiteral("Finish Adding");
inline const QString notNowButton = QStringLiteral("Not Now");
inline const QString dontAddRestButton = QString::fromUtf8("Don\u2019t Add the Rest");
// A source of the unfinished add that cannot be found.
Texts sourceNotFound(const QString& sourcePath, bool isFolder);
QString locatePanelMessage(const QString& sourcePath);

// Files Not Yet Added.
QString notYetAddedTitle(qint64 count, const QString& catalog);
QString notYetAddedMessage(qint64 count);
// The files-not-added alert.
QString notAddedInformative(qint64 count);
inline const QString notAddedSuppression = QStringLiteral("Do not show this message again for this catalog");

// Moved files found; files added again.
Texts relocationPrompt(qint64 count);
Texts readdNotice(qint64 count);

// Show in File Manager.
QString notLocatedMessage(qint64 selected, qint64 absent);
QString notLocatedInformative(qint64 absent);
inline const QString selectMissingButton = QStringLiteral("Select Missing Files");
// No file manager answered: where the files are, on one status line.
QString notShownWhere(const QStringList& paths);
// No file manager answered Show Catalog Backups: where the backups are.
Texts backupsNotShown(const QString& folder);

// Rename.
struct ExtensionQuestion {
    QString message;
    QString keepButton;
    QString changeButton;
};
ExtensionQuestion extensionQuestion(const QString& oldExtension, const QString& newExtension);
inline const QString extensionInformative
    = QStringLiteral("If you make this change, the document may open in a different application.");
QString couldNotRename(const QString& oldName);
QString nameTaken(const QString& takenName);

// Rotation that stays in the catalog.
Texts catalogOnlyRotation(qint64 count);

// Embed Annotations.
QString embedQuestionTitle(qint64 pending);
QString embedQuestionText(qint64 catalogOnly, bool allVideos);
Texts nothingToEmbed(qint64 selected);
QString cannotEmbedText(qint64 count, bool allVideos);
inline const QString cannotEmbedTitle = QStringLiteral("These changes cannot be embedded.");
QString catalogOnlySentence(qint64 count);
inline const QString changesNotSavedTitle = QStringLiteral("Changes Not Saved");

// Rebuild Item.
QString rebuildTitle(qint64 count);
QString rebuildCaseAText(qint64 count);
QString rebuildKeptText(qint64 catalogOnly, const QString& nounWord);
inline const QString embedFailuresTitle = QStringLiteral("Some changes could not be embedded");
inline const QString embedFailuresTail
    = QStringLiteral("\n\nThose items are not rebuilt (their annotations stay in the catalog). The other "
                     "selected items will be rebuilt.");

// A result text on one status line: bullet lines joined with "; ", other
// line breaks as spaces.
QString statusLine(const QString& text);

// The counts of outside changes that make the alert's sentences.
struct OutsideCounts {
    int renamed = 0;
    int moved = 0;
    int trashed = 0;
    int replaced = 0;
    int deleted = 0;
    int putBack = 0;
    int changedByApp = 0;
};
QString outsideSentences(const OutsideCounts& counts);

} // namespace WindowWords
} // namespace vt
