/*
 * Builds the controls of a slideshow settings form and keeps them in step with one show's
 * controller and its settings. The constructor builds the pages, then subscribes to changes, then
 * refreshes. While building, most controls add a closure to m_readers that copies a setting into
 * the control; user edits run the other way, through signal handlers that write the setting. A
 * change notice schedules one refresh, which holds m_reading true while the readers run, so that
 * controls moved by code do not write back. The controller sits behind a QPointer because the show
 * can go away before the form does.
 */
#include "slideshow/ui/SlideshowPrefsView.h"

#include "map/MapPrefs.h"
#include "platform/UserDefaults.h"
#include "slideshow/SlideshowContentPrefs.h"
#include "slideshow/SlideshowController.h"
#include "slideshow/SlideshowOverlayField.h"
#include "slideshow/SlideshowPanelChoices.h"
#include "slideshow/SlideshowPanelWords.h"
#include "slideshow/SlideshowPrefs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vt {
namespace {

namespace W = SlideshowPanelWords;

// The size is scaled from the label's own font, so a 12 point default gives 10.2 points and the
// heading follows the user's font. The label has no parent until the caller puts it into a layout,
// which hands it to that layout's widget.
QLabel* sectionLabel(const QString& text)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// Word wrap lets the text grow in height instead of width; without it one long sentence would set
// the minimum width of the whole page inside the scroll area.
QLabel* note(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The stretch between the two takes the spare width, so the labels line up on the left edge and
// the controls on the right. The control is reparented to the holder, which then owns it.
QWidget* row(const QString& label, QWidget* control)
{
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(label));
    layout->addStretch(1);
    layout->addWidget(control);
    return holder;
}

// A small picture of three text lines aligned left, centred or right.
QIcon alignmentIcon(int align)
{
    QPixmap pixmap(18, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(QColor(90, 90, 90), 2));
    const int widths[] = { 16, 10, 13 };
    for (int i = 0; i < 3; ++i) {
        const int w = widths[i];
        // Each line starts where its width leaves it in an 18 pixel picture. The 10 pixel line
        // starts at 1 when left, at (18 - 10) / 2 = 4 when centred and at 17 - 10 = 7 when right,
        // where it ends at 17 like the other two.
        const int x = align == 0 ? 1 : align == 1 ? (18 - w) / 2 : 17 - w;
        painter.drawLine(x, 2 + i * 5, x + w, 2 + i * 5);
    }
    return QIcon(pixmap);
}

// The colour is painted over a half white, half light grey ground, so a translucent one looks
// different on the two sides while an opaque one hides the seam.
QIcon swatch(const QColor& colour)
{
    QPixmap pixmap(28, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(QRect(0, 0, 14, 16), Qt::white);
    painter.fillRect(QRect(14, 0, 14, 16), Qt::lightGray);
    painter.fillRect(pixmap.rect(), colour);
    painter.setPen(Qt::gray);
    // drawRect with a one pixel pen covers one pixel more than the rectangle's width and height,
    // so the rectangle is shrunk by one each way; otherwise the right and bottom edges would fall
    // outside the picture.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

// The list is read and sorted once, at the first call, and shared by later views; fonts installed
// after that do not show up until the application starts again. The order is QString's plain
// comparison, so capitals sort before small letters.
const QStringList& fontFamilies()
{
    static const QStringList families = [] {
        QStringList list = QFontDatabase::families();
        std::sort(list.begin(), list.end());
        return list;
    }();
    return families;
}

} // namespace

SlideshowPrefsView::SlideshowPrefsView(SlideshowController& controller, QWidget* parent)
    : QWidget(parent)
    , m_controller(&controller)
{
    // The order matters: refresh needs the labels, buttons and readers that build makes, and most
    // controls hold no value from the show until that first refresh has run.
    build();
    m_watch = controller.objectWillChange.add([this] { scheduleRefresh(); });
    m_settingsWatch = controller.settings().objectWillChange.add([this] { scheduleRefresh(); });
    refresh();
}

SlideshowPrefsView::~SlideshowPrefsView() = default;

// The search goes through all descendants, so a control is found on a page that is not showing
// too. The names are those given with setObjectName while building, such as "rows" or
// "align-left"; an unknown name gives null.
QWidget* SlideshowPrefsView::control(const QString& name) const
{
    return findChild<QWidget*>(name);
}

// Several changes in a row, such as three settings written by one action, cost one refresh: the
// first sets m_pending and the others return. Notices that arrive while the readers run are
// dropped, as the controls are being filled at that moment.
void SlideshowPrefsView::scheduleRefresh()
{
    if (m_pending || m_reading)
        return;
    m_pending = true;
    // The read waits for the event loop, so it sees the values after the code that announced the
    // change has finished with them. With this view as context, the timer call is dropped if the
    // view is destroyed first.
    QTimer::singleShot(0, this, [this] { refresh(); });
}

// Runs once, from the constructor, while the controller is certain to exist; the page builders use
// m_controller without a check for that reason.
void SlideshowPrefsView::build()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);

    m_position = new QLabel;
    m_position->setObjectName(QStringLiteral("position"));
    m_position->setAlignment(Qt::AlignHCenter);
    QFont big = m_position->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setWeight(QFont::DemiBold);
    big.setStyleHint(QFont::Monospace);
    m_position->setFont(big);
    layout->addWidget(m_position);

    auto* actions = new QHBoxLayout;
    m_primary = new QPushButton;
    m_primary->setObjectName(QStringLiteral("primary"));
    m_pause = new QPushButton(W::pause());
    m_pause->setObjectName(QStringLiteral("pause"));
    m_stop = new QPushButton(W::stop());
    m_stop->setObjectName(QStringLiteral("stop"));
    actions->addStretch(1);
    actions->addWidget(m_primary);
    actions->addStretch(1);
    actions->addWidget(m_pause);
    actions->addStretch(1);
    actions->addWidget(m_stop);
    actions->addStretch(1);
    layout->addLayout(actions);
    connect(m_primary, &QPushButton::clicked, this, &SlideshowPrefsView::primaryClicked);
    connect(m_pause, &QPushButton::clicked, this, [this] {
        // The click reads the current state and sets its opposite, so the one button serves for
        // both pause and resume; its text is brought up to date by refresh, not here.
        if (m_controller)
            m_controller->setPaused(!m_controller->isPaused.get());
    });
    connect(m_stop, &QPushButton::clicked, this, [this] {
        if (m_controller)
            m_controller->stop(QStringLiteral("settings panel"));
    });
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setAlignment(Qt::AlignHCenter);
    m_status->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_status);

    auto* picker = new QHBoxLayout;
    picker->setSpacing(0);
    m_sections = new QButtonGroup(this);
    m_sections->setExclusive(true);
    const QStringList titles { W::playback(), W::appearance(), W::metadata() };
    picker->addStretch(1);
    // The button ids 0, 1 and 2 are also the values of Section and the page indexes in the stack.
    // Titles, pages and the enum must keep the same order, or a button would open another
    // section's page.
    for (int i = 0; i < titles.size(); ++i) {
        auto* button = new QToolButton;
        button->setText(titles.at(i));
        button->setCheckable(true);
        button->setObjectName(QStringLiteral("section%1").arg(i));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        m_sections->addButton(button, i);
        picker->addWidget(button);
    }
    picker->addStretch(1);
    layout->addLayout(picker);
    layout->addWidget(divider());

    m_pages = new QStackedWidget;
    m_pages->addWidget(buildPlayback());
    m_pages->addWidget(buildAppearance());
    m_pages->addWidget(buildMetadata());
    auto* scroll = new QScrollArea;
    // The pages follow the width of the scroll area instead of keeping their own size, and only
    // what does not fit is scrolled. The stretch factor given below leaves the spare height to
    // this area, so the position, the buttons and the picker stay in view.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_pages);
    layout->addWidget(scroll, 1);
    connect(m_sections, &QButtonGroup::idClicked, this, [this](int id) { showSection(Section(id)); });
    // Must come after the buttons and the pages exist, because showSection looks both up by index.
    showSection(Section::playback);
}

// Also serves callers other than the picker, so it checks the button itself. setChecked does not
// raise idClicked, so this does not call itself again.
void SlideshowPrefsView::showSection(Section section)
{
    m_section = section;
    m_sections->button(int(section))->setChecked(true);
    m_pages->setCurrentIndex(int(section));
}

QWidget* SlideshowPrefsView::buildPlayback()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // The closures below outlive this function. Capturing s by reference binds them to the
    // settings object, not to this local name, so that object has to be there whenever one of them
    // runs; refresh checks the controller before it runs the readers.
    SlideshowSettings& s = m_controller->settings();

    auto numberMenu = [&](const QString& name, int first, int last, Published<int>& value) {
        auto* menu = new QComboBox;
        menu->setObjectName(name);
        for (int n = first; n <= last; ++n)
            menu->addItem(QString::number(n), n);
        connect(menu, &QComboBox::activated, this, [this, menu, &value] {
            if (!m_reading)
                value.set(menu->currentData().toInt());
        });
        // The row is looked up by its number, not its position: with a first value of 1, the value
        // 4 is at index 3. A stored value outside the range gives -1, which leaves the menu with
        // nothing selected and the setting as it was.
        m_readers << [menu, &value] { menu->setCurrentIndex(menu->findData(value.get())); };
        return menu;
    };
    layout->addWidget(sectionLabel(W::layoutSettings()));
    layout->addWidget(row(W::rows(), numberMenu(QStringLiteral("rows"), 1, 10, s.rowsPref)));
    layout->addWidget(row(W::columns(), numberMenu(QStringLiteral("columns"), 1, 10, s.colsPref)));
    layout->addWidget(
        row(W::maxConcurrentVideos(), numberMenu(QStringLiteral("maxVideos"), 1, 25, s.maxVideosPref)));

    auto* sizing = new QComboBox;
    sizing->setObjectName(QStringLiteral("sizing"));
    const QList<QPair<SlideshowSizing, QString>> sizings { { SlideshowSizing::scaleToFit,
                                                               QStringLiteral("Scale to Fit") },
        { SlideshowSizing::fitWidth, QStringLiteral("Fit Width") },
        { SlideshowSizing::fitHeight, QStringLiteral("Fit Height") },
        { SlideshowSizing::pinSmaller, QStringLiteral("Pin Smaller Side") },
        { SlideshowSizing::actualSize, QStringLiteral("Actual Size") } };
    // The enum value travels as the item's data, so the choices can be reordered or renamed
    // without changing what an edit stores.
    for (const auto& [value, label] : sizings)
        sizing->addItem(label, int(value));
    connect(sizing, &QComboBox::activated, this, [this, sizing] {
        if (!m_reading && m_controller)
            m_controller->settings().tileSizingPref.set(SlideshowSizing(sizing->currentData().toInt()));
    });
    m_readers << [sizing, &s] { sizing->setCurrentIndex(sizing->findData(int(s.tileSizingPref.get()))); };
    layout->addWidget(row(W::size(), sizing));

    auto* zoom = new QComboBox;
    zoom->setObjectName(QStringLiteral("zoom"));
    for (double step : SlideshowPanelChoices::zoomSteps())
        zoom->addItem(SlideshowPanelChoices::zoomLabel(step), step);
    connect(zoom, &QComboBox::activated, this, [this, zoom] {
        if (!m_reading && m_controller)
            m_controller->settings().tileZoomPref.set(zoom->currentData().toDouble());
    });
    m_readers << [zoom, &s] {
        // A stored zoom need not be one of the steps, and findData wants an equal value, so the
        // nearest step is looked up instead. This only changes what is shown; the stored zoom
        // stays until the user picks a step.
        zoom->setCurrentIndex(zoom->findData(SlideshowPanelChoices::nearestZoomStep(s.tileZoomPref.get())));
    };
    layout->addWidget(row(W::zoom(), zoom));
    layout->addWidget(divider());

    // The read and write functions are copied into the closures, since the arguments are gone once
    // this page is built. The m_reading test matters here because toggled is also raised when a
    // reader calls setChecked, unlike a menu's activated, which is raised by the user alone.
    auto check = [&](const QString& name, const QString& text, std::function<bool()> read,
                     std::function<void(bool)> write) {
        auto* box = new QCheckBox(text);
        box->setObjectName(name);
        connect(box, &QCheckBox::toggled, this, [this, write](bool on) {
            if (!m_reading)
                write(on);
        });
        m_readers << [box, read] { box->setChecked(read()); };
        return box;
    };
    layout->addWidget(sectionLabel(W::playbackSettings()));
    layout->addWidget(check(
        QStringLiteral("randomOrder"), W::randomOrder(), [&s] { return s.randomOrder.get(); },
        [&s](bool on) { s.randomOrder.set(on); }));
    layout->addWidget(check(
        QStringLiteral("twinkle"), W::twinkle(), [&s] { return s.twinklePref.get(); },
        [&s](bool on) { s.twinklePref.set(on); }));
    // The box shows the opposite of the stored setting, so both directions negate: with
    // stopAfterOnePassPref true the box is clear, and ticking it stores false.
    layout->addWidget(check(
        QStringLiteral("continuous"), W::continuous(), [&s] { return !s.stopAfterOnePassPref.get(); },
        [&s](bool on) { s.stopAfterOnePassPref.set(!on); }));

    auto* duration = new QComboBox;
    duration->setObjectName(QStringLiteral("duration"));
    for (double seconds : SlideshowPanelChoices::durations())
        duration->addItem(SlideshowPanelChoices::durationLabel(seconds), seconds);
    connect(duration, &QComboBox::activated, this, [this, duration] {
        if (!m_reading && m_controller)
            m_controller->settings().durationSeconds.set(duration->currentData().toDouble());
    });
    m_readers << [duration, &s] {
        const int index = duration->findData(s.durationSeconds.get());
        duration->setCurrentIndex(index);
        if (index < 0)
            duration->setEditText(SlideshowPanelChoices::durationLabel(s.durationSeconds.get()));
    };
    layout->addWidget(row(W::duration(), duration));

    auto* travel = new QComboBox;
    travel->setObjectName(QStringLiteral("travel"));
    const QList<QPair<MapTravelStyle, QString>> travels { { MapTravelStyle::cut, W::travelCut() },
        { MapTravelStyle::fly, W::travelFly() }, { MapTravelStyle::hop, W::travelHop() },
        { MapTravelStyle::ballistic, W::travelBallistic() } };
    for (const auto& [style, label] : travels)
        travel->addItem(label, int(style));
    connect(travel, &QComboBox::activated, this, [this, travel] {
        if (!m_reading && m_controller)
            m_controller->settings().travelStylePref.set(MapTravelStyle(travel->currentData().toInt()));
    });
    m_readers << [travel, &s] { travel->setCurrentIndex(travel->findData(int(s.travelStylePref.get()))); };
    layout->addWidget(row(W::mapTravel(), travel));
    layout->addWidget(divider());

    // The two content switches are written straight into the user defaults.
    UserDefaults& defaults = s.defaults();
    layout->addWidget(sectionLabel(W::whatTheShowIncludes()));
    auto* docs = new QCheckBox(W::showDocuments());
    docs->setObjectName(QStringLiteral("showDocuments"));
    // The box is set before its signal is connected, so showing the stored choice does not write
    // it again. This box and the music box below are filled here and have no reader.
    docs->setChecked(SlideshowContentPrefs::showDocumentsAndModels(defaults));
    connect(docs, &QCheckBox::toggled, this,
        [&defaults](bool on) { SlideshowContentPrefs::setShowDocumentsAndModels(defaults, on); });
    layout->addWidget(docs);
    layout->addWidget(note(W::showDocumentsNote()));
    auto* music = new QCheckBox(W::playAudio());
    music->setObjectName(QStringLiteral("playAudio"));
    music->setChecked(SlideshowContentPrefs::playAudioAsMusic(defaults));
    connect(music, &QCheckBox::toggled, this,
        [&defaults](bool on) { SlideshowContentPrefs::setPlayAudioAsMusic(defaults, on); });
    layout->addWidget(music);
    layout->addWidget(note(W::playAudioNote()));
    layout->addStretch(1);
    return page;
}

QWidget* SlideshowPrefsView::buildAppearance()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    SlideshowSettings& s = m_controller->settings();

    // A line edit for whole numbers over a setting stored as a double. It writes when editing
    // finishes rather than at each key, so typing 12 does not store 1 on the way.
    auto numberField
        = [&](const QString& name, int low, int high, const QString& placeholder, Published<double>& value) {
              auto* field = new QLineEdit;
              field->setObjectName(name);
              field->setValidator(new QIntValidator(low, high, field));
              field->setPlaceholderText(placeholder);
              field->setFixedWidth(50);
              field->setAlignment(Qt::AlignRight);
              connect(field, &QLineEdit::editingFinished, this, [this, field, low, high, &value] {
                  bool ok = false;
                  const int n = field->text().toInt(&ok);
                  // The range is tested again here, whatever the validator lets through. In the
                  // padding field, 45 is over 40 and is not stored, and an empty field fails the
                  // conversion, so the old value stays.
                  if (!m_reading && ok && n >= low && n <= high)
                      value.set(n);
              });
              m_readers << [field, &value] {
                  // A refresh set off by some other change must not replace the text under the
                  // user's cursor, so a field with the focus is skipped. Rounding is for display:
                  // a stored 2.6 shows as 3.
                  if (!field->hasFocus())
                      field->setText(QString::number(qRound(value.get())));
              };
              return field;
          };
    auto colourWell = [&](const QString& name, Published<QColor>& value) {
        auto* button = new QPushButton;
        button->setObjectName(name);
        button->setIconSize(QSize(28, 16));
        connect(button, &QPushButton::clicked, this, [this, &value] {
            const QColor picked
                = QColorDialog::getColor(value.get(), this, QString(), QColorDialog::ShowAlphaChannel);
            // A cancelled dialog returns an invalid colour, and the setting then keeps its value.
            if (picked.isValid())
                value.set(picked);
        });
        m_readers << [button, &value] { button->setIcon(swatch(value.get())); };
        return button;
    };
    layout->addWidget(sectionLabel(W::slideshowSettings()));
    layout->addWidget(row(W::padding(),
        numberField(QStringLiteral("padding"), 0, 40, W::paddingPlaceholder(), s.borderThicknessPref)));
    layout->addWidget(row(W::borderColor(), colourWell(QStringLiteral("borderColor"), s.borderColorPref)));
    layout->addWidget(
        row(W::backgroundColor(), colourWell(QStringLiteral("backgroundColor"), s.tileBackgroundColorPref)));
    layout->addWidget(divider());
    layout->addWidget(sectionLabel(W::textSettings()));
    layout->addWidget(row(W::textColor(), colourWell(QStringLiteral("textColor"), s.overlayColorPref)));

    auto* alignHolder = new QWidget;
    auto* alignRow = new QHBoxLayout(alignHolder);
    alignRow->setContentsMargins(0, 0, 0, 0);
    alignRow->setSpacing(0);
    // The group is exclusive by default, so checking one button clears the others. Its ids are the
    // indexes into values and tips, and the argument alignmentIcon expects: 0 left, 1 centre, 2
    // right.
    auto* alignGroup = new QButtonGroup(alignHolder);
    const QStringList values { QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right") };
    const QStringList tips { W::alignLeft(), W::alignCenter(), W::alignRight() };
    for (int i = 0; i < 3; ++i) {
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("align-") + values.at(i));
        button->setCheckable(true);
        button->setIcon(alignmentIcon(i));
        button->setToolTip(tips.at(i));
        alignGroup->addButton(button, i);
        alignRow->addWidget(button);
    }
    connect(alignGroup, &QButtonGroup::idClicked, this, [this, values](int id) {
        if (!m_reading && m_controller)
            m_controller->settings().overlayJustificationPref.set(values.at(id));
    });
    m_readers << [alignGroup, values, &s] {
        const qsizetype i = values.indexOf(s.overlayJustificationPref.get());
        // A stored word that is not in the list gives -1 and no button is touched; button(-1)
        // would not find one to check.
        if (i >= 0)
            alignGroup->button(int(i))->setChecked(true);
    };
    layout->addWidget(row(W::alignment(), alignHolder));

    auto* font = new QComboBox;
    font->setObjectName(QStringLiteral("font"));
    font->addItem(W::systemFont(), QString());
    for (const QString& family : fontFamilies())
        font->addItem(family, family);
    font->setMaximumWidth(200);
    connect(font, &QComboBox::activated, this, [this, font] {
        if (!m_reading && m_controller)
            m_controller->settings().overlayFontNamePref.set(font->currentData().toString());
    });
    m_readers <<
        [font, &s] { font->setCurrentIndex(std::max(0, font->findData(s.overlayFontNamePref.get()))); };
    layout->addWidget(row(W::font(), font));
    layout->addWidget(row(W::size(),
        numberField(QStringLiteral("fontSize"), 6, 48, W::fontSizePlaceholder(), s.overlayFontSizePref)));
    layout->addStretch(1);
    return page;
}

QWidget* SlideshowPrefsView::buildMetadata()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    SlideshowSettings& s = m_controller->settings();
    auto* show = new QCheckBox(W::showOverlay());
    show->setObjectName(QStringLiteral("showOverlay"));
    connect(show, &QCheckBox::toggled, this, [this, &s](bool on) {
        if (!m_reading)
            s.overlayShowPref.set(on);
    });
    layout->addWidget(show);
    m_fieldBoxes = new QWidget;
    auto* fields = new QVBoxLayout(m_fieldBoxes);
    fields->setContentsMargins(18, 0, 0, 0);
    fields->setSpacing(2);
    for (const SlideshowOverlayField::Row& field : SlideshowOverlayField::ordered()) {
        auto* box = new QCheckBox(field.label);
        box->setObjectName(QStringLiteral("field-%1").arg(field.field));
        QFont small = box->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        box->setFont(small);
        // Copied into a local so that the closures hold the number itself and not a reference to
        // the loop's row.
        const int bit = field.field;
        connect(box, &QCheckBox::toggled, this, [this, bit, &s](bool on) {
            if (m_reading)
                return;
            // The set is read afresh at each click and only this field's member is added or taken
            // out, so the choices made with the other boxes are kept.
            const SlideshowOverlayField current { s.overlayFieldsPref.get() };
            s.overlayFieldsPref.set((on ? current.inserting(bit) : current.removing(bit)).rawValue);
        });
        m_readers << [box, bit, &s] {
            box->setChecked(SlideshowOverlayField { s.overlayFieldsPref.get() }.contains(bit));
        };
        fields->addWidget(box);
    }
    layout->addWidget(m_fieldBoxes);
    // Hiding the boxes leaves the chosen fields stored, so they come back as they were when the
    // overlay is switched on again. The box's own handler only writes the setting; the field boxes
    // appear or disappear when this reader runs.
    m_readers << [show, this, &s] {
        show->setChecked(s.overlayShowPref.get());
        m_fieldBoxes->setVisible(s.overlayShowPref.get());
    };
    layout->addStretch(1);
    return page;
}

void SlideshowPrefsView::refresh()
{
    // Cleared before the early return and before the reading, so that a later change can schedule
    // a new refresh.
    m_pending = false;
    if (!m_controller)
        return;
    // Set before the first control is touched and cleared after the last reader; a return between
    // the two would leave the form ignoring edits.
    m_reading = true;
    const SlideshowController& c = *m_controller;
    const SlideshowController::Ticker ticker = c.slideTicker();
    m_position->setText(W::position(ticker.current, ticker.total));
    const bool running = c.isRunning.get();
    // A pause counts only while the show runs, so a stopped show reads as stopped whatever
    // isPaused holds.
    const bool paused = running && c.isPaused.get();
    m_primary->setText(running ? W::apply() : W::startSlideshow());
    m_pause->setVisible(running);
    m_stop->setVisible(running);
    m_pause->setText(paused ? W::resume() : W::pause());
    m_status->setText(!running ? W::stopped() : paused ? W::paused() : W::running());
    // The const view keeps the loop from detaching the list, which would copy its closures if the
    // list were shared.
    for (const std::function<void()>& read : std::as_const(m_readers))
        read();
    m_reading = false;
}

void SlideshowPrefsView::primaryClicked()
{
    if (!m_controller)
        return;
    SlideshowController& c = *m_controller;
    // Tested before isRunning, so a show on all screens takes this path for both Start and Apply.
    // Both callbacks have to be set; with either one empty the show is handled here like a single
    // one.
    if (isOnAllScreens && isOnAllScreens(c) && playOnAllScreens) {
        playOnAllScreens();
        return;
    }
    if (c.isRunning.get()) {
        // The scope is copied before the stop, so the restart uses the scope the show was running
        // in whatever stop does to it. Stopping and starting is what makes a running show take up
        // the edited settings.
        const SlideshowScope scope = c.scope.get();
        c.stop(QStringLiteral("apply"));
        c.start(std::nullopt, std::nullopt, scope);
        return;
    }
    c.start(std::nullopt, std::nullopt, SlideshowScope::pane);
}

} // namespace vt
