#pragma once

#include "app/ui/DocumentWindow.h"
#include "catalog/ui/CatalogWindowRole.h"
#include "map/ui/MapFollowedWindow.h"
#include "platform/CommandResponder.h"
#include "platform/Published.h"
#include "window/ui/WindowAlerts.h"

#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QTreeView;

class QTimer;

namespace vt {

class Catalog;
class CatalogWindowController;

// The window of one catalog. It carries the main menu, hosts the content view
// in its central area (a plain list of the shown items until one is set), and
// shows the library's transient message in its status bar. Its controller
// carries out and validates the catalog commands; neither keeps a library of
// its own, both reach it through the catalog.
class CatalogWindow : public DocumentWindow, public CatalogWindowRole, public MapFollowedWindow {
    Q_OBJECT
public:
    explicit CatalogWindow(Catalog& catalog, QWidget* parent = nullptr);
    ~CatalogWindow() override;

    Catalog* catalog() const;
    CatalogWindowController& controller() const { return *m_controller; }

    // Puts the content view (toolbar, views, info pane, status bar) in the
    // central area in place of the stand-in list; the window owns it.
    void setContentView(QWidget* view);
    QWidget* contentView() const;

    // The title for a display name: " (Read-Only)" for a catalog opened
    // read-only, then " - Edited" while it has unsaved changes.
    static QString titleFor(const QString& displayName, bool readOnly, bool edited);

    // Shows a transient message in the status bar of the catalog's window.
    static void showStatusMessage(ImageLibrary& library, const QString& text);

    // Asks for a folder to fill a catalog from; none when the user cancels.
    // The system's folder dialog; tests give their own answer.
    std::function<std::optional<QString>(QWidget* parent)> folderPicker;
    // Choose Folder…: fills this window's catalog when it is new and untouched,
    // else a new catalog's.
    void chooseFolder();

    // Places the window at a frame (outer frame, title bar included) inside the
    // screen's available area, moved down and right when another catalog
    // window stands exactly there.
    void placeAt(const QRect& frame) override;
    // Moves and resizes made while the window is put in its place (ours and
    // the desktop's answers to them) are not the user's: they end once the
    // window has been left alone for a moment.
    bool isBeingPlaced() const;
    static constexpr int kPlacingSettleMs = 1000;

    // Forgets the catalog before it goes; the window is then only torn down.
    void detach() override;

    // The text of the status bar and the rows of the stand-in list (tests).
    QString statusText() const;
    int rowCount() const;
    QString rowText(int row, int column) const;

    // CatalogWindowRole
    CommandResponder* windowCommands() override;
    ImageLibrary* catalogLibrary() override;
    bool stepView(int by) override;
    bool canMoveSelection(bool toTop) const override;
    bool canRateFromKeys() const override;
    QString windowsMenuTitle() const override;

    // MapFollowedWindow: the controller answers.
    ImageLibrary* mapLibrary() override;
    CatalogPictures* mapPictures() override;
    QString mapCatalogName() const override;
    std::optional<QString> handleKeyFromMap(const QKeyEvent& event) override;
    void endTextEditForMap() override;
    QWidget* mapFollowedWidget() override { return this; }
    MapSlideshow* mapSlideshow() override { return slideshowForMap.get(); }
    // The window's slideshow as the map follows it, handed in where the window is wired.
    std::shared_ptr<MapSlideshow> slideshowForMap;
    // Answers the window's alerts in place of the user; unset, the real alerts show. Tests set it.
    WindowAlerts::Asker alertAsker;

    // Selects the rows of these items (tests, and the library's selection).
    void selectItems(const QSet<QUuid>& ids);

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class Rows;

    void noteListSelection();
    void refreshTitle();
    void scheduleRefresh();
    void refreshItems();
    void showLibrarySelection();
    QSet<QUuid> selectedInList() const;
    // Whether the list's selection is the shown part of `wanted` (`shownWanted` rows).
    bool listShows(const QSet<QUuid>& wanted, qsizetype shownWanted) const;
    void refreshStatus();
    void notePlace();
    void showListMenu(const QPoint& at);
    void applyWantedFrame();
    // The least the window's inside can be: its own minimum or its layout's.
    QSize smallestInside() const;

    QPointer<Catalog> m_catalog;
    QTreeView* m_list = nullptr;
    Rows* m_rows = nullptr;
    QPointer<QWidget> m_content;
    std::optional<QRect> m_wantedFrame;
    std::optional<QPoint> m_placedAt;
    QTimer* m_placing = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_count = nullptr;
    CatalogWindowController* m_controller = nullptr;
    bool m_refreshScheduled = false;
    bool m_closeApproved = false;
    bool m_showingSelection = false;
    // The library's selection the list was last made to show, while nothing else changed it.
    std::optional<QSet<QUuid>> m_shownSelection;
    std::vector<Subscription> m_subscriptions;
};

} // namespace vt
