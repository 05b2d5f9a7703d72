#pragma once

#include "content/ContentLayout.h"
#include "content/CrossWindowTiles.h"
#include "content/DragAnchorStore.h"
#include "content/ui/ContentToolbar.h"
#include "content/ui/UnembeddedDragNotice.h"
#include "platform/Published.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QMimeData;
class QProgressBar;
class QTimer;

namespace vt {

class CommandRouter;
class ImageLibrary;
class MediaFilenameBar;
class StatusBarView;
class WorkArea;

// The content of a catalog window: the toolbar, the find bar while find is
// open, the work area (the info pane or its collapsed strip on the left, the
// pane's resize handle, then the grid, list or media view of the library's view
// mode, or an empty state), and the status bar. It takes drops of files,
// folders and tiles of other catalog windows on the work area, and reports the
// widths the window needs to WindowFit.
//
// The views are made by their own parts and handed in; the content view shows
// and hides them as the library says. Everything comes from the library; the
// view keeps only short-lived state.
class ContentView : public QWidget {
    Q_OBJECT
public:
    explicit ContentView(ImageLibrary& library, QWidget* parent = nullptr);
    ContentView(ImageLibrary& library, CommandRouter& router, QWidget* parent = nullptr);
    ~ContentView() override;

    ImageLibrary& library() const { return *m_library; }
    DragAnchorStore& dragAnchors() { return m_dragAnchors; }

    // The views of the three modes and the pane. The content view takes
    // ownership; a later call replaces (and deletes) the earlier widget.
    void setGridView(QWidget* view);
    void setListView(QWidget* view);
    void setMediaView(QWidget* view);
    void setInfoPane(QWidget* pane);
    void setCollapsedStrip(QWidget* strip);
    void setFindBar(QWidget* bar);

    // Called by the grid: a drop hovers over it; it shows its insertion bar.
    void setGridDropHover(bool hover);
    void setGridInsertBar(bool active);

    // The window's rename command; handed to the media filename bar.
    void setRenameFile(std::function<void(ImageLibrary&, const QUuid&, const QString&)> rename);
    // The slideshow's controls; when it stops, call slideshowStopped().
    void setSlideshow(SlideshowControl control);
    // The slideshow ended: the selection lands on its last item and the
    // window returns to the view it showed when the toolbar started it.
    void slideshowStopped(std::optional<QUuid> lastShownID);
    // Brings the application to the front after a drop; tests replace it.
    std::function<void()> activate;
    // Tells that annotations not yet embedded went along with tiles dropped
    // from another catalog window (the grid's and the list's drops too).
    CrossWindowTiles::Notice unembeddedNotice = &UnembeddedDragNotice::showAfterDrop;
    // Finds the open catalog that tiles dropped here come from (the grid's and
    // the list's drops too); the application's wiring hands the open catalogs.
    // Without one, dropped tiles count as a drop of their files.
    CrossWindowTiles::LibraryLookup openCatalogs;

    // The media view's rename key.
    void beginMediaRename();

    // What the work area accepts: a drop of tiles from another catalog window
    // (a copy while Alt is held, else a move) or of files and folders (an add
    // titled after them). False when the drop is refused.
    bool handleDrop(const QList<QUrl>& urls, const QMimeData* data, bool alt);

    // Pieces, for tests and the window.
    ContentToolbar* toolbar() const { return m_toolbar; }
    StatusBarView* statusBar() const { return m_status; }
    MediaFilenameBar* mediaFilenameBar() const { return m_mediaBar; }
    QWidget* workArea() const;
    QWidget* currentView() const;
    QString emptyText() const;
    double paneWidth() const;
    double minGridWidth() const;
    double rowMinWidth() const;
    bool dropHighlighted() const;

    // Applies the library's state now rather than on the next turn.
    void refresh();

    // The width of an always-shown scroll bar of the application's style, 0
    // when its scroll bars overlay the content; stored for every library.
    static void noteScrollerStyle();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Tab and Shift+Tab anywhere inside the content go through the window's tab stops.
    bool focusNextPrevChild(bool next) override;
    // Multi-line editors inside the content take no tab either.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class WorkArea;
    void build(CommandRouter& router);
    void scheduleRefresh();
    void adopt(QPointer<QWidget>& slot, QWidget* widget, QWidget* parent);
    void restoreMediaFocus();
    void markItemStop(QWidget* view);

    QPointer<ImageLibrary> m_library;
    DragAnchorStore m_dragAnchors;
    ContentToolbar* m_toolbar = nullptr;
    QFrame* m_findDivider = nullptr;
    QPointer<QWidget> m_findBar;
    WorkArea* m_work = nullptr;
    StatusBarView* m_status = nullptr;
    QTimer* m_refresh = nullptr;

    QPointer<QWidget> m_grid;
    QPointer<QWidget> m_list;
    QPointer<QWidget> m_media;
    QPointer<QWidget> m_pane;
    QPointer<QWidget> m_strip;
    QWidget* m_mediaColumn = nullptr;
    QWidget* m_mediaHolder = nullptr;
    MediaFilenameBar* m_mediaBar = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_emptyText = nullptr;
    QProgressBar* m_spinner = nullptr;
    QWidget* m_handle = nullptr;
    QWidget* m_highlight = nullptr;
    QWidget* m_gridHighlight = nullptr;

    bool m_paneDropHover = false;
    bool m_gridDropHover = false;
    bool m_gridBarActive = false;
    std::optional<ViewMode> m_slideshowOrigin;
    std::optional<double> m_lastRowNeeds;
    Subscription m_watch;
};

} // namespace vt
