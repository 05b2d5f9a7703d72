/*
 * Provides the pane's editors for rating, caption and single-line text, which write to the
 * ImageLibrary for a set of item ids. The rating row stores at each click and keeps no draft. The
 * caption and text rows pass typing into an EditDraft, and their commit asks the draft whether the
 * entry has anything to show again or store. Refresh brings an existing editor up to date after a
 * redraw, with the session's dirty flag telling the draft whether typing is under way. Destroying
 * one of the two draft rows commits it as well, so an entry can be stored without a key press or
 * loss of focus.
 */
#include "infopane/ui/EditRows.h"

#include "infopane/ui/PaneText.h"
#include "library/ImageAsset.h"
#include "library/ImageLibrary.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace vt {
namespace {

const QString kMixedHelp = QStringLiteral("Mixed values: text you enter applies to all selected items");
const QString kRatingHelp
    = QStringLiteral("Set a rating: click a star or press Alt+1\u2013Alt+5 \u00B7 Clear: Alt+0");

// Read from the application palette at each call, so a later refresh picks up a changed theme.
QColor primary()
{
    return QApplication::palette().color(QPalette::WindowText);
}

QColor quaternary()
{
    QColor c = primary();
    c.setAlphaF(0.25f);
    return c;
}

void paint(QWidget* widget, const QColor& colour)
{
    // Labels draw with WindowText and tool buttons with ButtonText; setting both lets one helper
    // serve either.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

} // namespace

namespace EditRowParts {

QLabel* mixedMark(QWidget* parent)
{
    QLabel* mark = PaneText::caption(QStringLiteral("\u229F"), parent);
    mark->setObjectName(QStringLiteral("mixedMark"));
    mark->setWordWrap(false);
    mark->setToolTip(kMixedHelp);
    return mark;
}

// The returned box becomes the field's parent and so deletes it. The thicker border depends on a
// dynamic property named focused on the box, not on Qt's own focus state.
QWidget* outlined(QWidget* field, int horizontal, int vertical, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("fieldBox"));
    // A plain QWidget needs this attribute to draw a style sheet's background and border.
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(
        QStringLiteral("QWidget#fieldBox { background: palette(base); border: 1px solid "
                       "rgba(255,255,255,51); border-radius: 3px; } "
                       "QWidget#fieldBox[focused=\"true\"] { border: 2px solid palette(highlight); }"));
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(horizontal, vertical, horizontal, vertical);
    field->setParent(box);
    layout->addWidget(field);
    return box;
}

} // namespace EditRowParts

// --- The rejected mark

RejectedBox::RejectedBox(bool active, int size, QColor colour, QWidget* parent)
    : QWidget(parent)
    , m_active(active)
    , m_size(size)
    , m_colour(std::move(colour))
{
    // The mark lies on top of the reject button, so clicks have to pass through it to reach the
    // button.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setMinimumSize(size, size);
}

void RejectedBox::set(bool active, QColor colour)
{
    if (m_active == active && m_colour == colour)
        return;
    m_active = active;
    m_colour = std::move(colour);
    update();
}

void RejectedBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect(), m_size, m_active, m_colour);
}

// Centres a crossed square in the area; an active mark is red whatever colour is passed. The
// outline is one pixel wide and straddles its path, so the path is one less than the size. In a 22
// by 22 area with size 15 it runs from 3.5 + 0.5 = 4 to 18, and the ink from 3.5 to 18.5, which is
// 15 across.
void RejectedBox::paint(QPainter& painter, const QRectF& area, double size, bool active, const QColor& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(active ? QColor(Qt::red) : colour, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF square(area.x() + (area.width() - size) / 2.0 + 0.5,
        area.y() + (area.height() - size) / 2.0 + 0.5, size - 1, size - 1);
    painter.drawRoundedRect(square, 2, 2);
    painter.drawLine(square.topLeft(), square.bottomRight());
    painter.drawLine(square.topRight(), square.bottomLeft());
    painter.restore();
}

// --- Rating

RatingEditRow::RatingEditRow(const EditorRequest& request, QWidget* parent)
    : PaneEditor(parent)
    , m_library(&request.library)
{
    setObjectName(QStringLiteral("ratingEditor"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(PaneText::fieldLabel(request.field.label, this), 0, Qt::AlignVCenter);
    m_none = PaneText::caption(QStringLiteral("-"), this);
    layout->addWidget(m_none);
    m_controls = new QWidget(this);
    auto* buttons = new QHBoxLayout(m_controls);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    QFont starFont = font();
    starFont.setPixelSize(16);
    for (int n = 1; n <= 5; ++n) {
        auto* star = new QToolButton(m_controls);
        star->setObjectName(QStringLiteral("star%1").arg(n));
        star->setAutoRaise(true);
        star->setFocusPolicy(Qt::NoFocus);
        star->setFixedSize(22, 22);
        star->setFont(starFont);
        star->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
        // The number is captured by value, since the loop variable is gone by the time of a click.
        connect(star, &QToolButton::clicked, this, [this, n] { clickStar(n); });
        buttons->addWidget(star);
        m_stars.append(star);
    }
    m_reject = new QToolButton(m_controls);
    m_reject->setObjectName(QStringLiteral("reject"));
    m_reject->setAutoRaise(true);
    m_reject->setFocusPolicy(Qt::NoFocus);
    m_reject->setFixedSize(22, 22);
    m_reject->setToolTip(QStringLiteral("Rejected"));
    m_reject->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    m_box = new RejectedBox(false, 15, PaneText::secondary(), m_reject);
    // Covers the whole button; paint then centres the 15 pixel mark in it.
    m_box->setGeometry(0, 0, 22, 22);
    connect(m_reject, &QToolButton::clicked, this, [this] { clickReject(); });
    buttons->addWidget(m_reject);
    buttons->addStretch(1);
    // A narrow pane cuts the row instead of widening the pane.
    m_controls->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(m_controls, 1);
    // Comes last because refresh indexes all five stars and uses the box, the placeholder and the
    // controls.
    refresh(request);
}

void RatingEditRow::refresh(const EditorRequest& request)
{
    const SelectedItems& selected = request.inputs.selected;
    // The ids are replaced at each refresh, so a click applies to the selection now shown. The
    // caption and text rows instead keep the ids they were made with.
    m_ids = request.inputs.ids;
    m_mixed = request.common.mixed;
    m_shown = request.common.rating;
    m_none->setVisible(selected.isEmpty());
    m_controls->setVisible(!selected.isEmpty());
    const QString help = m_mixed
        ? QStringLiteral("Mixed ratings: clicking applies to all selected. ") + kRatingHelp
        : kRatingHelp;
    for (int n = 1; n <= 5; ++n) {
        QToolButton* star = m_stars[n - 1];
        // A rating of 3 fills stars 1 to 3. A rating of -1 fills none and turns the rejected mark
        // on, and a missing rating does neither.
        const bool full = m_shown && *m_shown >= n;
        star->setText(full ? QStringLiteral("\u2605") : QStringLiteral("\u2606"));
        star->setToolTip(help);
        // Mixed ratings fade all the stars, whether or not a common value came with them.
        paint(star, m_mixed ? quaternary() : full ? primary() : PaneText::secondary());
    }
    m_box->set(m_shown && *m_shown == -1, PaneText::secondary());
}

void RatingEditRow::clickStar(int n)
{
    if (!m_library)
        return;
    // Clicking the star that equals the common rating clears it: at 3, star 3 stores 0 and star 4
    // stores 4. Mixed ratings have no common value to clear, so a click then stores the star's own
    // number.
    const bool same = !m_mixed && m_shown && *m_shown == n;
    m_library->setRating(same ? 0 : n, m_ids);
}

void RatingEditRow::clickReject()
{
    if (!m_library)
        return;
    // Works as a toggle like the stars: a common -1 goes back to 0, and anything else, mixed
    // included, becomes -1.
    const bool rejected = !m_mixed && m_shown && *m_shown == -1;
    m_library->setRating(rejected ? 0 : -1, m_ids);
}

// --- Caption

CaptionEditRow::CaptionEditRow(const EditorRequest& request, QWidget* parent)
    : PaneEditor(parent)
    , m_library(&request.library)
    , m_ids(request.inputs.ids)
{
    setObjectName(QStringLiteral("captionEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    top->addWidget(PaneText::caption(request.field.label, this));
    top->addStretch(1);
    m_mixed = EditRowParts::mixedMark(this);
    top->addWidget(m_mixed);
    layout->addLayout(top);
    // Mixed captions start from an empty draft, so no single item's text is offered as if it were
    // common to all.
    m_draft = EditDraft(request.common.mixed ? QString() : request.common.text);
    // With nothing selected there is no view, and m_view has to be tested before use in the
    // methods below.
    if (request.inputs.selected.isEmpty()) {
        layout->addWidget(PaneText::caption(QStringLiteral("-"), this));
    } else {
        m_view = new CaptionKeyTextView(m_session, this);
        m_view->setMinimumHeight(56);
        m_view->setMaximumHeight(150);
        // Shown before the textChanged connection below exists, so the starting text does not
        // reach the draft as typing.
        m_view->showText(m_draft.value());
        m_view->onCommit = [this](const QString& trigger) { commit(trigger); };
        m_view->onCancel = [this] { cancel(); };
        // Keeps the draft level with the view, which gives commit a text to use if the view is
        // already gone.
        connect(m_view, &QPlainTextEdit::textChanged, this, [this] { m_draft.typed(m_view->toPlainText()); });
        layout->addWidget(m_view);
    }
    m_session->isDirty = false;
    m_mixed->setVisible(request.common.mixed);
}

// The destructor body runs before QWidget deletes the child widgets, so the view can normally
// still be read here.
CaptionEditRow::~CaptionEditRow()
{
    // What was typed is stored for the items it was typed for.
    commit(QStringLiteral("teardown"));
}

// m_ids is left alone on purpose of the draft's binding: the text stays tied to the items this
// editor was made for. When the draft returns nothing to show, the view and the dirty flag also
// stay as they are, which keeps the caret in place.
void CaptionEditRow::refresh(const EditorRequest& request)
{
    m_mixed->setVisible(request.common.mixed);
    const std::optional<QString> shown
        = m_draft.reseed(request.common.mixed ? QString() : request.common.text, m_session->isDirty);
    if (!shown)
        return;
    if (m_view)
        m_view->showText(*shown);
    // showText never changes the flag, so it is cleared here once the shown text has replaced the
    // entry.
    m_session->isDirty = false;
}

void CaptionEditRow::cancel()
{
    const QString& value = m_draft.cancel();
    if (m_view)
        m_view->showText(value);
    m_session->isDirty = false;
}

// The trigger is ignored: keypad Enter, an arrow, loss of focus and teardown all end the entry in
// the same way. Several of them can follow each other for one entry, and the draft decides each
// time whether there is still something to do.
void CaptionEditRow::commit(const QString&)
{
    const QString typed = m_session->textView ? m_session->textView->toPlainText() : m_draft.draft();
    const std::optional<EditDraft::End> end = m_draft.end(m_session->isDirty, typed, true);
    if (!end)
        return;
    // Done before the tests below, so the tidied text appears even when nothing is stored.
    if (end->reshow && m_view)
        m_view->showText(end->clean);
    if (m_ids.isEmpty() || !end->store || !m_library)
        return;
    // An emptied caption is stored as an empty caption (to be written into the
    // files), so that a caption can be cleared from the pane.
    m_library->setCaption(end->clean, m_ids);
    m_draft.stored(end->clean);
}

// --- Text field

TextFieldEditRow::TextFieldEditRow(const EditorRequest& request, QWidget* parent)
    : PaneEditor(parent)
    , m_library(&request.library)
    , m_metaField(request.field.editField.value_or(MetaField::title))
    , m_ids(request.inputs.ids)
{
    setObjectName(QStringLiteral("textEditor:") + MetaFields::rawValue(m_metaField));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(PaneText::fieldLabel(request.field.label, this), 0, Qt::AlignVCenter);
    m_draft = EditDraft(request.common.mixed ? QString() : request.common.text);
    m_mixed = EditRowParts::mixedMark(this);
    // This early return leaves m_field null and the mark outside the layout, which is why refresh
    // keeps the mark hidden for an empty selection.
    if (request.inputs.selected.isEmpty()) {
        layout->addWidget(PaneText::caption(QStringLiteral("-"), this), 1);
        m_mixed->hide();
        return;
    }
    InfoPaneTextField::Options options;
    options.onCommit = [this](const QString& trigger) { commit(trigger); };
    options.onCancel = [this] { cancel(); };
    // These two fields get a fixed narrow box and have their input filtered; the others take the
    // full width and accept text unfiltered here.
    const bool narrow = m_metaField == MetaField::isoCountryCode || m_metaField == MetaField::category;
    if (narrow) {
        // A copy of the field is captured, so the filter does not depend on this row.
        const MetaField field = m_metaField;
        options.inputFilter
            = [field](const QString& text) { return MetaFields::filteredEditInput(field, text); };
    }
    options.arrowsNavigate = true;
    options.releaseFocusOnReturn = true;
    options.fieldName = request.field.label;
    // Created without a parent; outlined below gives it one.
    m_field = new InfoPaneTextField(m_session, std::move(options));
    m_field->showText(m_draft.value());
    // textChanged, unlike textEdited, also fires for text set by code, so later calls that change
    // the shown text pass through the draft too.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) { m_draft.typed(text); });
    QWidget* box = EditRowParts::outlined(m_field, 2, 3, this);
    if (narrow) {
        box->setFixedWidth(64);
        layout->addWidget(box, 0, Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        layout->addWidget(box, 1);
    }
    layout->addWidget(m_mixed, 0, Qt::AlignVCenter);
    // Takes up the spare width, so the mark stays next to the narrow box.
    if (narrow)
        layout->addStretch(1);
    m_mixed->setVisible(request.common.mixed);
    m_session->isDirty = false;
}

TextFieldEditRow::~TextFieldEditRow()
{
    commit(QStringLiteral("teardown"));
}

void TextFieldEditRow::refresh(const EditorRequest& request)
{
    m_mixed->setVisible(request.common.mixed && !request.inputs.selected.isEmpty());
    const std::optional<QString> shown
        = m_draft.reseed(request.common.mixed ? QString() : request.common.text, m_session->isDirty);
    if (shown && m_field)
        m_field->showText(*shown);
}

void TextFieldEditRow::cancel()
{
    const QString& value = m_draft.cancel();
    if (m_field)
        m_field->showText(value);
    m_session->isDirty = false;
}

void TextFieldEditRow::commit(const QString&)
{
    // The live field is preferred, and the draft stands in once the field is gone.
    const QString typed = m_session->textField ? m_session->textField->text() : m_draft.draft();
    const std::optional<EditDraft::End> end = m_draft.end(m_session->isDirty, typed, false);
    if (!end)
        return;
    if (end->reshow && m_field)
        m_field->showText(end->clean);
    if (m_ids.isEmpty() || !end->store || !m_library)
        return;
    const QString& clean = end->clean;
    // A country code must have exactly three characters left after filtering. One that filters
    // down to two is refused: nothing is stored and the field goes back to the draft's earlier
    // value. An empty code skips the test, so the field can still be cleared.
    if (!clean.isEmpty() && m_metaField == MetaField::isoCountryCode
        && MetaFields::filteredEditInput(m_metaField, clean).size() != 3) {
        // Refused: the code shows what it was.
        const QString& value = m_draft.cancel();
        if (m_field)
            m_field->showText(value);
        return;
    }
    // An emptied field is passed as no value at all, whereas the caption row passes an empty
    // string.
    m_library->setText(m_metaField, clean.isEmpty() ? std::nullopt : std::optional<QString>(clean), m_ids);
    m_draft.stored(clean);
}

} // namespace vt
