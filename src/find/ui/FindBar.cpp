/*
 * Lays out the find controls in one row and keeps them in step with the library. State runs in a
 * circle: a control writes its change to the library, the library's notification starts a
 * zero-interval timer, and on the next turn of the event loop refresh() reads the library back
 * into the controls. The help is a separate window, made at its first opening. The library is held
 * weakly, so the menu choices, refresh() and hideBar() test it first.
 */
#include "find/ui/FindBar.h"

#include "find/FindCount.h"
#include "find/FindSearchIns.h"
#include "find/FindWords.h"
#include "find/ui/FindCheatSheet.h"
#include "find/ui/FindHintLabel.h"
#include "find/ui/FindMatchCaseButton.h"
#include "find/ui/FindScopeControl.h"
#include "find/ui/FindSearchField.h"
#include "library/ImageLibrary.h"
#include "library/LibraryFilter.h"

#include <QActionGroup>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace vt {

FindBar::FindBar(ImageLibrary& library, FindServices services, QWidget* parent)
    : QWidget(parent)
    , m_library(&library)
    , m_services(std::move(services))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(10);

    // A push button with a menu keeps its arrow clear of the title.
    m_searchIn = new QPushButton(this);
    m_searchIn->setFocusPolicy(Qt::NoFocus);
    auto* menu = new QMenu(m_searchIn);
    menu->addSection(FindWords::searchInTitle());
    auto* choices = new QActionGroup(menu);
    for (const FindSearchIn choice : FindSearchIns::allCases) {
        QAction* action = menu->addAction(FindSearchIns::menuTitle(choice));
        action->setCheckable(true);
        action->setData(int(choice));
        choices->addAction(action);
        // triggered() comes from a user's choice, not from setChecked(), so refresh() can move the
        // check mark without writing to the library.
        connect(action, &QAction::triggered, this, [this, choice] {
            if (m_library)
                LibraryFilter::setFindSearchIn(*m_library, choice);
        });
        if (choice == FindSearchIn::all)
            menu->addSeparator();
    }
    m_searchIn->setMenu(menu);
    row->addWidget(m_searchIn);

    m_field = new FindSearchField(library, m_services, this);
    m_field->setMinimumWidth(180);
    m_field->setMaximumWidth(420);
    // Escape in the field closes an open help before it touches the text; it learns of the help
    // through these two.
    m_field->helpShown = [this] { return helpShown(); };
    m_field->closeHelp = [this] { setHelpShown(false); };
    row->addWidget(m_field, 1);

    m_matchCase = new FindMatchCaseButton(library, this);
    row->addWidget(m_matchCase);

    m_help = new QToolButton(this);
    m_help->setAutoRaise(true);
    m_help->setFocusPolicy(Qt::NoFocus);
    m_help->setToolTip(FindWords::howToSearch());
    if (m_services.symbol)
        m_help->setIcon(m_services.symbol(QStringLiteral("questionmark.circle")));
    if (m_help->icon().isNull())
        m_help->setText(QStringLiteral("?"));
    connect(m_help, &QToolButton::clicked, this, [this] { setHelpShown(!helpShown()); });
    row->addWidget(m_help);

    m_scope = new FindScopeControl(library, this);
    m_scope->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(m_scope);

    m_count = new QLabel(this);
    m_count->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(m_count);

    m_hint = new FindHintLabel(this);
    row->addWidget(m_hint, 1);
    // Takes up the free width while the hint is hidden, which keeps the hide button at the right
    // end.
    row->addStretch(1);

    m_hide = new QToolButton(this);
    m_hide->setAutoRaise(true);
    m_hide->setFocusPolicy(Qt::NoFocus);
    m_hide->setToolTip(FindWords::hideBarTip());
    if (m_services.symbol)
        m_hide->setIcon(m_services.symbol(QStringLiteral("xmark.circle.fill")));
    if (m_hide->icon().isNull())
        m_hide->setText(QStringLiteral("×"));
    connect(m_hide, &QToolButton::clicked, this, &FindBar::hideBar);
    row->addWidget(m_hide);

    m_refresh = new QTimer(this);
    m_refresh->setSingleShot(true);
    m_refresh->setInterval(0);
    connect(m_refresh, &QTimer::timeout, this, &FindBar::refresh);
    // Notifications within one turn restart the same timer and end in a single refresh.
    m_watch = library.objectWillChange.add([this] { m_refresh->start(); });
    refresh();
}

FindBar::~FindBar()
{
    // The sheet's parent is the window, not the bar, so it would stay behind when the bar alone is
    // deleted. Null if the help was never opened.
    delete m_sheet;
}

bool FindBar::helpShown() const
{
    return m_sheet && m_sheet->isVisible();
}

void FindBar::setHelpShown(bool shown)
{
    if (shown == helpShown())
        return;
    if (!shown) {
        m_sheet->hide();
        return;
    }
    if (!m_sheet)
        m_sheet = new FindCheatSheet(FindWords::cheatSheetRows(), window());
    m_sheet->showBelow(m_help);
}

void FindBar::refresh()
{
    m_refresh->stop();
    ImageLibrary* library = m_library;
    if (!library)
        return;
    const FindSearchIn choice = library->findSearchIn.get();
    m_searchIn->setText(FindWords::searchInLabel(FindSearchIns::menuTitle(choice)));
    for (QAction* action : m_searchIn->menu()->actions())
        if (action->isCheckable())
            action->setChecked(action->data().toInt() == int(choice));
    // These are the controls' own update() methods, which take over the library's state; they hide
    // QWidget::update(), which repaints.
    m_field->update();
    m_matchCase->update();
    m_scope->update();
    m_count->setText(FindCount::text(*library));
    showHint();
}

// Called from refresh() after its test of the library, so there is none here. Without a hint the
// label is hidden and its text and tooltip are emptied.
void FindBar::showHint()
{
    const std::optional<QString>& hint = m_library->findHint.get();
    m_hint->setVisible(hint.has_value());
    m_hint->setHint(hint.value_or(QString()));
}

void FindBar::showEvent(QShowEvent* event)
{
    // Shown anew: the help starts closed and the field takes the focus.
    setHelpShown(false);
    // Must come before refresh(): the field forgets which focus request it served last, so its
    // update() within refresh() serves the request again.
    m_field->prepare();
    QWidget::showEvent(event);
    refresh();
}

void FindBar::hideEvent(QHideEvent* event)
{
    // The sheet is a window of its own and would stay on the screen without the bar.
    setHelpShown(false);
    QWidget::hideEvent(event);
}

// Unlike Escape in the field, this closes the find in one step and leaves the library's search
// text as it is.
void FindBar::hideBar()
{
    ImageLibrary* library = m_library;
    if (!library)
        return;
    library->findOpen.set(false);
    library->keepSelectionInView();
    if (m_services.returnToItemView)
        m_services.returnToItemView(window());
}

} // namespace vt
