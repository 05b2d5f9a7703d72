/*
 * Carries a rename from the item view to the file on disk, through hooks supplied by the window
 * controller. renameSelected only opens the name editor; the typed text comes back through
 * confirmAndPerformRename, which asks its questions modally, one after another, and may stop at
 * each. performRename then calls the hook, and renameOutcome turns the hook's answer into a bool
 * and, where needed, an alert.
 */
#include "window/ui/RenameFlow.h"

#include "edits/InputSafetyWords.h"
#include "library/ImageLibrary.h"
#include "library/InputSafety.h"
#include "platform/UserDefaults.h"
#include "window/WindowWords.h"
#include "window/ui/CatalogWindow.h"
#include "window/ui/WindowAlerts.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace vt {

using RenameOutcome = CatalogWindowController::RenameOutcome;
using RenameResult = CatalogWindowController::RenameResult;

// The hooks are held by reference, not copied: the Hooks object must outlive this one, and a hook
// set on it later is seen here.
RenameFlow::RenameFlow(CatalogTarget target, const CatalogWindowController::Hooks& hooks, QObject* parent)
    : QObject(parent)
    , m_target(std::move(target))
    , m_hooks(hooks)
{
}

void RenameFlow::renameSelected()
{
    ImageLibrary* lib = m_target.library();
    if (!lib || lib->selectedIDs->size() != 1 || !m_hooks.beginRename || !m_target.window())
        return;
    const QUuid id = *lib->selectedIDs->cbegin();
    QPointer<CatalogWindow> window(m_target.window());
    const CatalogWindowController::Hooks& hooks = m_hooks;
    // Runs on the next turn of the event loop, so window and hook are tested again then. With this
    // as context the call is dropped if the flow is destroyed first.
    QTimer::singleShot(0, this, [window, id, &hooks] {
        if (window && hooks.beginRename)
            hooks.beginRename(*window, id);
    });
}

bool RenameFlow::confirmAndPerformRename(const QUuid& id, const QString& typedName)
{
    ImageLibrary* lib = m_target.library();
    if (!lib)
        return false;
    const auto& items = lib->assets.get();
    const auto item = std::find_if(
        items.cbegin(), items.cend(), [&](const ImageAsset& asset) { return asset.id() == id; });
    if (item == items.cend())
        return false;
    // A copy taken before any alert runs, so nothing below depends on the iterator into the
    // library's list.
    const QString oldName = QFileInfo(item->path()).fileName();
    const QString trimmed = typedName.trimmed();
    if (trimmed.isEmpty() || trimmed == oldName)
        return false;
    // The file-name rules first: no "/", no name of a folder above, no hidden name.
    const InputSafety::NameCheck check = InputSafety::checkName(trimmed);
    if (!check.isValid()) {
        WindowAlerts::Alert alert;
        alert.message = WindowWords::couldNotRename(oldName);
        alert.informative = InputSafetyWords::refusal(check.refusal);
        m_target.askModal(alert);
        return false;
    }
    QString name = check.name;
    // The checked name is the one used from here on, so it is compared with the old name again.
    if (name == oldName)
        return false;
    const QString warningKey = QStringLiteral("RenameFileWarningSuppressed");
    if (!UserDefaults::shared().boolValue(warningKey)) {
        WindowAlerts::Alert alert;
        alert.message = QStringLiteral("Rename the file on disk?");
        alert.informative = QStringLiteral("This renames the original file, not just the catalog entry.");
        alert.buttons = { QStringLiteral("Rename"), QStringLiteral("Cancel") };
        alert.escapeIndex = 1;
        alert.suppression = RefusalNotice::boxTitle;
        const WindowAlerts::Answer answer = m_target.askModal(alert);
        if (answer.index != 0)
            return false;
        // Reached only after Rename: a box ticked together with Cancel is not remembered.
        if (answer.suppress)
            UserDefaults::shared().set(warningKey, PlistValue(true));
    }
    const QString oldExtension = QFileInfo(oldName).suffix();
    const QString newExtension = QFileInfo(name).suffix();
    // Compared without case, so "photo.JPG" to "photo.jpg" asks nothing.
    if (oldExtension.toLower() != newExtension.toLower()) {
        const WindowWords::ExtensionQuestion question
            = WindowWords::extensionQuestion(oldExtension, newExtension);
        WindowAlerts::Alert alert;
        alert.message = question.message;
        alert.informative = WindowWords::extensionInformative;
        alert.buttons = { question.keepButton, question.changeButton };
        alert.escapeIndex = 0;
        // Any answer but the change button keeps the old extension, closing the alert included.
        // For "photo.jpg" typed as "beach.png", left(9 - 3 - 1) gives "beach" and the name becomes
        // "beach.jpg"; typed as "photo.png" it ends as the old name and nothing is renamed.
        if (m_target.askModal(alert).index != 1) {
            // Keep the old extension.
            const QString base
                = newExtension.isEmpty() ? name : name.left(name.size() - newExtension.size() - 1);
            name = oldExtension.isEmpty() ? base : base + u'.' + oldExtension;
            if (name == oldName)
                return false;
        }
    }
    return performRename(id, name);
}

// Fetches the library again, since alerts may have run since the caller looked. The new name
// serves as the old one in messages if the item is no longer listed.
bool RenameFlow::performRename(const QUuid& id, const QString& newName)
{
    ImageLibrary* lib = m_target.library();
    if (!lib || !m_hooks.renameFile)
        return false;
    QString oldName = newName;
    for (const ImageAsset& asset : lib->assets.get())
        if (asset.id() == id)
            oldName = QFileInfo(asset.path()).fileName();
    // Shared with the callback, because the hook may answer after this method has returned. An
    // answer given during the call is returned as it is; with none yet, the result is true for a
    // rename under way, and a later failure still shows its alert.
    auto answered = std::make_shared<std::optional<bool>>();
    QPointer<RenameFlow> self(this);
    m_hooks.renameFile(*lib, id, newName, [self, answered, oldName](RenameOutcome outcome) {
        if (self)
            *answered = self->renameOutcome(outcome, oldName);
    });
    return answered->value_or(true);
}

// An unchanged name is no success but needs no alert either. For a collision outcome.text is
// passed on to build the message; otherwise it is the explanation itself.
bool RenameFlow::renameOutcome(const RenameOutcome& outcome, const QString& oldName)
{
    if (outcome.kind == RenameResult::renamed)
        return true;
    if (outcome.kind == RenameResult::unchanged)
        return false;
    WindowAlerts::Alert alert;
    alert.message = WindowWords::couldNotRename(oldName);
    alert.informative
        = outcome.kind == RenameResult::collision ? WindowWords::nameTaken(outcome.text) : outcome.text;
    alert.buttons
        = { outcome.kind == RenameResult::failed ? QStringLiteral("Continue") : QStringLiteral("OK") };
    m_target.askModal(alert);
    return false;
}

} // namespace vt
