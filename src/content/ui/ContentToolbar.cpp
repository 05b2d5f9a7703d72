/*
 * Builds the toolbar row of a catalog window and keeps it in step with the library. The
 * constructor creates and connects the widgets once; refresh() then reads the library and the
 * slideshow callbacks and rewrites icons, texts, check marks, visibility and enabled states. The
 * constructor does not subscribe to the library, so a change made elsewhere shows at the next
 * refresh(). View mode, sort field and direction button clicks go through send() to the command
 * router, while mute, volume and thumbnail size act on the library without it. The find reminder
 * is also refitted on resizing.
 */
#include "content/ui/ContentToolbar.h"

#include "content/ContentWords.h"
#include "content/ui/LabelFilterSwatchBar.h"
#include "content/ui/Symbols.h"
#include "library/ImageLibrary.h"
#include "library/LabelSwatches.h"
#include "library/LibraryViewSettings.h"
#include "list/ColumnMenuLayout.h"
#include "platform/MenuText.h"
#include "platform/ui/CommandRouter.h"

#include <QActionGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

namespace vt {

namespace {

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedHeight(18);
    return line;
}

QColor idleTint()
{
    return QColor::fromRgbF(0.40f, 0.46f, 0.56f, 1.0f);
}

// The help text doubles as the accessible name, since the button has no text. Taking no focus
// leaves the keyboard with the view when the button is clicked. The symbol name is kept as a
// property because it cannot be read back from the icon.
QToolButton* iconButton(QWidget* parent, const QString& symbol, const QString& help, bool bordered)
{
    auto* button = new QToolButton(parent);
    button->setIcon(Symbols::icon(symbol, parent->palette().color(QPalette::ButtonText)));
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setAutoRaise(!bordered);
    button->setFocusPolicy(Qt::NoFocus);
    button->setProperty("vtSymbol", symbol);
    return button;
}

// Changes icon and "vtSymbol" together, so the property keeps naming the picture on show.
void setSymbol(QToolButton* button, const QString& symbol, const QColor& colour)
{
    button->setIcon(Symbols::icon(symbol, colour));
    button->setProperty("vtSymbol", symbol);
}

// The find reminder: asks for the room of its whole text, may shrink to
// nothing, and says when its width changes.
class ReminderButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    // Set by refreshFindReminder() from the measured text; until then the size hint asks for no
    // width.
    int fullWidth = 0;
    std::function<void()> resized;
    QSize sizeHint() const override { return { fullWidth, QPushButton::sizeHint().height() }; }
    QSize minimumSizeHint() const override { return { 0, QPushButton::minimumSizeHint().height() }; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QPushButton::resizeEvent(event);
        if (resized)
            resized();
    }
};

} // namespace

ContentToolbar::ContentToolbar(ImageLibrary& library, CommandRouter& router, QWidget* parent)
    : QWidget(parent)
    , m_library(&library)
    , m_router(router)
{
    setObjectName(QStringLiteral("contentToolbar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);

    auto* switcher = new QWidget(this);
    auto* switcherRow = new QHBoxLayout(switcher);
    switcherRow->setContentsMargins(0, 0, 0, 0);
    switcherRow->setSpacing(4);
    // Buttons are appended in the order of viewButtons(). refresh() and viewButton() pair the two
    // lists by index, so an entry must not be skipped or reordered here.
    for (const ToolbarModel::ViewButton& spec : ToolbarModel::viewButtons()) {
        QToolButton* button = iconButton(switcher, spec.symbol, spec.help, true);
        connect(button, &QToolButton::clicked, this, [this, action = spec.action] { send(action); });
        switcherRow->addWidget(button);
        m_viewButtons.append(button);
    }
    row->addWidget(switcher);
    row->addWidget(divider(this));

    auto* sort = new QWidget(this);
    auto* sortRow = new QHBoxLayout(sort);
    sortRow->setContentsMargins(0, 0, 0, 0);
    sortRow->setSpacing(6);
    m_sortMenu = new QToolButton(sort);
    m_sortMenu->setObjectName(QStringLiteral("sortMenu"));
    m_sortMenu->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_sortMenu->setPopupMode(QToolButton::InstantPopup);
    m_sortMenu->setAutoRaise(true);
    m_sortMenu->setFocusPolicy(Qt::NoFocus);
    m_sortMenu->setIcon(
        Symbols::icon(QStringLiteral("arrow.up.arrow.down"), palette().color(QPalette::ButtonText)));
    // QToolButton::setMenu() does not take ownership, so the menu gets the button as its parent to
    // be deleted with it.
    m_sortMenu->setMenu(new QMenu(m_sortMenu));
    buildSortMenu();
    // The ascending symbol and tip are only a start; the refresh() that ends the constructor sets
    // them from the library.
    m_direction = iconButton(sort, ToolbarModel::directionSymbol(true), ContentWords::ascending(), true);
    connect(m_direction, &QToolButton::clicked, this, [this] { send(QStringLiteral("invertSortOrder:")); });
    sortRow->addWidget(m_sortMenu);
    sortRow->addWidget(m_direction);
    row->addWidget(sort);
    row->addWidget(divider(this));

    m_swatches = new LabelFilterSwatchBar(this);
    m_swatches->onToggle = [this](int labelClass, bool alt) {
        if (m_library)
            LabelSwatches::click(*m_library, labelClass, alt);
    };
    row->addWidget(m_swatches);

    auto* reminder = new ReminderButton(this);
    // The callback reads m_findReminder, which therefore has to be assigned before the first
    // resize event arrives.
    reminder->resized = [this] { refreshFindReminder(); };
    m_findReminder = reminder;
    m_findReminder->setObjectName(QStringLiteral("findReminder"));
    m_findReminder->setFlat(true);
    m_findReminder->setFocusPolicy(Qt::NoFocus);
    m_findReminder->setToolTip(ContentWords::findReminderHelp());
    m_findReminder->setMinimumWidth(0);
    // As wide as its text when there is room, down to nothing when there is not.
    m_findReminder->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);

    // The left padding of 12 is counted again as `padding` in refreshFindReminder(); change both
    // together, or the text is cut at the wrong width.
    m_findReminder->setStyleSheet(
        QStringLiteral("QPushButton { text-align: left; padding-left: 12px; border: none; }"));
    connect(m_findReminder, &QPushButton::clicked, this, [this] {
        if (m_library)
            m_library->openFind();
    });
    row->addWidget(m_findReminder);
    row->addStretch(1);

    m_slideshowGroup = new QWidget(this);
    auto* slideshowRow = new QHBoxLayout(m_slideshowGroup);
    slideshowRow->setContentsMargins(0, 0, 0, 0);
    slideshowRow->setSpacing(10);
    m_slideshow
        = iconButton(m_slideshowGroup, QStringLiteral("play.fill"), ContentWords::startSlideshow(), false);
    m_slideshowPrefs = iconButton(
        m_slideshowGroup, QStringLiteral("slider.horizontal.3"), ContentWords::slideshowPreferences(), false);
    m_slideshowPrefs->setObjectName(QStringLiteral("slideshowSettingsToggle"));
    // One button does three things: it starts a show when none runs, and otherwise pauses or
    // resumes it. The callbacks are empty until setSlideshow() is called, so each is tested before
    // use, and a missing isRunning counts as not running.
    connect(m_slideshow, &QToolButton::clicked, this, [this] {
        const bool running = m_slideshowControl.isRunning && m_slideshowControl.isRunning();
        if (!running)
            return startSlideshow();
        const bool paused = m_slideshowControl.isPaused && m_slideshowControl.isPaused();
        if (m_slideshowControl.setPaused)
            m_slideshowControl.setPaused(!paused);
        refresh();
    });
    connect(m_slideshowPrefs, &QToolButton::clicked, this,
        [this] { send(QStringLiteral("toggleSlideshowPreferences:")); });
    slideshowRow->addWidget(m_slideshow);
    slideshowRow->addWidget(m_slideshowPrefs);
    row->addWidget(m_slideshowGroup);

    m_soundGroup = new QWidget(this);
    auto* soundRow = new QHBoxLayout(m_soundGroup);
    soundRow->setContentsMargins(0, 0, 0, 0);
    soundRow->setSpacing(6);
    m_mute = iconButton(
        m_soundGroup, QStringLiteral("speaker.slash.fill"), ContentWords::unmuteGridVideo(), false);
    connect(m_mute, &QToolButton::clicked, this, [this] {
        if (m_library)
            m_library->gridMuted.set(!m_library->gridMuted.get());
    });
    m_volume = new QSlider(Qt::Horizontal, m_soundGroup);
    // The slider holds whole numbers, so the volume is kept in thousandths: 0.35 in the library is
    // position 350.
    m_volume->setRange(0, 1000);
    m_volume->setFixedWidth(80);
    m_volume->setFocusPolicy(Qt::NoFocus);
    m_volume->setToolTip(ContentWords::gridVideoVolume());
    // The tolerance is half a slider step. With a library volume of 0.3504 and the slider at 350,
    // the difference is 0.0004 and nothing is written, so rounding to a slider position does not
    // overwrite the finer value.
    connect(m_volume, &QSlider::valueChanged, this, [this](int value) {
        if (m_library && std::abs(m_library->gridVolume.get() - value / 1000.0f) > 0.0005f)
            m_library->gridVolume.set(value / 1000.0f);
    });
    soundRow->addWidget(m_mute);
    soundRow->addWidget(m_volume);
    row->addWidget(m_soundGroup);

    m_sizeMenu = new QToolButton(this);
    m_sizeMenu->setObjectName(QStringLiteral("sizeMenu"));
    m_sizeMenu->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_sizeMenu->setPopupMode(QToolButton::InstantPopup);
    m_sizeMenu->setAutoRaise(true);
    m_sizeMenu->setFocusPolicy(Qt::NoFocus);
    m_sizeMenu->setToolTip(ContentWords::thumbnailSize());
    m_sizeMenu->setIcon(Symbols::icon(QStringLiteral("photo"), palette().color(QPalette::ButtonText)));
    m_sizeMenu->setMenu(new QMenu(m_sizeMenu));
    // Items are added in the order of sizeSteps(), and refreshSizeMenu() matches them by position.
    for (double step : ToolbarModel::sizeSteps()) {
        QAction* item = m_sizeMenu->menu()->addAction(ContentWords::pixels(qint64(step)));
        item->setCheckable(true);
        item->setData(step);
        connect(item, &QAction::triggered, this, [this, step] {
            if (m_library && m_library->thumbnailSize.get() != step)
                LibraryViewSettings::setThumbnailSize(*m_library, step);
            // Qt toggles a checkable action when it is clicked, so choosing the current size would
            // clear its mark. Refreshing even when nothing changed puts the mark back.
            refresh();
        });
    }
    row->addWidget(m_sizeMenu);
    refresh();
}

// Wraps the action as a menu item state and lets the router validate it first, so a button or menu
// entry whose command is not valid at the moment does nothing.
void ContentToolbar::send(const QString& action, const QVariant& represented)
{
    MenuItemState item;
    item.action = action;
    item.representedObject = represented;
    if (m_router.validate(item))
        m_router.send(item);
}

// Fills the menu once, in three parts: the fields by section, the submenus of further fields, and
// the two directions. Check marks are left to refreshSortMenu(), which recognises a field item by
// the id in its data and a direction item by its property.
void ContentToolbar::buildSortMenu()
{
    QMenu* menu = m_sortMenu->menu();
    const auto addField = [this](QMenu* into, const QString& id) {
        // An id that names no sort field has no title and gets no item.
        const std::optional<QString> title = ToolbarModel::sortItemTitle(id);
        if (!title)
            return;
        QAction* item = into->addAction(MenuText::escaped(*title));
        item->setCheckable(true);
        item->setData(id);
        connect(item, &QAction::triggered, this, [this, id] {
            const std::optional<SortField> field = SortFields::fromRawValue(id);
            // Choosing the field already in use sends no command; the refresh below then restores
            // the mark the click toggled off.
            if (m_library && field && m_library->sortField.get() != field)
                send(QStringLiteral("sortByField:"), id);
            refresh();
        });
    };
    bool first = true;
    for (const QStringList& section : ColumnMenuLayout::sections(ColumnMenuLayout::Kind::sortMenu)) {
        if (!first)
            menu->addSeparator();
        first = false;
        for (const QString& id : section)
            addField(menu, id);
    }
    menu->addSeparator();
    for (const ColumnMenuLayout::Submenu& group :
        ColumnMenuLayout::submenus(ColumnMenuLayout::Kind::sortMenu)) {
        QMenu* submenu = menu->addMenu(MenuText::escaped(group.title));
        for (const QString& id : group.ids)
            addField(submenu, id);
    }
    menu->addSeparator();
    for (bool ascending : { true, false }) {
        QAction* item = menu->addAction(ascending ? ContentWords::ascending() : ContentWords::descending());
        item->setCheckable(true);
        // Kept as a property and not as data, which holds the ids of field items, so that the two
        // kinds can be told apart.
        item->setProperty("vtDirection", ascending);
        connect(item, &QAction::triggered, this, [this, ascending] {
            // A direction counts as chosen only while a sort field is set. Without one, picking
            // ascending calls setSortAscending(true) even if the flag is already true.
            const bool checked
                = m_library && m_library->sortField.get() && m_library->sortAscending.get() == ascending;
            if (m_library && !checked)
                m_library->setSortAscending(ascending);
            refresh();
        });
    }
}

// Expects a live library; refresh() tests for it before calling.
void ContentToolbar::refreshSortMenu()
{
    ImageLibrary& library = *m_library;
    const std::optional<SortField> field = library.sortField.get();
    const QString current = field ? SortFields::rawValue(*field) : QString();
    // A std::function, because the lambda calls itself to reach the items inside submenus.
    const std::function<void(QMenu*)> mark = [&](QMenu* menu) {
        for (QAction* item : menu->actions()) {
            if (item->menu()) {
                mark(item->menu());
                continue;
            }
            const QVariant direction = item->property("vtDirection");
            // Validity, not the value, marks a direction item: descending holds false, which is
            // still a valid variant. Without a sort field neither direction is checked.
            if (direction.isValid())
                item->setChecked(field && library.sortAscending.get() == direction.toBool());
            else if (!item->isSeparator())
                item->setChecked(field && item->data().toString() == current);
        }
    };
    mark(m_sortMenu->menu());
    m_sortMenu->setText(MenuText::escaped(ToolbarModel::sortMenuTitle(library)));
    const bool disabled = ToolbarModel::sortDisabled(library);
    m_sortMenu->setEnabled(!disabled);
    const bool ascending = library.sortAscending.get();
    setSymbol(m_direction, ToolbarModel::directionSymbol(ascending), palette().color(QPalette::ButtonText));
    m_direction->setToolTip(ascending ? ContentWords::ascending() : ContentWords::descending());
    m_direction->setEnabled(!ToolbarModel::directionButtonDisabled(library));
}

void ContentToolbar::refreshSizeMenu()
{
    ImageLibrary& library = *m_library;
    const QList<ToolbarModel::SizeItem> items
        = ToolbarModel::sizeItems(library.thumbnailSize.get(), library.tileTextSize.get());
    const QList<QAction*> actions = m_sizeMenu->menu()->actions();
    // Actions and size items are paired by index, and the loop stops at the shorter list.
    for (int i = 0; i < actions.size() && i < items.size(); ++i) {
        actions[i]->setChecked(items[i].checked);
        actions[i]->setEnabled(items[i].enabled);
    }
    m_sizeMenu->setText(ToolbarModel::sizeMenuLabel(library.thumbnailSize.get()));
    // With no assets in the library the whole menu is disabled, whatever the single items say.
    m_sizeMenu->setEnabled(!library.assets->isEmpty());
}

// Fits the reminder's text to the button's present width. A text 200 wide gives full = 200 + 12 +
// 24 = 236: at a width of 236 it shows whole, at 150 it is elided to 150 - 36 = 114, and at 50 it
// is blank and disabled. Runs on refresh() and on resizing, so it must cope with being called
// during layout.
void ContentToolbar::refreshFindReminder()
{
    const int padding = 12;
    // The button's own frame takes room besides the 12-point padding.
    const int slack = 24;
    const int full = m_findReminder->fontMetrics().horizontalAdvance(m_findReminderText) + padding + slack;
    // The cast holds because the constructor stores a ReminderButton here. The layout is told only
    // when the wanted width changed; otherwise each resize would ask for another layout pass,
    // which could resize the button again.
    if (auto* reminder = static_cast<ReminderButton*>(m_findReminder); reminder->fullWidth != full) {
        reminder->fullWidth = full;
        reminder->updateGeometry();
    }
    const int room = m_findReminder->width();
    const bool fits = ToolbarModel::findReminderFits(room, full);
    const QString shown = room + 0.5 >= full ? m_findReminderText
                                             : m_findReminder->fontMetrics().elidedText(m_findReminderText,
                                                 Qt::ElideRight, std::max(0, room - padding - slack));
    // When too narrow, the button is emptied and disabled rather than hidden: it stays in the
    // layout, keeps getting resize events and can show its text again once there is room.
    m_findReminder->setText(fits ? shown : QString());
    m_findReminder->setEnabled(fits);
    m_findReminder->setProperty("vtFits", fits);
}

// isHidden() tells whether the button itself was hidden, so the answer does not depend on the
// toolbar's window being on screen, as isVisible() would.
bool ContentToolbar::findReminderShown() const
{
    return !m_findReminder->isHidden() && m_findReminder->property("vtFits").toBool();
}

// Rewrites every part from the current state, so it can be called repeatedly and in any situation;
// with the library gone it leaves the widgets as they are.
void ContentToolbar::refresh()
{
    if (!m_library)
        return;
    ImageLibrary& library = *m_library;
    const QColor accent = palette().color(QPalette::Highlight);
    for (int i = 0; i < m_viewButtons.size(); ++i) {
        const ToolbarModel::ViewButton& spec = ToolbarModel::viewButtons()[i];
        const bool current = library.viewMode.get() == spec.mode;
        setSymbol(m_viewButtons[i], spec.symbol, current ? accent : idleTint());
        m_viewButtons[i]->setProperty("vtCurrent", current);
    }
    refreshSortMenu();
    m_swatches->apply(LabelSwatches::bar(library));

    // m_videos remembers the list it was last asked about, so keeping it between refreshes spares
    // reading every item again to look for a video.
    const ToolbarModel::Visibility visible = ToolbarModel::visibility(library, &m_videos);
    // The text has to be stored before refreshFindReminder() measures it.
    m_findReminderText = ToolbarModel::findReminderText(library.findText.get());
    m_findReminder->setVisible(visible.findReminder);
    refreshFindReminder();

    m_slideshowGroup->setVisible(visible.slideshow);
    const bool running = m_slideshowControl.isRunning && m_slideshowControl.isRunning();
    // Paused counts only while a show runs, so a pause flag left from a stopped show still gives
    // the start symbol and tip.
    const bool paused = running && m_slideshowControl.isPaused && m_slideshowControl.isPaused();
    const QColor text = palette().color(QPalette::ButtonText);
    setSymbol(
        m_slideshow, running && !paused ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), text);
    m_slideshow->setToolTip(!running ? ContentWords::startSlideshow()
            : paused                 ? ContentWords::resumeSlideshow()
                                     : ContentWords::pauseSlideshow());

    m_soundGroup->setVisible(visible.gridSound);
    const bool muted = library.gridMuted.get();
    setSymbol(
        m_mute, muted ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.2.fill"), text);
    m_mute->setToolTip(muted ? ContentWords::unmuteGridVideo() : ContentWords::muteGridVideo());
    // Rounded to the nearest slider position: 0.3504 becomes 350.
    const int volume = int(std::lround(library.gridVolume.get() * 1000));
    if (m_volume->value() != volume) {
        // Signals are blocked so that moving the slider to follow the library is not taken for a
        // change by the user and written back.
        const QSignalBlocker quiet(m_volume);
        m_volume->setValue(volume);
    }

    m_sizeMenu->setVisible(visible.sizeMenu);
    refreshSizeMenu();
}

// Replaces the whole set of callbacks and refreshes at once, since the new ones may report a show
// that is already running or paused.
void ContentToolbar::setSlideshow(SlideshowControl control)
{
    m_slideshowControl = std::move(control);
    refresh();
}

void ContentToolbar::startSlideshow()
{
    if (!m_library)
        return;
    // Worked out before the callbacks below run, so nothing they do to the selection or the view
    // can change where the show begins.
    const std::optional<QUuid> start = ToolbarModel::slideshowStartItem(*m_library);
    // Reports the view mode in use before the show is started, while the library still has the
    // mode the user started from.
    if (onSlideshowStarted)
        onSlideshowStarted(m_library->viewMode.get());
    if (m_slideshowControl.startInPane)
        m_slideshowControl.startInPane(start);
    refresh();
}

// Gives null for a mode that has no button in the row, so callers have to test the result.
QToolButton* ContentToolbar::viewButton(ViewMode mode) const
{
    for (int i = 0; i < m_viewButtons.size(); ++i)
        if (ToolbarModel::viewButtons()[i].mode == mode)
            return m_viewButtons[i];
    return nullptr;
}

QMenu* ContentToolbar::sortMenu() const
{
    return m_sortMenu->menu();
}

QMenu* ContentToolbar::sizeMenu() const
{
    return m_sizeMenu->menu();
}

void ContentToolbar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Refits the reminder after a change of the toolbar's size as well, besides the button's own
    // resize callback.
    refreshFindReminder();
}

} // namespace vt
