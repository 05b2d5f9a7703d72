/*
 * Builds the catalog window's message texts from counts, names and paths, keeping nothing between
 * calls. A count picks between a singular and a plural wording, and names go through one helper
 * that adds curly quotes. Texts with two parts come back as a pair, so that the caller can put
 * them into an alert's message and informative fields. Showing the text and acting on an answer is
 * left to the callers, as AddFlow does for the unfinished add.
 */
#include "window/WindowWords.h"

#include "metadata/MediaFormatsWords.h"

#include <QFileInfo>

namespace vt::WindowWords {

namespace {

// QString::number adds no group separators, so 12345 becomes "12345" whatever the user's locale.
QString plain(qint64 n)
{
    return QString::number(n);
}

// MediaFormats decides the form of the number, so a change to countText shows in the texts built
// with this helper but not in those built with plain().
QString grouped(qint64 n)
{
    return MediaFormats::countText(n);
}

// The marks are added without looking at the text: an empty string gives an empty pair, and quotes
// already inside a name stay as they are.
QString quoted(const QString& text)
{
    return QString::fromUtf8("\u201C") + text + QString::fromUtf8("\u201D");
}

} // namespace

// Only an empty name is replaced; a name made of blanks is returned unchanged.
QString catalogName(const QString& displayName)
{
    return displayName.isEmpty() ? QStringLiteral("this catalog") : displayName;
}

// The count arrives as finished text, which AddFlow::finishAdding gets from BusyWords::addCount,
// and goes between the parentheses unchanged.
Texts finishAddingQuestion(const QString& catalog, const QString& countText)
{
    return { QStringLiteral("Adding photos to ") + quoted(catalog)
            + QStringLiteral(" stopped before it finished (") + countText + QStringLiteral(")."),
        QString::fromUtf8(
            "Finish Adding adds only the files not already in the catalog. File \u25B8 Files Not Yet "
            "Added\u2026 lists them.") };
}

// Works on the path's text alone, since the file is not there to be examined. The path should end
// in a name: after a trailing slash QFileInfo::fileName is empty and the quotes would hold
// nothing.
Texts sourceNotFound(const QString& sourcePath, bool isFolder)
{
    const QFileInfo info(sourcePath);
    const QString noun = isFolder ? QStringLiteral("folder") : QStringLiteral("file");
    // Cutting off the name leaves the folder with its slash: "/photos/trip/a.jpg" loses 5
    // characters and gives "/photos/trip/", then "/photos/trip". For "/a.jpg" the rest is "/",
    // which the size test keeps from becoming empty.
    QString parent = sourcePath.left(sourcePath.size() - info.fileName().size());
    if (parent.size() > 1 && parent.endsWith(u'/'))
        parent.chop(1);
    return { QStringLiteral("The ") + noun + u' ' + quoted(info.fileName())
            + QStringLiteral(" cannot be found."),
        QStringLiteral("The ") + noun + QStringLiteral(" (previously at ") + parent
            + QStringLiteral(
                ") may have been moved, renamed or deleted, or its drive may not be connected.") };
}

// AddFlow uses this as the caption of its file dialog; it shows the last path component without
// the folder.
QString locatePanelMessage(const QString& sourcePath)
{
    return QStringLiteral("Locate ") + quoted(QFileInfo(sourcePath).fileName());
}

// A count of 0 would read as a plural; AddFlow::showFilesNotYetAdded beeps and returns before it
// gets here with an empty list.
QString notYetAddedTitle(qint64 count, const QString& catalog)
{
    if (count == 1)
        return QStringLiteral("1 File Not Yet Added to ") + quoted(catalog);
    return grouped(count) + QStringLiteral(" Files Not Yet Added to ") + quoted(catalog);
}

// Takes the same count as notYetAddedTitle, so that the title and the message agree in number.
QString notYetAddedMessage(qint64 count)
{
    return count == 1 ? QString::fromUtf8(
               "Adding stopped before this file was added. Choose File \u25B8 Finish Adding\u2026 to add it.")
                      : QString::fromUtf8("Adding stopped before these files were added. Choose File \u25B8 "
                                          "Finish Adding\u2026 to add them.");
}

QString notAddedInformative(qint64 count)
{
    return count == 1 ? QString::fromUtf8(
               "The file was not changed. To see it later, choose Window \u25B8 Files That Cannot Be Added.")
                      : QString::fromUtf8("The files were not changed. To see them later, choose Window "
                                          "\u25B8 Files That Cannot Be Added.");
}

// In the plural the number opens the second text too, so both parts must be built from the same
// count.
Texts relocationPrompt(qint64 count)
{
    if (count == 1)
        return { QStringLiteral("Found 1 moved file."),
            QStringLiteral(
                "A file in this catalog appears to have moved or been renamed. Update its location?") };
    return { QStringLiteral("Found ") + plain(count) + QStringLiteral(" moved files."),
        plain(count)
            + QStringLiteral(
                " files in this catalog appear to have moved or been renamed. Update their locations?") };
}

Texts readdNotice(qint64 count)
{
    if (count == 1)
        return { QStringLiteral("This file is already in the catalog."),
            QStringLiteral("Its location has been updated.") };
    return { QStringLiteral("These ") + plain(count) + QStringLiteral(" files are already in the catalog."),
        QStringLiteral("Their locations have been updated.") };
}

// The equality test comes first because "3 of 3 files" would read oddly: selected 3 and absent 3
// gives "None of the 3 files could be located." Selected 5 and absent 2 falls through to the "of"
// sentence. The singular wording needs exactly one selected file that is absent.
QString notLocatedMessage(qint64 selected, qint64 absent)
{
    if (absent == selected)
        return selected == 1
            ? QStringLiteral("The file could not be located.")
            : QStringLiteral("None of the ") + plain(selected) + QStringLiteral(" files could be located.");
    return grouped(absent) + QStringLiteral(" of ") + grouped(selected)
        + QStringLiteral(" files could not be located.");
}

// Depends on the absent count alone: one absent file out of many selected still gets "It was
// moved", although notLocatedMessage uses its plural form there.
QString notLocatedInformative(qint64 absent)
{
    return absent == 1
        ? QString::fromUtf8("It was moved or deleted outside Vantorelle. Use Find \u25B8 Locate "
                            "Missing\u2026 to show the catalog where it is now.")
        : QString::fromUtf8("They were moved or deleted outside Vantorelle. Use Find \u25B8 Locate "
                            "Missing\u2026 to show the catalog where they are now.");
}

// The wording shortens as the paths grow in number: one file is named with its folder, several
// files in one folder give a count and that folder, and files in several folders give both counts
// with the first file as the example. An empty list gives an empty string, which also keeps
// paths.first() from being called on it.
QString notShownWhere(const QStringList& paths)
{
    if (paths.isEmpty())
        return {};
    const QString lead = QStringLiteral("No file manager answered. ");
    const QFileInfo first(paths.first());
    if (paths.size() == 1)
        return lead + quoted(first.fileName()) + QStringLiteral(" is in ") + first.absolutePath() + u'.';
    QStringList folders;
    for (const QString& path : paths) {
        // Folders are compared as text and kept in the order first met. "/a/1.jpg", "/a/2.jpg" and
        // "/b/3.jpg" give two folders, and the line then names "1.jpg" in "/a". absolutePath does
        // not resolve symbolic links, so a folder reached by two routes counts twice.
        const QString folder = QFileInfo(path).absolutePath();
        if (!folders.contains(folder))
            folders << folder;
    }
    const QString files = QStringLiteral("The ") + grouped(paths.size()) + QStringLiteral(" files are in ");
    if (folders.size() == 1)
        return lead + files + folders.first() + u'.';
    return lead + files + grouped(folders.size()) + QStringLiteral(" folders; ") + quoted(first.fileName())
        + QStringLiteral(" is in ") + first.absolutePath() + u'.';
}

Texts backupsNotShown(const QString& folder)
{
    return { QStringLiteral("No file manager could open the catalog backups."),
        QStringLiteral("The backups are in ") + folder + u'.' };
}

// Both extensions are expected without their dot, which this function adds. It does not compare
// them, so the caller decides whether there is a change to ask about. From "jpg" to "png" the
// buttons read "Keep .jpg" and "Use .png".
ExtensionQuestion extensionQuestion(const QString& oldExtension, const QString& newExtension)
{
    // The dot belongs to the opening mark, so that it stands inside the quotes in front of the
    // extension.
    const QString open = QString::fromUtf8("\u201C.");
    const QString close = QString::fromUtf8("\u201D");
    // Tested before the old extension, so an empty new one means removal.
    if (newExtension.isEmpty())
        return { QStringLiteral("Are you sure you want to remove the extension ") + open + oldExtension
                + close + u'?',
            QStringLiteral("Keep .") + oldExtension, QStringLiteral("Remove") };
    // There is no old extension for a "Keep" button to name here, so the keeping button reads
    // "Don't Add" instead.
    if (oldExtension.isEmpty())
        return { QStringLiteral("Are you sure you want to add the extension ") + open + newExtension + close
                + QStringLiteral(" to the end of the name?"),
            QString::fromUtf8("Don\u2019t Add"), QStringLiteral("Add") };
    return { QStringLiteral("Are you sure you want to change the extension from ") + open + oldExtension
            + close + QStringLiteral(" to ") + open + newExtension + close + u'?',
        QStringLiteral("Keep .") + oldExtension, QStringLiteral("Use .") + newExtension };
}

QString couldNotRename(const QString& oldName)
{
    return QStringLiteral("Could not rename ") + quoted(oldName) + u'.';
}

QString nameTaken(const QString& takenName)
{
    return QStringLiteral("The name ") + quoted(takenName)
        + QStringLiteral(" is already taken. Please choose a different name.");
}

// The count only selects the wording; no number appears in either text.
Texts catalogOnlyRotation(qint64 count)
{
    if (count == 1)
        return { QStringLiteral("This rotation is stored only in the catalog."),
            QStringLiteral(
                "Vantorelle cannot write rotation into this file type. See Vantorelle Help for details.") };
    return { QStringLiteral("These rotations are stored only in the catalog."),
        QStringLiteral(
            "Vantorelle cannot write rotation into these file types. See Vantorelle Help for details.") };
}

// Only the plural "s" depends on the count: 1 gives "1 photo?", while 0 and 2 both give "photos?".
QString embedQuestionTitle(qint64 pending)
{
    return QStringLiteral("Embed changes in ") + plain(pending) + QStringLiteral(" photo")
        + (pending == 1 ? QString() : QStringLiteral("s")) + u'?';
}

// The second paragraph appears only when some changes will stay in the catalog; a count of 0 or
// below leaves the first sentence alone. allVideos changes just the noun, so 1 with allVideos set
// gives "Changes to 1 video are stored only in the catalog."
QString embedQuestionText(qint64 catalogOnly, bool allVideos)
{
    QString text = QStringLiteral("This writes your changes into the original files.");
    if (catalogOnly < 1)
        return text;
    const QString word = allVideos ? QStringLiteral("video") : QStringLiteral("item");
    text += QStringLiteral("\n\n");
    if (catalogOnly == 1)
        text += QStringLiteral("Changes to 1 ") + word + QStringLiteral(" are stored only in the catalog.");
    else
        text += QStringLiteral("Changes to ") + grouped(catalogOnly) + u' ' + word
            + QStringLiteral("s are stored only in the catalog.");
    return text;
}

Texts nothingToEmbed(qint64 selected)
{
    return { QStringLiteral("Nothing to embed."),
        selected == 1 ? QStringLiteral("The selected item has no changes waiting to be embedded.")
                      : QStringLiteral("The selected items have no changes waiting to be embedded.") };
}

// Four fixed texts, chosen by number and by allVideos. A mixed selection must pass false, because
// the video wording says that the file type itself is the obstacle.
QString cannotEmbedText(qint64 count, bool allVideos)
{
    if (count == 1)
        return allVideos
            ? QStringLiteral(
                "A video cannot hold embedded changes. Its changes are stored only in the catalog.")
            : QString::fromUtf8("This item\u2019s file cannot hold these changes. They are stored only in "
                                "the catalog.");
    return allVideos
        ? QStringLiteral("Videos cannot hold embedded changes. Their changes are stored only in the catalog.")
        : QStringLiteral(
            "These items' files cannot hold these changes. They are stored only in the catalog.");
}

// The conditional operator binds more loosely than +, so the joined pieces all belong to the
// plural branch and the singular text stands complete on its own.
QString catalogOnlySentence(qint64 count)
{
    return count == 1 ? QStringLiteral("Changes to 1 item are stored only in the catalog.")
                      : QStringLiteral("Changes to ") + grouped(count)
            + QStringLiteral(" items are stored only in the catalog.");
}

QString rebuildTitle(qint64 count)
{
    return count == 1 ? QStringLiteral("Rebuild 1 item?")
                      : QStringLiteral("Rebuild ") + grouped(count) + QStringLiteral(" items?");
}

// Opens with "Its" or "Their", so it needs a text beside it that names the items, such as
// rebuildTitle with the same count.
QString rebuildCaseAText(qint64 count)
{
    return count == 1 ? QStringLiteral("Its details and preview are read again from its file.")
                      : QStringLiteral("Their details and previews are read again from their files.");
}

// The noun is inserted unchanged, so the caller must pass the form that suits the count.
QString rebuildKeptText(qint64 catalogOnly, const QString& nounWord)
{
    return QStringLiteral("Changes to ") + grouped(catalogOnly) + u' ' + nounWord
        + QStringLiteral(" are kept in the catalog.");
}

QString statusLine(const QString& text)
{
    QString line = text;
    // Bullets must go before the plain line breaks: the other way round, the "\n" in front of each
    // bullet would already be a space and this pattern would find nothing. "Two failed\n• a\n• b"
    // becomes "Two failed; a; b". A bullet at the very start has no line break before it and
    // stays.
    line.replace(QStringLiteral("\n\u2022 "), QStringLiteral("; "));
    line.replace(u'\n', u' ');
    return line;
}

// Collects one sentence for each kind of change present, in a fixed order, and decides about the
// labels last. The counts choose the wording but are not printed.
QString outsideSentences(const OutsideCounts& c)
{
    // The label is held apart from the text because the number of sentences, which decides whether
    // labels are shown, is known only at the end.
    struct Sentence {
        QString label;
        QString text;
    };
    QList<Sentence> sentences;
    // Renames and moves share one sentence. The case with both must be tested first, or the rename
    // branch would take it and the moves would go unmentioned.
    if (c.renamed >= 1 && c.moved >= 1)
        sentences << Sentence { QStringLiteral("Renamed and moved: "),
            QStringLiteral("Vantorelle updated the catalog to match.") };
    else if (c.renamed >= 1)
        sentences << Sentence { QStringLiteral("Renamed: "),
            c.renamed == 1 ? QStringLiteral("Vantorelle updated the catalog with its new name.")
                           : QStringLiteral("Vantorelle updated the catalog with their new names.") };
    else if (c.moved >= 1)
        sentences << Sentence { QStringLiteral("Moved: "),
            c.moved == 1 ? QStringLiteral("Vantorelle followed it to its new location.")
                         : QStringLiteral("Vantorelle followed them to their new locations.") };
    if (c.trashed >= 1)
        sentences << Sentence { QStringLiteral("Moved to the Trash: "),
            c.trashed == 1 ? QStringLiteral(
                "It is still in the catalog. Put it back from the Trash, or remove it from the catalog.")
                           : QStringLiteral("They are still in the catalog. Put them back from the Trash, or "
                                            "remove them from the catalog.") };
    if (c.replaced >= 1)
        sentences << Sentence { QStringLiteral("Replaced: "),
            c.replaced == 1
                ? QString::fromUtf8(
                    "Use \u201CUpdate to New File\u2026\u201D in the Info pane to make changes to it.")
                : QString::fromUtf8(
                    "Use \u201CUpdate to New File\u2026\u201D in the Info pane to make changes to them.") };
    // One file is sent to the Info pane's command, several to the Action menu's command, so the
    // two forms differ in more than number.
    if (c.changedByApp >= 1)
        sentences << Sentence { QStringLiteral("Changed by another app: "),
            c.changedByApp == 1
                ? QString::fromUtf8(
                    "Use \u201CRead Changes from File\u201D in the Info pane to update its details.")
                : QString::fromUtf8("Use Action \u25B8 Read Changes from Files to update their details.") };
    if (c.deleted >= 1)
        sentences << Sentence { QStringLiteral("Cannot be found: "),
            c.deleted == 1
                ? QString::fromUtf8("If it is on another drive now, choose Find \u25B8 Locate Missing\u2026")
                : QString::fromUtf8(
                    "If they are on another drive now, choose Find \u25B8 Locate Missing\u2026") };
    // Lets a caller tell from the empty string that there is nothing to report.
    if (sentences.isEmpty())
        return {};
    // A lone sentence goes out without its label, so one trashed file gives just "It is still in
    // the catalog…".
    if (sentences.size() == 1)
        return sentences.first().text;
    QStringList lines;
    // With several kinds, the label tells which files "it" or "they" means: one renamed and two
    // trashed give a "Renamed: " line followed by a "Moved to the Trash: " line.
    for (const Sentence& sentence : sentences)
        lines << sentence.label + sentence.text;
    return lines.join(u'\n');
}

} // namespace vt::WindowWords
