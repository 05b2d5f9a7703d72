#include "window/ui/EmbedFlow.h"

#include "adding/AddWords.h"
#include "filestate/Refusal.h"
#include "filestate/RefusalText.h"
#include "library/ImageLibrary.h"
#include "platform/UserDefaults.h"
#include "window/WindowWords.h"
#include "window/ui/CatalogWindow.h"
#include "window/ui/WindowAlerts.h"
#include "window/ui/WindowNotices.h"

#include <QPointer>

namespace vt {

using EmbedResult = CatalogWindowController::EmbedResult;
using EmbedFailure = CatalogWindowController::EmbedFailure;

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
    if (m_hooks.infoPaneCommitTyping && m_target.window())
        m_hooks.infoPaneCommitTyping(*m_target.window());
    ImageLibrary* lib = m_target.library();
    if (!lib || lib->selectedIDs->isEmpty() || !m_hooks.embedPendingLabels)
        return;
    const ImageLibrary::IDSet selection = lib->selectedIDs.get();
    const ImageLibrary::IDSet pending = lib->selectedPendingIDs();
    const ImageLibrary::IDSet catalogOnly = lib->catalogOnlyChangeIDs(selection);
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
    for (const EmbedFailure& failure : result.failures) {
        messages << failure.message;
        // Files on drives that are not connected are not offered for selection.
        if (!failure.message.startsWith(QStringLiteral("\u001Frefused:drive|")))
            failedURLs << failure.url;
    }
    // Drives that stopped answering get their own paragraph; the rest are
    // counted by kind of refusal.
    QList<std::pair<QString, QString>> pairs;
    for (const EmbedFailure& failure : result.failures)
        pairs.append({ failure.url, failure.message });
    QStringList paragraphs;
    if (const std::optional<EmbedStall::Summary> stalled = EmbedStall::summary(pairs))
        paragraphs << stalled->message;
    const QString words = result.leftOver > 0
        ? RefusalText::stopped(RefusalText::Action::embed, result.embedded, result.leftOver, 0, messages)
        : RefusalText::result(RefusalText::Action::embed, result.embedded, messages).text;
    if (!words.isEmpty())
        paragraphs << words;
    if (catalogOnlyCount >= 1)
        paragraphs << WindowWords::catalogOnlySentence(catalogOnlyCount);
    const bool allRefused
        = !messages.isEmpty() && std::all_of(messages.cbegin(), messages.cend(), &Refusal::isCode);
    m_notices.presentResult(QStringLiteral("Embed Annotations"), paragraphs.join(QStringLiteral("\n\n")),
        failedURLs,
        result.leftOver == 0 && (result.failures.isEmpty() || allRefused)
            ? std::optional<RefusalNotice::Kind>(RefusalNotice::Kind::embed)
            : std::nullopt);
}

} // namespace vt
