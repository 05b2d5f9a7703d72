/*
 * Decides which question must come before a rebuild, runs the embedding if the user picks it, and
 * reports the outcome. Control goes from rebuildSelected, through askAboutPending and
 * embedThenRebuild when changes are pending, to performRebuild, where all routes that rebuild
 * meet. The item list is fixed before the first question and handed along by value. Alerts and
 * runs answer later, so their callbacks check that the flow still exists before using it.
 */
#include "window/ui/RebuildFlow.h"

#include "catalog/Catalog.h"
#include "catalog/CatalogWork.h"
#include "details/Rebuild.h"
#include "filestate/RefusalText.h"
#include "library/ImageLibrary.h"
#include "platform/UserDefaults.h"
#include "window/WindowCommandsFacts.h"
#include "window/WindowWords.h"
#include "window/ui/CatalogWindow.h"
#include "window/ui/EmbedFlow.h"
#include "window/ui/WindowNotices.h"

#include <QPointer>

namespace vt {

using EmbedResult = CatalogWindowController::EmbedResult;
using EmbedFailure = CatalogWindowController::EmbedFailure;

namespace {

// An ID can be present with no fields left, so both presence and a non-empty value are needed to
// count as pending.
bool stillPending(const ImageLibrary& library, const QUuid& id)
{
    return library.pendingEmbedFields->contains(id) && !library.pendingEmbedFields->value(id).isEmpty();
}

} // namespace

// The hooks, embed flow and notices are held by reference and must outlive this object. A hook set
// after construction is still seen, since hooks are read when used.
RebuildFlow::RebuildFlow(CatalogTarget target, const CatalogWindowController::Hooks& hooks, EmbedFlow& embed,
    WindowNotices& notices, QObject* parent)
    : QObject(parent)
    , m_target(std::move(target))
    , m_hooks(hooks)
    , m_embed(embed)
    , m_notices(notices)
{
}

void RebuildFlow::rebuildSelected()
{
    ImageLibrary* lib = m_target.library();
    if (!lib || lib->selectedIDs->isEmpty())
        return;
    // The ordered list is what gets rebuilt; the set beside it serves for the lookups and counts.
    const QList<QUuid> selection = WindowCommandsFacts::selectedInOrder(*lib);
    const ImageLibrary::IDSet selected = lib->selectedIDs.get();
    ImageLibrary::IDSet pending;
    for (const QUuid& id : selected)
        if (stillPending(*lib, id))
            pending.insert(id);
    const ImageLibrary::IDSet catalogOnly = lib->catalogOnlyChangeIDs(selected);
    QPointer<RebuildFlow> self(this);
    const auto rebuild = [self, selection] {
        if (self)
            self->performRebuild(selection, std::nullopt);
    };
    WindowAlerts::Alert alert;
    alert.window = m_target.window();
    alert.message = WindowWords::rebuildTitle(selected.size());
    // Pending changes take precedence over catalog-only ones, and that question is given both
    // sets.
    if (!pending.isEmpty()) {
        askAboutPending(alert, selection, pending, catalogOnly);
        return;
    }
    if (!catalogOnly.isEmpty()) {
        const QString noun = RefusalText::word(lib->catalogOnlyNoun(catalogOnly), catalogOnly.size());
        alert.informative = WindowWords::rebuildKeptText(catalogOnly.size(), noun);
        alert.buttons = { QStringLiteral("Rebuild"), QStringLiteral("Cancel") };
        alert.escapeIndex = 1;
        m_target.ask(alert, [rebuild](const WindowAlerts::Answer& answer) {
            if (answer.index == 0)
                rebuild();
        });
        return;
    }
    // Only this last case can be silenced: the two questions above return before the key is read.
    const QString key = QStringLiteral("VT.rebuild.suppressCaseAConfirm");
    if (UserDefaults::shared().boolValue(key)) {
        rebuild();
        return;
    }
    alert.informative = WindowWords::rebuildCaseAText(selected.size());
    alert.buttons = { QStringLiteral("Rebuild"), QStringLiteral("Cancel") };
    alert.escapeIndex = 1;
    alert.suppression = RefusalNotice::boxTitle;
    m_target.ask(
        alert, WindowAlerts::rememberingSuppression(key, [rebuild](const WindowAlerts::Answer& answer) {
            if (answer.index == 0)
                rebuild();
        }));
}

// Changes not yet embedded would be lost: embed them first, rebuild anyway, or cancel.
void RebuildFlow::askAboutPending(WindowAlerts::Alert alert, const QList<QUuid>& selection,
    const QSet<QUuid>& pending, const QSet<QUuid>& catalogOnly)
{
    // The library is used unchecked here; the caller has just tested it.
    ImageLibrary& lib = *m_target.library();
    alert.style = WindowAlerts::Style::warning;
    const RefusalText::Question question = RefusalText::rebuildQuestion(
        selection.size(), pending.size(), catalogOnly.size(), lib.catalogOnlyNoun(catalogOnly));
    alert.message = question.title;
    alert.informative = question.text;
    alert.buttons = { QStringLiteral("Cancel"), QStringLiteral("Embed Then Rebuild"),
        QStringLiteral("Rebuild Anyway") };
    // Cancel is both the Escape and the default button, so a stray Return loses no changes.
    alert.escapeIndex = 0;
    alert.defaultIndex = 0;
    const bool canEmbed = bool(m_hooks.embedPendingLabels);
    if (!canEmbed)
        alert.buttons = { QStringLiteral("Cancel"), QStringLiteral("Rebuild Anyway") };
    QPointer<RebuildFlow> self(this);
    // canEmbed is captured so that the answer is read against the buttons shown, even if the hook
    // changes while the alert is open. With embedding, index 1 embeds and 2 rebuilds; without it,
    // index 1 rebuilds.
    m_target.ask(alert, [self, selection, pending, canEmbed](const WindowAlerts::Answer& answer) {
        if (!self || !self->m_target.library())
            return;
        const int rebuildIndex = canEmbed ? 2 : 1;
        if (answer.index == rebuildIndex)
            self->performRebuild(selection, std::nullopt);
        else if (canEmbed && answer.index == 1)
            self->embedThenRebuild(selection, pending);
    });
}

// The items the user confirmed are the ones rebuilt, whatever the selection
// is when the embedding ends.
void RebuildFlow::embedThenRebuild(const QList<QUuid>& selection, const QSet<QUuid>& pending)
{
    QPointer<RebuildFlow> self(this);
    // Calling this needs the hook to be set, which holds because the embed answer is accepted only
    // when canEmbed was true.
    m_hooks.embedPendingLabels(*m_target.library(), pending, [self, selection, pending](EmbedResult result) {
        if (!self || !self->m_target.library())
            return;
        // Items left over from the embedding end the flow: its result is shown and nothing is
        // rebuilt.
        if (result.leftOver >= 1) {
            self->m_embed.presentEmbedResult(result, 0);
            return;
        }
        const ImageLibrary& library = *self->m_target.library();
        QList<QUuid> toRebuild;
        QSet<QUuid> embeddedFirst;
        for (const QUuid& id : selection) {
            const bool waiting = stillPending(library, id);
            // Items still pending are held back, so the rebuild cannot discard changes that failed
            // to embed. If A, B and C are selected, A and B were pending and only A was embedded,
            // toRebuild is A, C and embeddedFirst is A.
            if (!waiting)
                toRebuild << id;
            if (pending.contains(id) && !waiting)
                embeddedFirst.insert(id);
        }
        if (result.failures.isEmpty()) {
            self->performRebuild(toRebuild, embeddedFirst);
            return;
        }
        WindowAlerts::Alert warning;
        warning.window = self->m_target.window();
        warning.style = WindowAlerts::Style::warning;
        warning.message = WindowWords::embedFailuresTitle;
        QStringList messages;
        for (const EmbedFailure& failure : std::as_const(result.failures))
            messages << failure.message;
        warning.informative = RefusalText::result(RefusalText::Action::embed, 0, messages).text
            + WindowWords::embedFailuresTail;
        warning.buttons = { QStringLiteral("Continue") };
        // There is only one button, so the answer is ignored and the rebuild of the remaining
        // items follows.
        self->m_target.ask(warning, [self, toRebuild, embeddedFirst](const WindowAlerts::Answer&) {
            if (self)
                self->performRebuild(toRebuild, embeddedFirst);
        });
    });
}

// No value in embedded means that no embedding came first; a set, even an empty one, means that it
// did. The difference decides whether a full success is reported.
void RebuildFlow::performRebuild(const QList<QUuid>& ids, std::optional<QSet<QUuid>> embedded)
{
    Catalog* catalog = m_target.catalog();
    if (!catalog)
        return;
    // After an embedding the list is empty when every confirmed item is still pending; the embed
    // result is then shown without starting a run.
    if (ids.isEmpty()) {
        if (embedded)
            m_embed.presentEmbedResult(EmbedResult { int(embedded->size()), {}, 0 }, 0);
        return;
    }
    QPointer<RebuildFlow> self(this);
    catalog->work().rebuild().rebuildItems(ids, [self, embedded](Rebuild::Result result) {
        if (!self || !self->m_target.catalog())
            return;
        const Rebuild& rebuild = self->m_target.catalog()->work().rebuild();
        const int leftOver = rebuild.lastRebuildLeftOver;
        // A plain rebuild that fully succeeds says nothing, while one that followed an embedding
        // goes on to report.
        if (!embedded && result.failures.isEmpty() && leftOver <= 0)
            return;
        QStringList messages;
        QStringList urls;
        for (const Rebuild::Failure& failure : result.failures) {
            messages << failure.message;
            urls << failure.url;
        }
        const int left = std::max(leftOver, 0);
        QString text;
        std::optional<RefusalNotice::Kind> notice;
        if (embedded && !embedded->isEmpty()) {
            // Counts the items both embedded and rebuilt: with A and B embedded but A and C
            // rebuilt, first is 1.
            const qsizetype first = (QSet<QUuid>(rebuild.lastRebuiltIDs) & *embedded).size();
            text = RefusalText::embedThenRebuild(result.rebuilt, first, left, messages);
        } else if (left < 1) {
            const RefusalText::Result words
                = RefusalText::result(RefusalText::Action::rebuild, result.rebuilt, messages);
            text = words.text;
            // The notice kind is passed only when the run left nothing over and the wording
            // reports refusals alone; in other cases it stays unset.
            if (words.onlyRefusals)
                notice = RefusalNotice::Kind::rebuild;
        } else {
            // Reached when at least one item was left over and no item had been embedded first.
            text = RefusalText::stopped(RefusalText::Action::rebuild, result.rebuilt, left, 0, messages);
        }
        self->m_notices.presentResult(QStringLiteral("Rebuild Item"), text, urls, notice);
    });
}

void RebuildFlow::readChangesFromFiles()
{
    ImageLibrary* lib = m_target.library();
    if (!lib)
        return;
    // The selection's changed items win; if it has none, the list widens to the whole library's.
    QList<QUuid> ids = lib->changedByAppSelection();
    if (ids.isEmpty())
        ids = WindowCommandsFacts::changedByAppIDs(*lib);
    lib->readChanges(ids);
}

} // namespace vt
