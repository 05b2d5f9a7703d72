/*
 * Runs one embed command from the menu to the message about its result. embedSelected settles
 * which changes are pending, asks, and passes the confirmed set to the embedPendingLabels hook,
 * whose completion leads to presentEmbedResult. That method tries its presentations in a fixed
 * order: a stopped run, a stalled drive, then the ordinary result. The question and the write both
 * finish through callbacks, so each of these checks that the flow still exists before using it.
 */
#include "window/ui/EmbedFlow.h"

#include "adding/AddWords.h"
#include "filestate/RefusalText.h"
#include "library/ImageLibrary.h"
#include "platform/UserDefaults.h"
#include "window/FileListContent.h"
#include "window/WindowWords.h"
#include "window/ui/CatalogWindow.h"
#include "window/ui/FileListWindow.h"
#include "window/ui/WindowAlerts.h"
#include "window/ui/WindowNotices.h"

#include <QPointer>

namespace vt {

using EmbedResult = CatalogWindowController::EmbedResult;
using EmbedFailure = CatalogWindowController::EmbedFailure;

// Hooks and notices are kept by reference, so both must outlive the flow; hooks filled in after
// construction are seen too.
EmbedFlow::EmbedFlow(CatalogTarget target, const CatalogWindowController::Hooks& hooks,
    WindowNotices& notices, QObject* parent)
    : QObject(parent)
    , m_target(std::move(target))
    , m_hooks(hooks)
    , m_notices(notices)
{
}

void EmbedFlow::embedSelected()
{
    // Typing is ended before the library is read, so that an edit still in the info pane can count
    // among the pending changes below.
    if (m_hooks.infoPaneCommitTyping && m_target.window())
        m_hooks.infoPaneCommitTyping(*m_target.window());
    ImageLibrary* lib = m_target.library();
    if (!lib || lib->selectedIDs->isEmpty() || !m_hooks.embedPendingLabels)
        return;
    const ImageLibrary::IDSet selection = lib->selectedIDs.get();
    const ImageLibrary::IDSet pending = lib->selectedPendingIDs();
    const ImageLibrary::IDSet catalogOnly = lib->catalogOnlyChangeIDs(selection);
    // With nothing to write, catalog-only changes are explained first; only when there are none
    // does the silenceable notice or, once silenced, a beep answer the command.
    if (pending.isEmpty()) {
        if (!catalogOnly.isEmpty()) {
            WindowAlerts::Alert alert;
            alert.window = m_target.window();
            alert.message = WindowWords::cannotEmbedTitle;
            alert.informative = WindowWords::cannotEmbedText(catalogOnly.size(), lib->allVideos(catalogOnly));
            m_target.ask(alert);
            return;
        }
        const QString key = QStringLiteral("VT.suppressNothingToEmbedNotice");
        if (UserDefaults::shared().boolValue(key)) {
            m_target.beep();
            return;
        }
        m_target.tellUnlessSilenced(WindowWords::nothingToEmbed(selection.size()), key);
        return;
    }
    WindowAlerts::Alert alert;
    alert.window = m_target.window();
    alert.message = WindowWords::embedQuestionTitle(pending.size());
    alert.informative = WindowWords::embedQuestionText(catalogOnly.size(), lib->allVideos(catalogOnly));
    alert.buttons = { QStringLiteral("Embed"), QStringLiteral("Cancel") };
    alert.escapeIndex = 1;
    QPointer<EmbedFlow> self(this);
    const int catalogOnlyCount = int(catalogOnly.size());
    // pending goes into the callback by value, so the items written are those counted in the
    // question, even if the selection changes before the answer. The library and the hook are
    // looked up again, because either may be gone by then.
    m_target.ask(alert, [self, pending, catalogOnlyCount](const WindowAlerts::Answer& answer) {
        if (answer.index != 0 || !self || !self->m_target.library() || !self->m_hooks.embedPendingLabels)
            return;
        self->m_hooks.embedPendingLabels(
            *self->m_target.library(), pending, [self, catalogOnlyCount](EmbedResult result) {
                if (self)
                    self->presentEmbedResult(result, catalogOnlyCount);
            });
    });
}

void EmbedFlow::presentEmbedResult(const EmbedResult& result, int catalogOnlyCount)
{
    QStringList messages;
    QStringList failedURLs;
    QList<std::pair<QString, QString>> pairs;
    for (const EmbedFailure& failure : result.failures) {
        messages << failure.message;
        pairs.append({ failure.url, failure.message });
        // Files on drives that are not connected are not offered for selection.
        if (!failure.message.startsWith(QStringLiteral("\u001Frefused:drive|")))
            failedURLs << failure.url;
    }
    const QString title = QStringLiteral("Embed Annotations");
    // A stop outranks a stall: with leftOver 4, even failures on a stalled drive are reported
    // through the stopped wording. That wording is given catalogOnlyCount itself, so no sentence
    // is added here.
    if (result.leftOver > 0) {
        m_notices.presentResult(title,
            RefusalText::stopped(
                RefusalText::Action::embed, result.embedded, result.leftOver, catalogOnlyCount, messages),
            failedURLs, std::nullopt);
        return;
    }
    if (const std::optional<EmbedStall::Summary> stalled = EmbedStall::summary(pairs)) {
        presentStall(*stalled, result.embedded, messages, catalogOnlyCount);
        return;
    }
    const RefusalText::Result words
        = RefusalText::result(RefusalText::Action::embed, result.embedded, messages);
    QString text = words.text;
    if (catalogOnlyCount >= 1)
        text += QStringLiteral("\n\n") + WindowWords::catalogOnlySentence(catalogOnlyCount);
    m_notices.presentResult(title, text, failedURLs,
        words.onlyRefusals ? std::optional<RefusalNotice::Kind>(RefusalNotice::Kind::embed) : std::nullopt);
}

// Files whose drive stopped answering were not written: a warning titled with
// the drive's summary, the rest of the result below it, and the stalled files
// in a list of their own when there are several.
void EmbedFlow::presentStall(
    const EmbedStall::Summary& stalled, int embedded, const QStringList& messages, int catalogOnlyCount)
{
    // Stall messages are left out here, since the alert's title already speaks for them.
    QStringList others;
    for (const QString& message : messages)
        if (!message.startsWith(QLatin1String(EmbedStall::code)))
            others << message;
    QString text;
    // With nothing embedded and no other failure the result wording is skipped and the text stays
    // empty; 2 catalog-only items then give just their sentence, without blank lines ahead of it.
    if (embedded > 0 || !others.isEmpty())
        text = RefusalText::result(RefusalText::Action::embed, embedded, others).text;
    if (catalogOnlyCount > 0)
        text += (text.isEmpty() ? QString() : QStringLiteral("\n\n"))
            + WindowWords::catalogOnlySentence(catalogOnlyCount);
    WindowAlerts::Alert alert;
    alert.window = m_target.window();
    alert.style = WindowAlerts::Style::warning;
    alert.message = stalled.message;
    alert.informative = text;
    alert.buttons = { QStringLiteral("OK") };
    const bool several = stalled.files.size() > 1;
    if (several)
        alert.buttons << QStringLiteral("Show Files");
    QList<FileListWindow::Row> rows;
    for (const QString& file : stalled.files)
        rows << FileListWindow::Row { file, FileListContent::kindName(file), std::nullopt };
    // Rows and message are copied into the callback because stalled refers to a value local to
    // presentEmbedResult, gone if the answer comes after the return. The callback uses no member,
    // so it needs no check for the flow.
    const QString message = stalled.message;
    m_target.ask(alert, [several, message, rows](const WindowAlerts::Answer& answer) {
        if (several && answer.index == 1)
            FileListWindow::show(WindowWords::changesNotSavedTitle, message, rows);
    });
}

} // namespace vt
