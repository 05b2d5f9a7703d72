/*
 * Turns changes in the library into alerts on the catalog window. subscribe watches the library's
 * values and posts each notice to a later turn, where a present method checks the state again and
 * asks through the target. Changes made to files by others take another path: they are gathered in
 * m_pendingOutside until an alert can show, then cleared when it is answered. Callbacks that need
 * this object or the library hold them through QPointer, since either may be gone by the time the
 * user answers.
 */
#include "window/ui/WindowNotices.h"

#include "app/ui/SharpenWords.h"
#include "app/ui/UnreadDetailsAlert.h"
#include "content/ui/TabCycle.h"
#include "filecheck/OutsideNotice.h"
#include "filestate/AccessRefusal.h"
#include "filestate/FileStateMerge.h"
#include "library/ImageLibrary.h"
#include "library/LibraryRemoval.h"
#include "metadata/MediaFormats.h"
#include "metadata/MediaFormatsWords.h"
#include "platform/MainDelivery.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "window/RotationCatalogOnlyNotice.h"
#include "window/WindowCommandsFacts.h"
#include "window/ui/CatalogWindow.h"
#include "window/ui/FileListWindow.h"
#include "window/ui/UnreadDetailsOfLibrary.h"
#include "window/ui/WindowAlerts.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

namespace vt {

WindowNotices::WindowNotices(
    CatalogTarget target, const CatalogWindowController::Hooks& hooks, QObject* parent)
    : QObject(parent)
    , m_target(std::move(target))
    , m_hooks(hooks)
{
    NotificationCenter::shared().observe(
        QStringLiteral("VT.outsideChanges"), this, [this](const Notification& n) {
            // The notification is shared by the whole application; those sent by another library
            // are not for this window.
            if (!m_target.library() || n.sender != m_target.library())
                return;
            outsideChangesArrived(
                n.userInfo.value(QStringLiteral("outside")).value<FileStateMerge::Outside>());
        });
    // An alert held back while the application was inactive gets its chance here.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive)
            showOutsideAlertIfPossible();
    });
    if (ImageLibrary* library = m_target.library())
        subscribe(*library);
}

void WindowNotices::subscribe(ImageLibrary& library)
{
    QPointer<WindowNotices> self(this);
    // Values are told before they are stored: each notice runs a turn later.
    m_subscriptions.push_back(
        library.skippedAlert.subscribe([self](const QList<MediaFormats::Skipped>& skipped) {
            if (skipped.isEmpty())
                return;
            // Copied now, because the list passed in belongs to the library and the notice runs
            // later.
            QList<QPair<QString, QString>> rows;
            for (const MediaFormats::Skipped& s : skipped)
                rows << qMakePair(s.url, s.type);
            MainDelivery::post([self, rows] {
                if (self)
                    self->presentFilesNotAddedAlert(rows);
            });
        }));
    // Each new count of the sharpening pass asks for the ready alert once.
    m_subscriptions.push_back(
        library.sharpenAlertDue.subscribeWillSet([self](const int& now, const int& before) {
            // Only a change of the number counts as a request; storing the same value again asks
            // for nothing.
            if (now == before)
                return;
            MainDelivery::post([self] {
                if (self)
                    SharpenWords::present(UserDefaults::shared(), self->applicationActive);
            });
        }));
    // Each new request of a find or a sort asks for the unread-details alert.
    m_subscriptions.push_back(
        library.unreadAlertRequest.subscribeWillSet([self](const int& now, const int& before) {
            if (now == before)
                return;
            MainDelivery::post([self] {
                if (self)
                    self->presentUnreadDetailsAlert();
            });
        }));
    // Files found moved wait for the user's answer; files an add met again at
    // a new place are told.
    m_subscriptions.push_back(
        library.pendingRelocations.subscribe([self](const QHash<QUuid, QString>& moved) {
            if (moved.isEmpty())
                return;
            MainDelivery::post([self, moved] {
                if (self)
                    self->presentRelocationPrompt(moved);
            });
        }));
    m_subscriptions.push_back(library.readdNoticeCount.subscribe([self](const int& count) {
        if (count <= 0)
            return;
        MainDelivery::post([self, count] {
            if (!self)
                return;
            // Set back before the notice shows, so a count arriving while it is up stands on its
            // own. The zero is turned away by the guard above if it comes back to this subscriber.
            if (ImageLibrary* lib = self->m_target.library())
                lib->readdNoticeCount.set(0);
            self->presentReaddNotice(count);
        });
    }));
    // A drag-out that moved files to another drive, and a stopped copy or
    // move: shown once, then set back to none.
    QPointer<ImageLibrary> lib(&library);
    m_subscriptions.push_back(
        library.movedToDriveAlert.subscribe([self, lib](const std::optional<QString>& text) {
            if (!text)
                return;
            // The text travels with the call because the value is cleared before it is shown.
            // Clearing needs only the library, so it happens even if this object is gone; the
            // empty value ends at the guard above.
            MainDelivery::post([self, lib, shown = *text] {
                if (lib)
                    lib->movedToDriveAlert.set(std::nullopt);
                if (self)
                    self->presentMovedToDriveNotice(shown);
            });
        }));
    m_subscriptions.push_back(
        library.copyMoveStopAlert.subscribe([self, lib](const std::optional<QString>& text) {
            if (!text)
                return;
            MainDelivery::post([self, lib, shown = *text] {
                if (lib)
                    lib->copyMoveStopAlert.set(std::nullopt);
                if (self)
                    self->presentCopyMoveStopNotice(shown);
            });
        }));
    m_subscriptions.push_back(library.accessAlert.subscribe([self](const auto& alert) {
        if (!alert)
            return;
        // Unlike the notices above, this one passes no text: presentAccessNotice takes it from the
        // library itself.
        MainDelivery::post([self] {
            if (self)
                self->presentAccessNotice();
        });
    }));
}

void WindowNotices::presentFilesNotAddedAlert(const QList<QPair<QString, QString>>& rows)
{
    ImageLibrary* lib = m_target.library();
    // Looked at again, since the list may have been emptied between the post and this turn.
    if (!lib || lib->skippedAlert->isEmpty())
        return;
    lib->clearSkippedAlert();
    QList<MediaFormats::Skipped> skipped;
    for (const auto& [url, type] : rows)
        skipped << MediaFormats::Skipped { url, type };
    const QString name = m_target.catalogName();
    WindowAlerts::Alert alert;
    alert.window = m_target.window();
    alert.message = MediaFormats::notAddedAlertText(skipped, name);
    alert.informative = WindowWords::notAddedInformative(skipped.size());
    alert.buttons = { QStringLiteral("OK"), QStringLiteral("Show List") };
    alert.onlyInforms = true;
    alert.suppression = WindowWords::notAddedSuppression;
    QPointer<ImageLibrary> weak(lib);
    m_target.ask(alert, [weak, name](const WindowAlerts::Answer& answer) {
        if (!weak)
            return;
        // Silences the alert through the library's own value, not through the application's
        // settings.
        if (answer.suppress)
            weak->skippedAlertOff.set(true);
        // The lists come through a callback, so the library is held weakly here too and the
        // catalog name is the one from when the alert was made.
        if (answer.index == 1)
            weak->listFilesNotAdded([weak, name](ImageLibrary::FilesNotAdded lists) {
                FileListWindow::showSkipped(lists.files, lists.leftOut, name, weak.data());
            });
    });
}

void WindowNotices::presentUnreadDetailsAlert()
{
    ImageLibrary* lib = m_target.library();
    if (!lib)
        return;
    QPointer<WindowNotices> self(this);
    // Runs when the alert wants items selected, perhaps much later, so the library is fetched anew
    // from the target instead of captured.
    auto select = [self](const QList<QUuid>& ids) {
        ImageLibrary* lib = self ? self->m_target.library() : nullptr;
        if (!lib)
            return;
        // The items are shown whatever the find would hide.
        if (lib->findOpen.get() || lib->findMatches) {
            lib->findOpen.set(false);
            lib->setFindText(QString());
            lib->keepSelectionInView();
            TabCycle::returnToItemView(self->m_target.window());
        }
        lib->selectRevealing(QSet<QUuid>(ids.cbegin(), ids.cend()));
    };
    UnreadDetailsAlert::present(
        lib, &UnreadDetailsOfLibrary::of(*lib), std::move(select), UserDefaults::shared(), applicationActive);
}

// Several posts may be waiting for one value: the first takes a copy and clears it, the rest find
// nothing and return.
void WindowNotices::presentAccessNotice()
{
    ImageLibrary* lib = m_target.library();
    if (!lib || !lib->accessAlert.get())
        return;
    const AccessRefusal::Alert notice = *lib->accessAlert.get();
    lib->accessAlert.set(std::nullopt);
    WindowAlerts::Alert alert;
    alert.window = m_target.window();
    alert.message = notice.title;
    alert.informative = notice.text;
    m_target.ask(alert);
}

void WindowNotices::presentRelocationPrompt(const QHash<QUuid, QString>& moved)
{
    // One prompt at a time: a call made while one is up returns without showing or queueing
    // anything.
    if (m_relocationPromptUp || moved.isEmpty() || !m_target.library())
        return;
    m_relocationPromptUp = true;
    const WindowWords::Texts texts = WindowWords::relocationPrompt(moved.size());
    WindowAlerts::Alert alert;
    alert.modalOnly = true;
    alert.message = texts.message;
    alert.informative = texts.informative;
    alert.buttons = { QStringLiteral("Update"), QStringLiteral("Keep as Missing") };
    alert.escapeIndex = 1;
    QPointer<WindowNotices> self(this);
    // The answer applies to the files the prompt counted, not to whatever is pending by then. Only
    // index 0 updates; Keep as Missing, Escape and closing the box all dismiss.
    m_target.ask(alert, [self, moved](const WindowAlerts::Answer& answer) {
        if (!self)
            return;
        if (ImageLibrary* lib = self->m_target.library()) {
            if (answer.index == 0 && self->m_hooks.applyRelocations)
                self->m_hooks.applyRelocations(*lib, moved);
            else if (answer.index != 0 && self->m_hooks.dismissRelocations)
                self->m_hooks.dismissRelocations(*lib);
        }
        // The flag stays up until the next turn, so a prompt called for while the hook above is
        // still running is turned away.
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->m_relocationPromptUp = false;
        });
    });
}

// Two guards come before the notice: a count of zero or less, and the setting under key, which is
// also handed on so that the notice can be silenced.
void WindowNotices::presentReaddNotice(int count)
{
    if (count <= 0)
        return;
    const QString key = QStringLiteral("suppressReaddNotice");
    if (!UserDefaults::shared().boolValue(key)) {
        m_target.tellUnlessSilenced(WindowWords::readdNotice(count), key, true);
    }
}

void WindowNotices::presentMovedToDriveNotice(const QString& text)
{
    if (text.isEmpty() || RefusalNotice::isSuppressed(RefusalNotice::Kind::movedToDrive))
        return;
    WindowAlerts::Alert alert;
    alert.window = m_target.window();
    alert.message = text;
    alert.refusalChoice = true;
    // Captures nothing, so the choice is kept even if the window's objects are gone when the
    // answer comes.
    m_target.ask(alert, [](const WindowAlerts::Answer& answer) {
        RefusalNotice::apply(answer.choice, RefusalNotice::Kind::movedToDrive);
    });
}

// Carries no do-not-show-again choice: each text that is not empty is shown.
void WindowNotices::presentCopyMoveStopNotice(const QString& text)
{
    if (text.isEmpty())
        return;
    WindowAlerts::Alert alert;
    alert.window = m_target.window();
    alert.message = text;
    m_target.ask(alert);
}

void WindowNotices::noteCatalogOnlyRotation(const QSet<QUuid>& ids)
{
    ImageLibrary* lib = m_target.library();
    if (!lib)
        return;
    // A reference to a flag shared by all callers, so setting it below silences this notice for
    // the other windows too until the application ends.
    bool& shownThisSession = RotationCatalogOnlyNotice::shownThisSession();
    int count = 0;
    for (const ImageAsset& asset : lib->assets.get()) {
        if (!ids.contains(asset.id()))
            continue;
        const QString ext = asset.fileExtension().toLower();
        // Counts an item unless its extension is in both lists. Of three rotated items with one in
        // both, the notice speaks of 2; ids the library does not have are passed over.
        if (!MediaFormats::embeddableExtensions().contains(ext)
            || !ImageLibrary::orientationWritableExtensions().contains(ext))
            ++count;
    }
    const QString key = QStringLiteral("VT.suppressRotationCatalogOnlyNotice");
    // The flag is left alone on this way out, so a rotation that had nothing to tell does not use
    // up the one notice.
    if (count == 0 || shownThisSession || UserDefaults::shared().boolValue(key))
        return;
    shownThisSession = true;
    m_target.tellUnlessSilenced(WindowWords::catalogOnlyRotation(count), key);
}

void WindowNotices::outsideChangesArrived(const FileStateMerge::Outside& outside)
{
    if (RefusalNotice::isSuppressed(RefusalNotice::Kind::outside))
        return;
    // What the status line alone tells is told: a later alert counts only
    // what happened since, unless an alert is waiting to tell it with its own.
    if (OutsideNotice::of(outside) != OutsideNotice::Presentation::alert
        && OutsideNotice::of(m_pendingOutside) != OutsideNotice::Presentation::alert)
        return;
    m_pendingOutside.add(outside);
    showOutsideAlertIfPossible();
}

// Built anew from the pending counts each time, for the first showing and for each update. The
// select button comes second, so its index is 1 for the answer below, and it can be added to a box
// already up once changedByApp rises above 0.
WindowAlerts::Alert WindowNotices::outsideAlert() const
{
    const FileStateMerge::Outside& pending = m_pendingOutside;
    WindowWords::OutsideCounts counts;
    counts.renamed = int(pending.renamed);
    counts.moved = int(pending.moved);
    counts.trashed = int(pending.trashed);
    counts.replaced = int(pending.replaced);
    counts.deleted = int(pending.deleted);
    counts.putBack = int(pending.putBack);
    counts.changedByApp = int(pending.changedByApp);
    WindowAlerts::Alert alert;
    alert.window = m_target.window();
    alert.message = pending.message();
    alert.informative = WindowWords::outsideSentences(counts);
    alert.buttons = { QStringLiteral("OK") };
    if (pending.changedByApp > 0)
        alert.buttons << QStringLiteral("Select These Files");
    // Return and Escape both acknowledge it.
    alert.escapeIndex = 0;
    alert.onlyInforms = true;
    alert.refusalChoice = true;
    return alert;
}

// Called for each batch that counts and whenever the application becomes active. If the alert
// cannot show, the pending counts stay as they are and the next call tries again.
void WindowNotices::showOutsideAlertIfPossible()
{
    CatalogWindow* window = m_target.window();
    if (OutsideNotice::of(m_pendingOutside) != OutsideNotice::Presentation::alert || !window)
        return;
    // The alert on screen tells the batches come meanwhile too.
    if (m_outsideAlertUp) {
        if (m_outsideAlert)
            WindowAlerts::update(m_outsideAlert, outsideAlert());
        return;
    }
    // Waits for the application, the window and any sheet.
    if (QGuiApplication::applicationState() != Qt::ApplicationActive || WindowAlerts::hasSheet(window)
        || !window->isVisible() || QApplication::activeModalWidget())
        return;
    // Set before asking, since an asker may answer inside the call. Set afterwards, it would stay
    // true and hold back the later alerts.
    m_outsideAlertUp = true;
    QPointer<WindowNotices> self(this);
    m_outsideAlert = m_target.ask(outsideAlert(), [self](const WindowAlerts::Answer& answer) {
        if (!self)
            return;
        RefusalNotice::apply(answer.choice, RefusalNotice::Kind::outside);
        self->m_outsideAlertUp = false;
        self->m_outsideAlert = nullptr;
        // Batches that came while the alert was up were added to its text by update, so they count
        // as told and go too.
        self->m_pendingOutside = {};
        if (ImageLibrary* lib = self->m_target.library(); answer.index == 1 && lib) {
            // Looked up at the time of the answer, so the selection follows the library as it is
            // now rather than the counts in the alert.
            const QList<QUuid> changed = WindowCommandsFacts::changedByAppIDs(*lib);
            lib->selectRevealing(QSet<QUuid>(changed.cbegin(), changed.cend()));
        }
    });
}

// Tells how an operation on files ended. With a notice kind the user has silenced, the text goes
// to the status line instead; without a kind the alert shows each time and offers no choice to
// silence it.
void WindowNotices::presentResult(const QString& title, const QString& text, const QStringList& failedURLs,
    std::optional<RefusalNotice::Kind> notice)
{
    ImageLibrary* lib = m_target.library();
    if (!lib)
        return;
    if (notice && RefusalNotice::isSuppressed(*notice)) {
        lib->flashStatus(WindowWords::statusLine(text), std::nullopt);
        return;
    }
    // Paths are turned into ids before the alert shows, and those ids are selected later. The
    // select button appears only if some path matched an item, so failed paths unknown to the
    // library leave just "OK".
    const ImageLibrary::IDSet failed
        = failedURLs.isEmpty() ? ImageLibrary::IDSet() : LibraryRemoval::idsOfPaths(*lib, failedURLs);
    WindowAlerts::Alert alert;
    alert.window = m_target.window();
    alert.message = title;
    alert.informative = text;
    alert.buttons = { QStringLiteral("OK") };
    if (!failed.isEmpty())
        alert.buttons << QStringLiteral("Select Failed Files");
    alert.refusalChoice = notice.has_value();
    QPointer<WindowNotices> self(this);
    m_target.ask(alert, [self, notice, failed](const WindowAlerts::Answer& answer) {
        // Needs nothing from this object, so the choice is kept even if the window's notices are
        // gone; only the selection depends on self.
        if (notice)
            RefusalNotice::apply(answer.choice, *notice);
        if (answer.index == 1 && self && self->m_target.library())
            self->m_target.library()->selectRevealing(failed);
    });
}

} // namespace vt
