#pragma once

#include "app/CommandResponder.h"
#include "app/ui/CatalogWindowRole.h"
#include "platform/Published.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <optional>

class QItemSelection;
class QLabel;
class QTreeView;

namespace vt {

class Catalog;

// A catalog's window for now: the title follows the catalog's name and edited
// mark, a read-only list shows the library's shown items (file name and type),
// and the status bar shows the library's transient message. The window keeps
// no library of its own; it reaches it through its catalog.
class CatalogWindow : public QMainWindow, public CatalogWindowRole {
    Q_OBJECT
public:
    explicit CatalogWindow(Catalog& catalog, QWidget* parent = nullptr);
    ~CatalogWindow() override;

    Catalog* catalog() const;

    // The title for a display name: " (Read-Only)" for a catalog opened
    // read-only, then " - Edited" while it has unsaved changes.
    static QString titleFor(const QString& displayName, bool readOnly, bool edited);

    // Shows a transient message in the status bar of the catalog's window.
    static void showStatusMessage(ImageLibrary& library, const QString& text);

    // Asks for a folder to fill a catalog from; none when the user cancels.
    // Tests install their own answer.
    static std::function<std::optional<QString>(QWidget* parent)>& folderPicker();
    // Choose Folder…: fills this window's catalog when it is new and untouched,
    // else a new catalog's.
    void chooseFolder();

    // What the close button asks: whether the window may close now. The
    // controller answers (running the close questions); without an answer the
    // window closes.
    std::function<void(CatalogWindow&)> closeRequested;
    // Lets the next close through without asking (the catalog has closed).
    void closeApproved();
    // Forgets the catalog before it goes; the window is then only torn down.
    void detach();

    // The text of the status bar and the rows of the list (tests).
    QString statusText() const;
    int rowCount() const;
    QString rowText(int row, int column) const;

    // CatalogWindowRole
    CommandResponder* windowCommands() override { return &m_commands; }
    ImageLibrary* catalogLibrary() override;
    bool stepView(int) override { return false; }
    bool canMoveSelection(bool) const override { return false; }
    bool canRateFromKeys() const override;

    // Selects the rows of these items (tests, and the library's selection).
    void selectItems(const QSet<QUuid>& ids);

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The commands this window answers: Choose Folder…, ratings, Rebuild Item
    // and Read Changes from Files for the selected items.
    class Commands : public CommandResponder {
    public:
        explicit Commands(CatalogWindow& window)
            : m_window(window)
        {
        }
        bool answers(const QString& action) const override;
        bool validateMenuItem(MenuItemState& item) override;
        void perform(const MenuItemState& item) override;

    private:
        CatalogWindow& m_window;
    };

    class Rows;

    void noteListSelection();
    void refreshTitle();
    void scheduleRefresh();
    void refreshItems();
    void showLibrarySelection();
    QSet<QUuid> selectedInList() const;
    void refreshStatus();
    void notePlace();

    QPointer<Catalog> m_catalog;
    QTreeView* m_list = nullptr;
    Rows* m_rows = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_count = nullptr;
    bool m_refreshScheduled = false;
    bool m_closeApproved = false;
    bool m_showingSelection = false;
    Commands m_commands { *this };
    std::vector<Subscription> m_subscriptions;
};

} // namespace vt
