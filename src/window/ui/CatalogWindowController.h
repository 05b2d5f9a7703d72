#pragma once

#include "app/CommandResponder.h"
#include "library/ViewMode.h"
#include "platform/Published.h"
#include "window/MenuValidation.h"
#include "window/RefusalNotice.h"
#include "window/WindowWords.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <optional>

class QMenu;

namespace vt {

class Catalog;
class CatalogWindow;
class ImageLibrary;
struct UnfinishedAdd;

// The controller of one catalog window: carries out and validates the catalog
// commands of the main menu, shows their questions and result sheets, shows
// the notices the library raises, and re-checks files when the window comes to
// the front, when drives come and go and when the machine wakes. It keeps no
// library: every action reaches the catalog's library anew and does nothing
// once the catalog is gone.
class CatalogWindowController : public QObject, public CommandResponder {
    Q_OBJECT
public:
    CatalogWindowController(Catalog& catalog, CatalogWindow& window);
    ~CatalogWindowController() override;

    Catalog* catalog() const;
    ImageLibrary* library() const;
    CatalogWindow* window() const;

    // Entry points whose library side is built elsewhere; each is used only
    // when set. Their commands stay disabled while unset.
    struct EmbedFailure {
        QString url;
        QString message;
    };
    struct EmbedResult {
        int embedded = 0;
        QList<EmbedFailure> failures;
        int leftOver = 0; // items a user's stop left unwritten
    };
    enum class RenameResult { renamed, collision, permissionDenied, failed, unchanged };
    struct RenameOutcome {
        RenameResult kind = RenameResult::unchanged;
        QString text; // the name taken for a collision, else the message
    };
    struct Hooks {
        // Renames the item's file on disk; `done` once on the main thread,
        // possibly before the call returns.
        std::function<void(ImageLibrary& library, const QUuid& id, const QString& newName,
            std::function<void(RenameOutcome)> done)>
            renameFile;
        // Starts editing the name of the item in the window's item view; whether
        // an editor started.
        std::function<bool(CatalogWindow& window, const QUuid& id)> beginRename;
        // Writes the pending fields of these items into their files; `done`
        // once on the main thread.
        std::function<void(
            ImageLibrary& library, const QSet<QUuid>& ids, std::function<void(EmbedResult)> done)>
            embedPendingLabels;
        // Adopts the new places of files found moved, or leaves them missing.
        std::function<void(ImageLibrary& library, const QHash<QUuid, QString>& moved)> applyRelocations;
        std::function<void(ImageLibrary& library)> dismissRelocations;
        // Ends typing in the info pane so that an edit in progress counts.
        std::function<void(CatalogWindow& window)> infoPaneCommitTyping;
    };
    static Hooks& hooks();

    // Commands whose parts are not in this build: disabled, and they do nothing.
    static QSet<QString>& notYetBuilt();

    // CommandResponder
    bool answers(const QString& action) const override;
    bool validateMenuItem(MenuItemState& item) override;
    void perform(const MenuItemState& item) override;

    // What validation reads of the window now.
    WindowState state() const;

    bool canMoveSelection(bool toTop) const;
    bool canRateFromKeys() const;
    bool canShowView() const;
    bool canSwitchView(int by) const;
    bool stepView(int by);
    void show(ViewMode mode);
    bool closeFindOnEsc();
    void hideFind();

    // A slideshow plays in the window.
    bool slideshowRunning = false;

    // The "GPS Data" submenu of the context menus of the item views.
    QMenu* makeGPSDataMenu(QWidget* parent);

    // Notices the library raises; each is shown once per raise.
    void presentRelocationPrompt(const QHash<QUuid, QString>& moved);
    void presentReaddNotice(int count);
    void presentMovedToDriveNotice(const QString& text);
    void presentCopyMoveStopNotice(const QString& text);

    // Adding.
    void chooseFolder();
    void finishAdding();
    void showFilesNotYetAdded();
    void showFilesNotAdded();
    // A name typed into an in-place name editor: checked, confirmed and
    // renamed on disk; whether the rename was done or started.
    bool confirmAndPerformRename(const QUuid& id, const QString& typedName);
    void renameSelected();
    // Results.
    void revealSelected();
    void copySelectedFiles();
    void embedSelected();
    void rebuildSelected();
    void readChangesFromFiles();

    // The window came to the front or went behind.
    void windowDidBecomeKey();
    void windowDidResignKey();

    // Drives and waking.
    void driveAnswerChanged(const QString& root, std::optional<bool> answers);
    void volumeChanged(const QString& mountPoint, const QString& name, bool mounted);
    void machineWoke();
    // Items whose files wait for the drive re-check.
    const QSet<QUuid>& pendingVolumeIDs() const { return m_pendingVolumeIDs; }
    // The item check the re-checks run: the library's missing-file check of
    // these items (all items for none). Tests put their own here.
    std::function<void(ImageLibrary&, const std::optional<QSet<QUuid>>& only)> checkFiles;
    // The one pending file-check timer of the window (tests read it).
    const QTimer& focusDebounce() const { return m_focusDebounce; }

    // The window keeps fitting its content: a check 0.35 s after the last
    // change of the widths the content needs or of the window's size.
    void fitMayHaveChanged();
    void checkFit();
    // Keeps the selection in view 0.3 s after the last resize.
    void windowResized();

    // Outside changes collected and not yet answered, and their alert.
    void outsideChangesArrived(const WindowWords::OutsideCounts& counts);
    const WindowWords::OutsideCounts& pendingOutside() const { return m_pendingOutside; }

    // How long the timers wait (tests shorten them).
    struct Delays {
        int keyCheck = 300;
        int driveRecheck = 500;
        int wakeCheck = 2000;
        int fitCheck = 350;
        int resizeSettle = 300;
    };
    Delays delays;

private:
    void beep() const;
    void flash(const QString& text) const;
    QString catalogName() const;
    QWidget* sheetWindow() const;
    void subscribe(ImageLibrary& library);
    void scheduleCheck(int milliseconds, std::function<void()> work);
    void recheckSoon(const QSet<QUuid>& ids);
    QSet<QUuid> itemIDsOnVolume(const QString& root) const;

    void resumeAdding();
    struct Resolved {
        QString path;
        bool isFolder = false;
        std::optional<QString> found;
    };
    void resumeAdding(const QList<Resolved>& pairs);
    void presentFilesNotAddedAlert(const QList<QPair<QString, QString>>& skipped);
    void presentAccessNotice();
    void showOutsideAlertIfPossible();

    bool performRename(const QUuid& id, const QString& newName);
    bool renameOutcome(const RenameOutcome& outcome, const QString& oldName);
    void noteCatalogOnlyRotation(const QSet<QUuid>& ids);
    void presentEmbedResult(const EmbedResult& result, int catalogOnlyCount);
    void presentResult(const QString& title, const QString& text, const QStringList& failedURLs,
        std::optional<RefusalNotice::Kind> notice);
    void performRebuild(const QList<QUuid>& ids, std::optional<QSet<QUuid>> embedded);

    QPointer<Catalog> m_catalog;
    QPointer<CatalogWindow> m_window;
    std::vector<Subscription> m_subscriptions;
    QTimer m_focusDebounce;
    QTimer m_fitDebounce;
    QTimer m_resizeSettle;
    std::function<void()> m_focusWork;
    QSet<QUuid> m_pendingVolumeIDs;
    WindowWords::OutsideCounts m_pendingOutside;
    bool m_outsideAlertUp = false;
    bool m_suppressMissingCheck = false;
    std::optional<int> m_activationsWhenLeft;
};

} // namespace vt
