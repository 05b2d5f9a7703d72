/*
 * Shows the title, a file-state banner and collapsible sections of values for the selected items,
 * or for the slideshow's item. Change notices meet in scheduleRefresh, which merges them into one
 * refreshNow; that compares a key of revision numbers with the last one to tell whether values
 * must be worked out again. A small selection is worked out in the same call, a large one in time
 * slices through startWalk and continueWalk. Both ways end in draw, which stores the result in
 * m_inputs and rebuilds header, banner and sections from it. The buttons act on the library or
 * through callbacks and leave the redrawing to a later refresh.
 */
#include "infopane/ui/InfoPane.h"

#include "capture/UnitsPrefs.h"
#include "filestate/VolumeNames.h"
#include "infopane/InfoPaneModel.h"
#include "infopane/InfoPaneNotes.h"
#include "infopane/InfoPanePages.h"
#include "infopane/ui/InfoPaneEditors.h"
#include "infopane/ui/OpenInRow.h"
#include "infopane/ui/PaneFocus.h"
#include "infopane/ui/PaneText.h"
#include "library/ImageAsset.h"
#include "library/ImageLibrary.h"
#include "library/LibraryRemoval.h"
#include "library/LibraryViewSettings.h"
#include "platform/MainDelivery.h"
#include "platform/MenuText.h"
#include "platform/NotificationCenter.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vt {
namespace {

// A plain QFrame line is drawn in the WindowText colour, so that palette entry is set to a fifth
// of its opacity instead of using a style sheet.
QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette palette = line->palette();
    QColor c = palette.color(QPalette::WindowText);
    c.setAlphaF(0.2f);
    palette.setColor(QPalette::WindowText, c);
    line->setPalette(palette);
    return line;
}

// Without autoFillBackground a child widget does not paint its Window colour, so both settings are
// needed.
void fill(QWidget* widget, const QColor& colour)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

// A selection up to this size is worked out while drawing; a larger one in
// slices of at most kSlice between the window's events.
constexpr qsizetype kWorkedOutAtOnce = 1000;
constexpr std::chrono::milliseconds kSlice(8);

// A long name keeps its first 19 and last 20 characters.
QString shortName(const QString& name)
{
    // The cut result is 19 + 1 + 20 = 40 characters, the same as the limit: a name of 40 comes
    // back whole, one of 41 or of 200 comes back as 40.
    if (name.size() <= 40)
        return name;
    return name.left(19) + QStringLiteral("\u2026") + name.right(20);
}

} // namespace

// Sets default hooks for editors and commitTyping, builds the fixed frame (header, banner area,
// scroll area), subscribes to changes and draws once. The frame stays for the pane's life; later
// refreshes replace only what is inside the banner area and the scroll area.
InfoPane::InfoPane(ImageLibrary& library, QWidget* parent)
    : QWidget(parent)
    , m_library(library)
{
    setObjectName(QStringLiteral("infoPane"));
    editors = InfoPaneEditors::factory();
    commitTyping = [this] { infoPaneCommitTyping(window()); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(0);
    m_collapse = new QToolButton(header);
    m_collapse->setAutoRaise(true);
    m_collapse->setText(QStringLiteral("\u2039"));
    m_collapse->setToolTip(QStringLiteral("Hide info pane"));
    m_collapse->setStyleSheet(QStringLiteral("QToolButton { padding: 4px 8px; font-weight: 600; }"));
    // An invisible twin keeps the title centred.
    auto* twin = new QWidget(header);
    // As wide as the collapse button on the other side, so the stretching title between them has
    // equal margins left and right.
    twin->setFixedWidth(m_collapse->sizeHint().width());
    m_title = new QLabel(header);
    m_title->setObjectName(QStringLiteral("infoPaneTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setMinimumWidth(0);
    // Ignored keeps the text's own width out of the layout: a long file name cannot widen the
    // pane, and elideTitle cuts it to the width it is given.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    headerLayout->addWidget(twin);
    headerLayout->addWidget(m_title, 1);
    headerLayout->addWidget(m_collapse);
    layout->addWidget(header);
    layout->addWidget(divider(this));

    m_bannerArea = new QWidget(this);
    m_bannerLayout = new QVBoxLayout(m_bannerArea);
    m_bannerLayout->setContentsMargins(0, 0, 0, 0);
    m_bannerLayout->setSpacing(0);
    layout->addWidget(m_bannerArea);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An always visible bar keeps the width for the rows constant when opening a section makes the
    // content taller than the pane.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A click in the pane leaves the keyboard focus where it is.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_scroll, 1);

    connect(m_collapse, &QToolButton::clicked, this, &InfoPane::collapse);
    m_changes = m_library.objectWillChange.add([this] { scheduleRefresh(); });
    connect(&m_library, &ImageLibrary::outsideDataChanged, this, [this] {
        // Counted up before the refresh is queued, because the count is part of valuesKey. Without
        // it refreshNow could find the key unchanged and leave the old values standing.
        ++m_outsideData;
        scheduleRefresh();
    });
    m_unitsObserver
        = NotificationCenter::shared().observe(UnitsPrefs::kChanged, this, [this](const Notification&) {
              // Same pattern as m_outsideData: the new generation alters the key, so the values
              // are worked out again in the new units.
              ++m_unitsGeneration;
              scheduleRefresh();
          });
    // Draws directly, not through the queue, so the pane has content when the constructor returns.
    // m_valuesKey is still empty and matches no key, so this takes the full path.
    refreshNow();
}

InfoPane::~InfoPane()
{
    NotificationCenter::shared().removeObserver(m_unitsObserver);
}

// An equal id returns early and queues nothing. A new one makes shownItems look the items up again
// at the next refresh.
void InfoPane::setSlideshowCurrentID(std::optional<QUuid> id)
{
    if (m_slideshowCurrentID == id)
        return;
    m_slideshowCurrentID = id;
    scheduleRefresh();
}

// Any number of calls before the event loop runs again lead to one refresh: the first sets
// m_refreshQueued, the others return at once.
void InfoPane::scheduleRefresh()
{
    // The library tells before it changes: draw once the change is made.
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    // With the pane as context the timer call is dropped if the pane is gone. The flag is tested
    // again because a direct refreshNow in between has cleared it and already drawn the change.
    QTimer::singleShot(0, this, [this] {
        if (m_refreshQueued)
            refreshNow(false);
    });
}

// Lists the revision counters and sizes the rows depend on; two equal lists mean the values drawn
// still hold. A new source of row values must be added here, or its changes will not show. The
// open sections are left out on purpose, since they change what is drawn but no value; refreshNow
// checks them separately through m_sectionsDrawn.
QList<quint64> InfoPane::valuesKey(const SelectedItems& selected) const
{
    const ImageLibrary& l = m_library;
    // With nothing shown, a change of the items, their file states or their edits changes no row.
    if (selected.isEmpty())
        return { quint64(selected.stamp), 0, quint64(m_unitsGeneration), m_outsideData,
            InfoPaneModel::pageCountsGeneration(), InfoPaneModel::thumbnailSizesGeneration(),
        quint64(bool(m_slideshowCurrentID)) };
    // This list has 25 entries and the one for an empty selection 7, so the two can never compare
    // equal. Keep the lengths different when adding an entry. Neither list is empty, which lets an
    // empty m_valuesKey mean that nothing has been drawn yet.
    return { quint64(selected.stamp), quint64(selected.size()), l.assetsRevision(), l.metadataRevision(),
        l.tileTextRevision, l.orientationRevision, l.cacheRevision, l.missingIDs.revision(),
        l.changedIDs.revision(), l.cantShowIDs.revision(), l.fileNotes.revision(),
        quint64(l.stoppedIDs.size()), l.pendingEmbedFields.revision(), l.editedRatings.revision(),
        l.editedCaptions.revision(), l.editedTextFields.revision(), l.editedListFields.revision(),
        l.editedLocationShown.revision(), l.locationShownRefusedIDs.revision(),
        l.editedOrientations.revision(), quint64(m_unitsGeneration), m_outsideData,
        InfoPaneModel::pageCountsGeneration(), InfoPaneModel::thumbnailSizesGeneration(),
        quint64(bool(m_slideshowCurrentID)) };
}

// Caches the items and their selection key until the selection, the assets or the slideshow id
// changes. A caption edit that touches none of these reuses the list. The reference points into
// m_shown and is replaced by the next call that finds a change.
const SelectedItems& InfoPane::shownItems()
{
    const quint64 selection = m_library.selectedIDs.revision();
    const quint64 items = m_library.assets.revision();
    if (!m_shown.selected || m_shown.selection != selection || m_shown.items != items
        || m_shown.slideshowID != m_slideshowCurrentID) {
        m_shown.selected.emplace(InfoPaneShown::items(m_library, m_slideshowCurrentID));
        // Stored beside the items so that refreshNow can read m_shown.key right after calling
        // shownItems; reading it before that call would give the key of the earlier selection.
        m_shown.key = InfoPaneShown::selectionKey(m_shown.selected->items);
        m_shown.selection = selection;
        m_shown.items = items;
        m_shown.slideshowID = m_slideshowCurrentID;
    }
    return *m_shown.selected;
}

// Decides between four outcomes: nothing to do, a redraw with the values at hand, values worked
// out now, or a walk in slices. With always set, the pane is drawn even if neither the key nor the
// open sections changed.
void InfoPane::refreshNow(bool always)
{
    // Cleared first, so that a change reported while this runs queues a refresh of its own.
    m_refreshQueued = false;
    // A copy, because shownItems hands out its cache, while this list goes on to the walk and to
    // m_inputs.
    const SelectedItems selected = shownItems();
    const QList<ImageAsset>& items = selected.items;
    QList<quint64> key = valuesKey(selected);
    // Toggling a section ends here: the values in m_inputs are drawn again without being worked
    // out. While the first walk for a selection runs those values are null, and the redraw shows
    // section headers only.
    if (key == m_valuesKey) {
        // The rows' values stand (or are on their way): only the open sections may have changed.
        if (always || m_library.infoPaneExpandedSections.revision() != m_sectionsDrawn)
            draw(m_inputs.selected, m_inputs.values);
        return;
    }
    const QString selectionKey = m_shown.key;
    // The same items with a new key means that their data changed, not the selection. Rows already
    // drawn may then stay until the new values are ready.
    const bool sameItems = !m_valuesKey.isEmpty() && selectionKey == m_inputs.selectionKey;
    // m_valuesKey keeps its old value on this way out, so the refresh that continueWalk makes
    // after the walk sees the difference and starts again. Ten changes during one walk cost one
    // further walk, not ten.
    if (m_walk && sameItems) {
        // Finished first, so that changes coming faster than a walk still show.
        m_walkAgain = true;
        return;
    }
    // Stored before the values are ready, so that further refreshes with the same key return above
    // instead of starting a second walk.
    m_valuesKey = std::move(key);
    // The walk built below starts from the present state, so a repeat asked for during an earlier
    // walk is no longer owed.
    m_walkAgain = false;
    const RememberedValues::Key remembered { &m_library, selectionKey, m_library.metadataRevision(),
        m_unitsGeneration, m_library.orientationRevision, VolumeNames::shared().generation() };
    const RememberedValues::EditRevisions edits { m_library.editedCaptions.revision(),
        m_library.editedTextFields.revision(), m_library.editedListFields.revision(),
        m_library.editedLocationShown.revision(), m_library.editedRatings.revision() };
    auto walk
        = std::make_shared<SelectionValues>(SelectionValues::paneFields(), selected, m_library.editMaps(),
            m_library, SelectionValues::Remembering { m_remembered, remembered, edits }, columns);
    // A selection of 1000 is finished here, in this call; one of 1001 goes on to the sliced walk.
    if (items.size() <= kWorkedOutAtOnce) {
        // Raising the generation and dropping m_walk turns a slice still posted for an earlier
        // selection into a no-op, so it cannot draw over this result.
        ++m_walkGeneration;
        m_walk.reset();
        walk->finish();
        m_inputs.selectionKey = selectionKey;
        m_inputs.ids = InfoPaneShown::ids(m_library, items);
        draw(selected, std::move(walk));
        return;
    }
    // Null values make rebuildSections draw the section headers without rows, while title and
    // banner already show the new items. With the same items this step is skipped and the old rows
    // stay visible, which avoids a flicker.
    if (!sameItems) {
        // No row of other items stays while this selection's values are worked out.
        m_inputs.selectionKey = selectionKey;
        m_inputs.ids = InfoPaneShown::ids(m_library, items);
        draw(selected, nullptr);
    }
    startWalk(std::move(walk));
}

// Replaces whatever walk was running. The number taken here travels with each posted slice, so
// slices of the replaced walk recognise themselves as outdated.
void InfoPane::startWalk(std::shared_ptr<SelectionValues> walk)
{
    m_walk = std::move(walk);
    const quint64 generation = ++m_walkGeneration;
    MainDelivery::post(this, [this, generation] { continueWalk(generation); });
}

// Runs one slice and posts the next one under the same generation, so window events get their turn
// in between. With walk 5 running, a new selection raises m_walkGeneration to 6, and the slice
// still posted for 5 returns at the first test.
void InfoPane::continueWalk(quint64 generation)
{
    if (generation != m_walkGeneration || !m_walk)
        return;
    const auto end = std::chrono::steady_clock::now() + kSlice;
    // The callback tells advance whether time is left. A false result means the walk is unfinished
    // and needs another slice.
    if (!m_walk->advance([end] { return std::chrono::steady_clock::now() < end; })) {
        MainDelivery::post(this, [this, generation] { continueWalk(generation); });
        return;
    }
    // m_walk is emptied before drawing, so the refreshNow below finds no walk running and can
    // start a new one. The local pointer keeps the walk alive while draw reads the items it refers
    // to.
    const std::shared_ptr<SelectionValues> done = std::exchange(m_walk, nullptr);
    draw(done->selected(), done);
    // The flag is reset as it is read. The finished values are shown first, then the changes that
    // came during the walk are looked at.
    if (std::exchange(m_walkAgain, false))
        refreshNow(false);
}

// The single place that sets m_inputs.selected and m_inputs.values. Null values stand for a walk
// that is still to finish.
void InfoPane::draw(const SelectedItems& selected, std::shared_ptr<const SelectionValues> values)
{
    m_inputs.selected = selected;
    m_inputs.values = std::move(values);
    // Noted on every draw, so the next refreshNow with an unchanged key redraws only if a section
    // was toggled since.
    m_sectionsDrawn = m_library.infoPaneExpandedSections.revision();
    // Taken from m_inputs and not from the parameter, since the banner and the bands are built
    // from the stored state.
    const QList<ImageAsset>& items = m_inputs.selected.items;
    rebuildHeader(items);
    rebuildBanner(items);
    rebuildSections(items);
}

// The full title goes into the tooltip and the accessible name, so cutting the visible text loses
// nothing. Without a title all three are empty.
void InfoPane::rebuildHeader(const QList<ImageAsset>& items)
{
    const std::optional<QString> title = InfoPaneTitle::text(items);
    m_fullTitle = title.value_or(QString());
    m_title->setToolTip(m_fullTitle);
    elideTitle();
    m_title->setAccessibleName(
        items.size() == 1 && title ? QStringLiteral("File name: ") + *title : title.value_or(QString()));
    // Starts from the application's palette each time, so the label colour of an earlier selection
    // does not stay on a title that has no shared label.
    QPalette palette = QApplication::palette();
    if (const auto label = InfoPaneShown::sharedLabel(items))
        palette.setColor(QPalette::WindowText, InfoPaneModel::labelColour(int(*label)));
    m_title->setPalette(palette);
}

void InfoPane::elideTitle()
{
    // Cut in the middle, so that both ends of a long file name stay readable.
    const int width = m_title->width();
    // Before the pane is on screen the label's width says nothing useful, so the whole title is
    // set; a later resizeEvent cuts it to the real width.
    m_title->setText(m_title->isVisible() && width > 0
            ? m_title->fontMetrics().elidedText(m_fullTitle, Qt::ElideMiddle, width)
            : m_fullTitle);
}

void InfoPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    elideTitle();
}

QWidget* InfoPane::legendLink(QWidget* parent)
{
    auto* link = new QPushButton(QStringLiteral("Legend"), parent);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setToolTip(QStringLiteral("Every border and symbol, and what it means"));
    link->setStyleSheet(
        QStringLiteral("QPushButton { color: palette(link); text-decoration: underline; border: none; "
                       "padding: 0; text-align: left; } QPushButton:disabled { color: palette(mid); }"));
    // Enabled according to whether the callback is set when the link is built. The click tests it
    // again, as calling an empty std::function would throw.
    link->setEnabled(bool(showLegend));
    connect(link, &QPushButton::clicked, this, [this] {
        if (showLegend)
            showLegend();
    });
    return link;
}

// Takes the old banner apart and builds one for the present items. m_banner stays null when
// nothing is selected or no state needs telling, and then no divider is added either.
void InfoPane::rebuildBanner(const QList<ImageAsset>& items)
{
    while (QLayoutItem* old = m_bannerLayout->takeAt(0)) {
        // deleteLater keeps a button alive until control is back in the event loop, in case its
        // own click led here. The layout item is no QObject and is deleted at once.
        if (QWidget* widget = old->widget())
            widget->deleteLater();
        delete old;
    }
    m_banner = nullptr;
    if (items.isEmpty())
        return;
    m_banner = items.size() == 1 ? singleBanner(items.first()) : groupsBanner(items);
    if (!m_banner)
        return;
    m_banner->setObjectName(QStringLiteral("infoPaneBanner"));
    m_bannerLayout->addWidget(m_banner);
    m_bannerLayout->addWidget(divider(m_bannerArea));
}

// Returns null when the item has no state to show. Three kinds get a single line with the legend
// link beside it; the others stack title, text, buttons and link below each other.
QWidget* InfoPane::singleBanner(const ImageAsset& item)
{
    const std::optional<InfoPaneShown::Banner> shown = InfoPaneShown::banner(m_library, item);
    if (!shown)
        return nullptr;
    using Kind = InfoPaneShown::Banner::Kind;
    auto* box = new QWidget(m_bannerArea);
    const QColor titleColour = shown->red ? PaneText::fileStatusRed()
        : shown->secondary                ? PaneText::secondary()
                                          : QApplication::palette().color(QPalette::WindowText);
    if (shown->kind == Kind::cloudOnly || shown->kind == Kind::inTrash
        || shown->kind == Kind::detailsNotRead) {
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(8, 8, 8, 8);
        layout->setSpacing(8);
        layout->addWidget(PaneText::symbolLine(shown->symbol, shown->title, titleColour, box), 1);
        if (shown->legend)
            layout->addWidget(legendLink(box));
        return box;
    }
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(PaneText::symbolLine(shown->symbol, shown->title, titleColour, box));
    if (shown->body)
        layout->addWidget(PaneText::caption(*shown->body, box));
    // The handlers capture copies of id and name: item refers into m_inputs, which the next draw
    // replaces, while the buttons live until their deferred deletion.
    const QUuid id = item.id();
    const QString name = QFileInfo(item.path()).fileName();
    // Adds a button at the end of the layout, so the order of the calls in the switch is the order
    // on screen. The Maximum policy keeps it from growing wider than its text.
    auto button = [&](const QString& title) {
        auto* b = new QPushButton(MenuText::escaped(title), box);
        b->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        layout->addWidget(b, 0, Qt::AlignLeft);
        return b;
    };
    switch (shown->kind) {
    case Kind::replaced:
        connect(button(QStringLiteral("Update to New File\u2026")), &QPushButton::clicked, this,
            [this, id, name] { updateToNewFile(id, name); });
        // Passing the name selects the single-item way in removeReplaced, both for the question's
        // wording and for the removal call.
        connect(button(QStringLiteral("Remove from Catalog")), &QPushButton::clicked, this,
            [this, id, name] { removeReplaced({ id }, name); });
        break;
    case Kind::changedByApp:
        connect(button(QStringLiteral("Read Changes from File")), &QPushButton::clicked, this,
            [this, id] { m_library.readChanges({ id }); });
        break;
    case Kind::missing: {
        // Acts on the item shown, which may be the slideshow's and not the selection.
        QPushButton* locate = button(QStringLiteral("Locate Missing\u2026"));
        locate->setEnabled(bool(locateMissing));
        connect(locate, &QPushButton::clicked, this, [this, id] {
            if (locateMissing)
                locateMissing({ id });
        });
        break;
    }
    default:
        break;
    }
    if (shown->legend)
        layout->addWidget(legendLink(box), 0, Qt::AlignLeft);
    return box;
}

// The banner for several items: one entry for each group of items in the same state, each with its
// own optional hint and button. Returns null when there are no groups.
QWidget* InfoPane::groupsBanner(const QList<ImageAsset>& items)
{
    const QList<InfoPaneShown::StateGroup> groups = InfoPaneShown::stateGroups(m_library, items);
    if (groups.isEmpty())
        return nullptr;
    auto* box = new QWidget(m_bannerArea);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    using Action = InfoPaneShown::StateGroup::Action;
    for (const InfoPaneShown::StateGroup& group : groups) {
        auto* entry = new QWidget(box);
        auto* entryLayout = new QVBoxLayout(entry);
        entryLayout->setContentsMargins(0, 0, 0, 0);
        entryLayout->setSpacing(4);
        entryLayout->addWidget(PaneText::symbolLine(
            group.symbol, group.words, group.red ? PaneText::fileStatusRed() : PaneText::secondary(), entry));
        if (group.hint)
            entryLayout->addWidget(PaneText::caption(*group.hint, entry));
        if (group.button) {
            auto* b = new QPushButton(MenuText::escaped(*group.button), entry);
            b->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
            entryLayout->addWidget(b, 0, Qt::AlignLeft);
            // Copied for the handlers, since the list of groups is local to this function and gone
            // when a button is clicked.
            const QList<QUuid> ids = group.ids;
            switch (group.action) {
            case Action::removeFromCatalog:
                // No name is given, so even a group of one item is removed through
                // removeFromCatalog and asked about without a name.
                connect(b, &QPushButton::clicked, this, [this, ids] { removeReplaced(ids, std::nullopt); });
                break;
            case Action::readChanges:
                connect(b, &QPushButton::clicked, this, [this, ids] { m_library.readChanges(ids); });
                break;
            case Action::locateMissing:
                b->setEnabled(bool(locateMissing));
                connect(b, &QPushButton::clicked, this, [this, ids] {
                    if (locateMissing)
                        locateMissing(QSet<QUuid>(ids.cbegin(), ids.cend()));
                });
                break;
            case Action::none:
                break;
            }
        }
        layout->addWidget(entry);
    }
    layout->addWidget(legendLink(box), 0, Qt::AlignLeft);
    return box;
}

// Asks first, then swaps the item's tile. The name serves the question only; the id decides what
// is changed.
void InfoPane::updateToNewFile(const QUuid& id, const QString& name)
{
    // The alert belongs to the pane's own window, not whichever is in front.
    QMessageBox box(QMessageBox::Question, QString(),
        QStringLiteral("Update \u201C") + shortName(name) + QStringLiteral("\u201D to the new file?"),
        QMessageBox::NoButton, window());
    box.setWindowModality(Qt::WindowModal);
    box.setInformativeText(
        QStringLiteral("This item\u2019s annotations in the catalog will be replaced with those in "
                       "the new file. The file is not changed. You can undo this (Ctrl+Z)."));
    QPushButton* update = box.addButton(QStringLiteral("Update to New File"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.exec();
    // exec runs an event loop, so the library can change while the question is open. The item must
    // still be listed as changed when the answer comes; otherwise nothing happens.
    if (box.clickedButton() == update && m_library.changedIDs->contains(id))
        m_library.swapChangedTile(id);
}

// Asks, then removes. One item with a name goes through removeChangedTile; a count above one, or a
// missing name, goes through removeFromCatalog. Cancelling or closing the box leaves the catalog
// as it is.
void InfoPane::removeReplaced(const QList<QUuid>& ids, const std::optional<QString>& name)
{
    const qsizetype count = ids.size();
    QString message;
    QString informative;
    if (count == 1) {
        message = name
            ? QStringLiteral("Remove \u201C") + shortName(*name) + QStringLiteral("\u201D from the catalog?")
            : QStringLiteral("Remove this item from the catalog?");
        informative = QStringLiteral("The file itself will not be deleted.");
    } else {
        // The count is written the way the user's locale groups digits: 1234 reads 1,234 in US
        // English.
        message = QStringLiteral("Remove these ") + QLocale().toString(qint64(count))
            + QStringLiteral(" items from the catalog?");
        informative = QStringLiteral("The files themselves will not be deleted.");
    }
    QMessageBox box(QMessageBox::Question, QString(), message, QMessageBox::NoButton, window());
    box.setWindowModality(Qt::WindowModal);
    box.setInformativeText(informative);
    QPushButton* remove = box.addButton(QStringLiteral("Remove from Catalog"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() != remove)
        return;
    if (count == 1 && name)
        LibraryRemoval::removeChangedTile(m_library, ids.first());
    else
        LibraryRemoval::removeFromCatalog(
            m_library, QSet<QUuid>(ids.cbegin(), ids.cend()), QStringLiteral("infoPane"));
}

// Made without a parent: the caller has to add the line to a layout, which takes it over. The
// section index picks the band colour, so the note matches the rows around it. With archive set, a
// folder icon and a tooltip are added.
QWidget* InfoPane::noteLine(const QString& text, int sectionIndex, bool archive, int verticalPadding)
{
    auto* line = new QWidget;
    fill(line, InfoPaneStyle::band(sectionIndex, PaneText::dark(this)));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(8, verticalPadding, 8, verticalPadding);
    layout->setSpacing(0);
    QLabel* label = PaneText::caption(text, line);
    if (archive) {
        auto* icon = new QLabel(line);
        icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_DirIcon).pixmap(12, 12));
        layout->addWidget(icon, 0, Qt::AlignTop);
        layout->addSpacing(6);
        line->setToolTip(QStringLiteral("Changes are saved in the catalog only"));
    }
    layout->addWidget(label, 1);
    return line;
}

// Builds a whole new content widget and swaps it in, carrying over the scroll position, the focus
// and the editors whose identity stays. The order matters: editors leave the old content first,
// the bands pick from them, the old content is deleted, and leftover editors go last.
void InfoPane::rebuildSections(const QList<ImageAsset>& items)
{
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // Editors moved out and back in end no entry.
    const PaneFocus::RebuildScope rebuilding;
    // Editors of the last draw are kept out of the old content, so that one whose
    // identity stays is reused with its typing and focus.
    QPointer<QWidget> focused = QApplication::focusWidget();
    EditorCache kept = std::move(m_keptEditors);
    m_keptEditors.clear();
    for (const QPointer<QWidget>& editor : std::as_const(kept)) {
        // Deleting the old content deletes its children, so the editors are unparented to outlive
        // it. This also hides them and takes their focus, which is why the focus is set again at
        // the end.
        if (editor)
            editor->setParent(nullptr);
    }
    // These are plain pointers into the old content, so they are cleared before it is deleted.
    m_bands.clear();
    m_openIn = nullptr;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const bool dark = PaneText::dark(this);
    const QSet<QString>& expanded = m_library.infoPaneExpandedSections.get();
    const bool disabled = InfoPaneShown::allReplaced(m_library, items);
    const QList<InfoSection>& sections = InfoPaneModel::sections();
    for (int i = 0; i < sections.size(); ++i) {
        const InfoSection& section = sections[i];
        const bool open = expanded.contains(section.title);
        auto* header = new QPushButton(content);
        header->setObjectName(QStringLiteral("section:") + section.title);
        header->setFlat(true);
        header->setText(MenuText::escaped(
            (open ? QStringLiteral("\u25BC  ") : QStringLiteral("\u25B6  ")) + section.title.toUpper()));
        QColor text = InfoPaneStyle::headerText();
        header->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: rgba(%2,%3,%4,%5); text-align: left; "
                           "padding: 5px 8px; font-weight: 600; border: none; }")
                .arg(InfoPaneStyle::headerColor(dark).name())
                .arg(text.red())
                .arg(text.green())
                .arg(text.blue())
                .arg(text.alpha()));
        const QString title = section.title;
        connect(header, &QPushButton::clicked, this, [this, title] { toggleSection(title); });
        layout->addWidget(header);
        // A closed section, or one whose values are still being worked out, shows its header only
        // and adds nothing to m_bands.
        if (!open)
            continue;
        if (!m_inputs.values)
            continue;
        const bool annotations = section.title == QLatin1String("Annotations");
        if (annotations) {
            if (const auto& note = m_shownFacts.catalogOnlyNote(m_library, items))
                layout->addWidget(noteLine(*note, i, true));
        }
        // Only the first section gets the row for opening files, and only if there is a path to
        // open. Otherwise m_openIn stays null.
        if (i == 0) {
            const ShownFacts::Openable& openable = m_shownFacts.openable(m_library, items);
            if (!openable.paths.isEmpty()) {
                auto* line = new QWidget;
                fill(line, InfoPaneStyle::band(i, dark));
                auto* lineLayout = new QHBoxLayout(line);
                lineLayout->setContentsMargins(8, 4, 8, 4);
                m_openIn = new OpenInRow(line);
                m_openIn->setPaths(openable.paths, openable.key);
                lineLayout->addWidget(m_openIn);
                layout->addWidget(line);
            }
        }
        if (i == 0 || annotations) {
            if (const auto note = InfoPaneShown::formatNote(m_library, items, annotations))
                layout->addWidget(noteLine(*note, i, false));
        }
        if (section.title == QLatin1String("Photo EXIF") && InfoPaneShown::exifNotRead(m_library, items)) {
            layout->addWidget(noteLine(QStringLiteral("Details not read yet. Choose Rebuild."), i, false, 6));
            // The note stands in place of the rows: the section's bands are skipped.
            continue;
        }
        for (int b = 0; b < section.bands.size(); ++b) {
            // The band draws on kept for editors to reuse, and m_keptEditors collects the ones for
            // the next rebuild. An editor in use must not remain in kept, because what is left
            // there is deleted below. The colour index i + b shifts by one per section: section 2
            // starts with band colour 2, then 3.
            auto* band = new BandView(section.bands[b], InfoPaneStyle::band(i + b, dark), m_inputs, m_library,
                editors, kept, m_keptEditors, content);
            band->setEnabled(!disabled);
            m_bands.append(band);
            layout->addWidget(band);
        }
    }
    layout->addStretch(1);
    // takeWidget hands the old content over to the caller, and deleting null on the first draw
    // does nothing. The deletion is immediate, so this must not run from inside a click on a
    // section header; change notices reach it through the queued refresh.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(content);
    // Set after the new content is in place, as the scroll bar limits the value to the range it
    // has at that time.
    m_scroll->verticalScrollBar()->setValue(scrolled);
    for (const QPointer<QWidget>& editor : std::as_const(kept)) {
        if (editor)
            editor->deleteLater();
    }
    // Focus returns only to a widget that found its way into the new content. Leftover editors
    // have no parent by now and fail the test.
    if (focused && content->isAncestorOf(focused))
        focused->setFocus();
}

// Asks the bands in drawing order and returns the first match. Rows of closed sections are not
// found, as those sections have no bands.
QWidget* InfoPane::rowFor(const QString& label) const
{
    for (BandView* band : m_bands) {
        if (QWidget* row = band->rowFor(label))
            return row;
    }
    return nullptr;
}

// Typed text is committed while the editors are still there, before the pane is marked as
// collapsed.
void InfoPane::collapse()
{
    if (commitTyping)
        commitTyping();
    if (!m_library.infoPaneCollapsed.get())
        m_library.infoPaneCollapsed.set(true);
}

void InfoPane::toggleSection(const QString& title)
{
    // Comes before the toggle, since closing the section drops its editors at the next draw. The
    // toggle itself draws nothing here; the changed revision of the expanded sections makes the
    // following refresh redraw with the same values.
    if (commitTyping)
        commitTyping();
    LibraryViewSettings::toggleInfoPaneSection(m_library, title);
}

} // namespace vt
