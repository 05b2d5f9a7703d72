#pragma once

#include "app/WhenActive.h"
#include "filestate/FileStateMerge.h"
#include "platform/Published.h"
#include "window/RefusalNotice.h"
#include "window/WindowWords.h"
#include "window/ui/CatalogTarget.h"
#include "window/ui/CatalogWindowController.h"
#include "window/ui/WindowAlerts.h"

#include <QHash>
#include <QMessageBox>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace vt {

// The notices of a catalog window, each shown once per raise: files that
// could not be added, pictures sharpened, access refused (raised by the
// library); files found moved (one prompt at a time, the file checks wait
// for it), files to add again, files copied to another drive, a copy or move
// stopped, rotations kept in the catalog only (once per run); outside changes
// collected into one alert once the application, the window and any sheet
// allow; and the result sheets of the embed and rebuild commands. Main thread.
class WindowNotices : public QObject {
    Q_OBJECT
public:
    WindowNotices(CatalogTarget target, const CatalogWindowController::Hooks& hooks, QObject* parent);

    void presentRelocationPrompt(const QHash<QUuid, QString>& moved);
    // The relocation prompt is up: the file checks wait for it.
    bool relocationPromptUp() const { return m_relocationPromptUp; }
    void presentReaddNotice(int count);
    void presentMovedToDriveNotice(const QString& text);
    void presentCopyMoveStopNotice(const QString& text);
    void noteCatalogOnlyRotation(const QSet<QUuid>& ids);

    // Outside changes collected and not yet answered, and their alert.
    void outsideChangesArrived(const FileStateMerge::Outside& outside);
    const FileStateMerge::Outside& pendingOutside() const { return m_pendingOutside; }

    // A command's result: the text, "Select Failed Files" when some failed,
    // and the do-not-show-again choice of a refusal notice; a silenced notice
    // shows its text in the status line instead.
    void presentResult(const QString& title, const QString& text, const QStringList& failedURLs,
        std::optional<RefusalNotice::Kind> notice);

    // Tells the alerts held until the application is active (the ready notice,
    // the unread-details alert) whether it is: the application's state unless
    // replaced.
    std::function<bool()> applicationActive = &WhenActive::applicationIsActive;

private:
    void subscribe(ImageLibrary& library);
    void presentFilesNotAddedAlert(const QList<QPair<QString, QString>>& skipped);
    void presentAccessNotice();
    void presentUnreadDetailsAlert();
    void showOutsideAlertIfPossible();
    WindowAlerts::Alert outsideAlert() const;

    CatalogTarget m_target;
    const CatalogWindowController::Hooks& m_hooks;
    std::vector<Subscription> m_subscriptions;
    FileStateMerge::Outside m_pendingOutside;
    bool m_outsideAlertUp = false;
    // The outside-change alert on screen, to be kept up to date.
    QPointer<QMessageBox> m_outsideAlert;
    bool m_relocationPromptUp = false;
};

} // namespace vt
