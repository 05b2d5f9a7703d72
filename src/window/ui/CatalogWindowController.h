#pragma once

#include "edits/UndoRunner.h"
#include "library/ViewMode.h"
#include "platform/CommandResponder.h"
#include "window/MenuValidation.h"
#include "window/ui/CatalogTarget.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <optional>

class QKeyEvent;
class QMenu;

namespace vt {

class AddFlow;
class Catalog;
class CatalogSlideshow;
class CatalogWindow;
class EmbedFlow;
class FileRechecks;
class FilesFlow;
class ImageLibrary;
class RebuildFlow;
class RenameFlow;
class WindowNotices;

// The controller of one catalog window: validates the catalog commands of
// the main menu and carries them out, handing each command family to its flow
// beside it (adding, renaming, copying and showing files, embedding,
// rebuilding); the window's notices and its file re-checks live beside it too.
// It keeps the window fitting its content. It keeps no library: every action
// reaches the catalog's library anew and does nothing once the catalog is
// gone. Main thread.
class CatalogWindowController : public QObject, public CommandResponder {
    Q_OBJECT
public:
    CatalogWindowController(Catalog& catalog, CatalogWindow& window);
    ~CatalogWindowController() override;

    Catalog* catalog() const;
    ImageLibrary* library() const;
    CatalogWindow* window() const;

    // Entry points whose library side is built elsewhere; each is used only
    // when set. Their commands stay disabled while unset. The application
    // gives them where it makes the window (AppWiring); tests give their own.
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
        // Moves the files of these paths to the Trash; their items leave the catalog.
        std::function<void(ImageLibrary& library, const QStringList& paths)> moveToTrash;
        // Asks, then takes the selected items out of the catalog; the files stay.
        std::function<void(ImageLibrary& library)> removeSelected;
        // Ends typing in the info pane so that an edit in progress counts.
        std::function<void(CatalogWindow& window)> infoPaneCommitTyping;
        // Undo and Redo of the actions that are not the catalog's alone (the
        // file operations' and the cross-window drops').
        UndoRunner::FileWork undoOutside;
    };
    // Read when a command runs; the flows beside the controller read them too.
    Hooks hooks;

    // The loupe commands of the map menu, for this window's map; false for another action.
    bool performLoupeCommand(const QString& action);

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

    // An arrow key or the space bar pressed in the map window that follows
    // this window, acted on as if pressed here: a note of what it did, none
    // when it did not act.
    std::optional<QString> handleKeyFromMap(const QKeyEvent& event);
    // Ends text editing in the window so that forwarded arrows move the selection.
    void endTextEditForMap();

    // A slideshow plays in the window.
    bool slideshowRunning = false;
    // The window's slideshow, once it is wired; the full-screen command goes
    // to a running show first.
    QPointer<CatalogSlideshow> slideshow;

    // The "GPS Data" submenu of the context menus of the item views.
    QMenu* makeGPSDataMenu(QWidget* parent);

    // The command families, the notices and the file re-checks.
    AddFlow& addFlow() const { return *m_add; }
    RenameFlow& renameFlow() const { return *m_rename; }
    FilesFlow& filesFlow() const { return *m_files; }
    WindowNotices& notices() const { return *m_notices; }
    FileRechecks& rechecks() const { return *m_rechecks; }

    // The window keeps fitting its content: a check 0.35 s after the last
    // change of the widths the content needs or of the window's size.
    void fitMayHaveChanged();
    void checkFit();
    // Keeps the selection in view 0.3 s after the last resize.
    void windowResized();

    // How long the timers wait (tests shorten them).
    struct Delays {
        int fitCheck = 350;
        int resizeSettle = 300;
    };
    Delays delays;

private:
    CatalogTarget m_target;
    QTimer m_fitDebounce;
    QTimer m_resizeSettle;
    // Children of the controller. The re-checks wait while the notices'
    // relocation prompt is up.
    FileRechecks* m_rechecks = nullptr;
    WindowNotices* m_notices = nullptr;
    AddFlow* m_add = nullptr;
    RenameFlow* m_rename = nullptr;
    FilesFlow* m_files = nullptr;
    EmbedFlow* m_embed = nullptr;
    RebuildFlow* m_rebuild = nullptr;
};

} // namespace vt
