#pragma once

#include "find/ui/FindServices.h"
#include "platform/Published.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

namespace vt {

class FindCheatSheet;
class FindHintLabel;
class FindMatchCaseButton;
class FindScopeControl;
class FindSearchField;
class ImageLibrary;

// The row of controls with which a catalog window is searched: Search in,
// the search field, Match Case, the help, the scope, the count of what is
// found, the query's hint and the button that hides the bar. Everything is
// read from and written to the catalog's library; the window content shows
// the bar while the library's find is open. Main thread.
class FindBar : public QWidget {
    Q_OBJECT
public:
    FindBar(ImageLibrary& library, FindServices services, QWidget* parent = nullptr);
    ~FindBar() override;

    FindSearchField* field() const { return m_field; }
    FindScopeControl* scope() const { return m_scope; }
    FindMatchCaseButton* matchCase() const { return m_matchCase; }
    QPushButton* searchIn() const { return m_searchIn; }
    QLabel* countLabel() const { return m_count; }
    FindHintLabel* hintLabel() const { return m_hint; }
    bool helpShown() const;
    void setHelpShown(bool shown);

    // Applies the library's state now rather than on the next turn.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void hideBar();
    void showHint();

    QPointer<ImageLibrary> m_library;
    FindServices m_services;
    QPushButton* m_searchIn = nullptr;
    FindSearchField* m_field = nullptr;
    FindMatchCaseButton* m_matchCase = nullptr;
    QToolButton* m_help = nullptr;
    FindScopeControl* m_scope = nullptr;
    QLabel* m_count = nullptr;
    FindHintLabel* m_hint = nullptr;
    QToolButton* m_hide = nullptr;
    FindCheatSheet* m_sheet = nullptr;
    QTimer* m_refresh = nullptr;
    Subscription m_watch;
};

} // namespace vt
