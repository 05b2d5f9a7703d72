/*
 * Tells the user how an add ended. A headline from the counts is flashed first, then flashed again
 * with sentences about files left out and sidecars, if there are such. Folders that refused access
 * or were cut off raise an alert of their own, and the files not added are handed on to
 * `FilesNotAdded` last.
 */
#include "adding/AddReport.h"

#include "adding/AddWords.h"
#include "adding/FilesNotAdded.h"
#include "library/ImageLibrary.h"
#include "metadata/MediaFormatsWords.h"

#include <QLocale>

namespace vt {

namespace {

// Adds a sentence to a notice: ". " between, a full stop never doubled.
void addSentence(QString& notice, const QString& sentence)
{
    // "Done" and "Two left." become "Done. Two left."; an empty notice takes the sentence as it
    // is.
    if (notice.isEmpty()) {
        notice = sentence;
        return;
    }
    if (!notice.endsWith(QLatin1Char('.')))
        notice += QLatin1Char('.');
    notice += QLatin1Char(' ') + sentence;
}

} // namespace

AddReport::AddReport(ImageLibrary& library, FilesNotAdded& notAdded)
    : m_library(library)
    , m_notAdded(notAdded)
{
}

void AddReport::report(const Outcome& outcome)
{
    QString head;
    // The order of the cases matters: the third is reached with two or more relocated files, since
    // none and one are taken above. Any added file or duplicate leads to the general wording.
    if (outcome.added == 0 && outcome.duplicates == 0 && outcome.relocated == 0)
        head = QStringLiteral("No items added");
    else if (outcome.added == 0 && outcome.duplicates == 0 && outcome.relocated == 1)
        head = QStringLiteral("This file was already in the catalog; its location was updated.");
    else if (outcome.added == 0 && outcome.duplicates == 0)
        head = QLocale().toString(outcome.relocated)
            + QStringLiteral(" files were already in the catalog; their locations were updated.");
    else
        head = AddWords::result(outcome.added, outcome.duplicates, outcome.relocated, outcome.finishing);
    m_library.flashStatus(head, std::nullopt);

    // Read back after the flash, so the sentences join the text the library now holds; with no
    // status the notice starts empty.
    QString notice = m_library.transientStatus->value_or(QString());
    bool grew = false;
    if (!outcome.leftOut.isEmpty()) {
        addSentence(notice, MediaFormats::leftOutWords(outcome.leftOut));
        grew = true;
    }
    if (outcome.unreadableSidecars + outcome.damagedSidecars > 0) {
        addSentence(
            notice, MediaFormats::sidecarProblemWords(outcome.unreadableSidecars, outcome.damagedSidecars));
        grew = true;
    }
    if (outcome.sidecarsNowRead == 1)
        addSentence(notice, QStringLiteral("Tags read from 1 sidecar file."));
    else if (outcome.sidecarsNowRead > 1)
        addSentence(notice,
            QStringLiteral("Tags read from ") + QLocale().toString(outcome.sidecarsNowRead)
                + QStringLiteral(" sidecar files."));
    // With nothing to append, the headline stays and is not flashed twice.
    if (outcome.sidecarsNowRead > 0 || grew)
        m_library.flashStatus(notice, std::nullopt);

    if (!outcome.refusedFolders.isEmpty() || !outcome.cutOffFolders.isEmpty()) {
        // There is no access switch to turn on here: every refusal is the folder's own.
        const AccessRefusal::Sorted sorted = AccessRefusal::sort(outcome.refusedFolders, true);
        // `addAlert` may find nothing to say, and then the library's alert is left as it was.
        if (const std::optional<AccessRefusal::Alert> alert
            = AccessRefusal::addAlert(sorted.needsFullDiskAccess, outcome.cutOffFolders,
                sorted.protectedPlaces, sorted.noPermission))
            m_library.accessAlert.set(alert);
    }
    m_notAdded.noteLeftOut(outcome.leftOut);
    m_notAdded.noteSkipped(outcome.skipped);
}

} // namespace vt
