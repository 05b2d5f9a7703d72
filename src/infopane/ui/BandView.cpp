/*
 * Builds one coloured band of the pane as a column of rows, taking what each row shows from the
 * finished selection walk. The constructor passes every shown field to row(), which picks the
 * widgets by the field's style and hands editable styles to editorRow(). That one asks the editor
 * factory for a widget, offering it a matching editor from the kept cache and noting the result in
 * the used cache, so an editor can outlive the band it was made for. Without an editor the row
 * falls back to read-only text.
 */
#include "infopane/ui/BandView.h"

#include "capture/GPSValidity.h"
#include "infopane/DateBlockContent.h"
#include "infopane/LocationShownRefusal.h"
#include "infopane/ui/DateBlockView.h"
#include "infopane/ui/PaneText.h"
#include "library/ImageAsset.h"
#include "library/ImageLibrary.h"
#include "library/StarRating.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vt {
namespace {

// Tells apart the editors that one label may need: with selection key "k", a list editor gets
// "k|list|" and its raw field value, a places editor "k|places". The remaining styles, ratingEdit
// among them, get an empty identity, so their cache key does not change with the selection.
QString identityOf(const InfoField& field, const QString& key)
{
    switch (field.style) {
    case FieldStyle::captionEdit:
        return key;
    case FieldStyle::textEdit:
        return key + QLatin1Char('|')
            + (field.editField ? MetaFields::rawValue(*field.editField) : QString());
    case FieldStyle::listEdit:
        return key + QStringLiteral("|list|")
            + (field.editField ? MetaFields::rawValue(*field.editField) : QString());
    case FieldStyle::placesEdit:
        return key + QStringLiteral("|places");
    default:
        return {};
    }
}

QString starsText(std::optional<qint64> rating)
{
    // -1 is tested before the count is taken, as it has no stars to draw. Otherwise the row is
    // five characters wide: a count of 3 gives three filled stars and two hollow ones.
    if (rating && *rating == -1)
        return QStringLiteral("Rejected");
    const int stars = StarRating::stars(rating);
    return QString(stars, QChar(0x2605)) + QString(5 - stars, QChar(0x2606));
}

QLabel* mixedLabel(QWidget* parent)
{
    QLabel* label = PaneText::caption(QStringLiteral("Multiple values"), parent);
    QFont font = label->font();
    font.setItalic(true);
    label->setFont(font);
    return label;
}

} // namespace

BandView::BandView(const InfoBand& band, const QColor& colour, const BandInputs& inputs,
    ImageLibrary& library, const EditorFactory& editors, EditorCache& kept, EditorCache& used,
    QWidget* parent)
    : QWidget(parent)
    , m_inputs(inputs)
    , m_library(library)
    , m_editors(editors)
    , m_kept(kept)
    , m_used(used)
{
    // A plain child widget does not paint its palette's Window colour unless this is set.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour);
    setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    for (const InfoField& field : band.fields) {
        // The walk must be done by now, as results are there only then. Null means the walk was
        // not given this field.
        const SelectionValues::Row* values = m_inputs.values->row(field);
        if (!values || !values->shown)
            continue;
        // Null here leaves no gap in the layout and no entry for rowFor(), for instance for a note
        // without text.
        if (QWidget* shown = row(field, *values)) {
            layout->addWidget(shown);
            m_rows.insert(field.label, shown);
        }
    }
}

QWidget* BandView::rowFor(const QString& label) const
{
    return m_rows.value(label);
}

QWidget* BandView::labelled(const QString& label, QWidget* value)
{
    auto* line = new QWidget(this);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(PaneText::fieldLabel(label, line), 0, Qt::AlignTop);
    // The value widgets are mostly made without a parent; from here on the line owns them and
    // deletes them with itself.
    value->setParent(line);
    layout->addWidget(value, 1, Qt::AlignTop);
    return line;
}

QWidget* BandView::row(const InfoField& field, const SelectionValues::Row& values)
{
    const SelectedItems& selected = m_inputs.selected;
    switch (field.style) {
    case FieldStyle::scalar:
        return scalarRow(field, values);
    case FieldStyle::multi: {
        auto* list = new QWidget;
        auto* layout = new QVBoxLayout(list);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        for (const QString& value : values.list.isEmpty() ? QStringList { QStringLiteral("-") } : values.list)
            layout->addWidget(PaneText::value(value));
        return labelled(field.label, list);
    }
    case FieldStyle::swatch: {
        const std::optional<InfoSwatch>& swatch = values.swatch;
        if (!swatch)
            return labelled(field.label, PaneText::value(QStringLiteral("-")));
        auto* value = new QWidget;
        auto* layout = new QHBoxLayout(value);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        auto* square = new QFrame(value);
        square->setFixedSize(12, 12);
        square->setStyleSheet(
            QStringLiteral("background: %1; border: 1px solid rgba(255,255,255,64); border-radius: 2px;")
                .arg(swatch->colour.name()));
        layout->addWidget(square);
        layout->addWidget(PaneText::value(swatch->text), 1);
        return labelled(field.label, value);
    }
    case FieldStyle::paragraph: {
        auto* block = new QWidget(this);
        auto* layout = new QVBoxLayout(block);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(3);
        layout->addWidget(PaneText::caption(field.label, block));
        auto* scroll = new QScrollArea(block);
        scroll->setMaximumHeight(150);
        scroll->setWidgetResizable(true);
        // The scroll area takes ownership of the label and, being resizable, fits it to its own
        // width, so a long text scrolls within the height limit.
        scroll->setWidget(PaneText::value(values.text));
        layout->addWidget(scroll);
        return block;
    }
    case FieldStyle::note: {
        // A note is read straight from the one selected item and not from the walk's row, so it
        // has nothing to show for several items or none.
        if (selected.size() != 1 || !field.value)
            return nullptr;
        const std::optional<QString> text = field.value(selected[0], m_library);
        if (!text)
            return nullptr;
        return PaneText::caption(*text, this);
    }
    case FieldStyle::dateBlock:
        return new DateBlockView(field.label, values.date, this);
    case FieldStyle::ratingEdit:
    case FieldStyle::captionEdit:
    case FieldStyle::textEdit:
    case FieldStyle::listEdit:
    case FieldStyle::placesEdit:
        return editorRow(field, values);
    }
    return nullptr;
}

QWidget* BandView::scalarRow(const InfoField& field, const SelectionValues::Row& values)
{
    const SelectedItems& selected = m_inputs.selected;
    QString text = values.text;
    // "-" stands for items that disagree, so there is no single value to mark as untrusted or
    // flagged.
    const bool none = text == QLatin1String("-");
    if (field.gpsRow && !none && m_inputs.values->allGPSUntrusted())
        text += QStringLiteral(" (not trusted)");
    const bool flagged = field.flagsOnInvalidFix && !none && m_inputs.values->allGPSFixFlagged();
    QLabel* value = PaneText::value(text, flagged);
    if (flagged) {
        // flagged is false for an empty selection, so there is a first item. Its flag source words
        // the tooltip for the whole selection.
        const ExtendedMetadata* ext = selected[0].extendedMetadata();
        value->setToolTip(GPSValidity::tooltip(ext ? ext->gpsFixFlagSource() : std::nullopt));
    }
    return labelled(field.label, value);
}

QWidget* BandView::editorRow(const InfoField& field, const SelectionValues::Row& values)
{
    const SelectedItems& selected = m_inputs.selected;
    // Text and list editors write to editField; without one there is no row at all, not even a
    // read-only one.
    if ((field.style == FieldStyle::textEdit || field.style == FieldStyle::listEdit) && !field.editField)
        return nullptr;
    const InfoPaneModel::CommonValue& common = values.common;
    const bool refusal
        = field.style == FieldStyle::placesEdit && LocationShownRefusal::showRefusalNote(selected, m_library);
    if (m_editors) {
        const EditorRequest request { field, common, m_inputs, m_library,
            identityOf(field, m_inputs.selectionKey), refusal };
        // With label "Title" and identity "k|x" the key is "Title#k|x". take() removes the editor
        // from the kept cache, so from here on this row must either reuse it or dispose of it.
        const QString key = field.label + QLatin1Char('#') + request.identity;
        QPointer<QWidget> existing = m_kept.take(key);
        QWidget* editor = m_editors(request, existing.data(), this);
        // The factory may reuse the offered editor or return another. A rejected one goes through
        // deleteLater(), so that it is not destroyed while one of its own events is still being
        // handled.
        if (existing && existing != editor)
            existing->deleteLater();
        if (editor) {
            editor->setParent(this);
            // setParent() hides a widget, so a reused editor would stay invisible without this.
            editor->setVisible(true);
            m_used.insert(key, editor);
            return editor;
        }
    }
    // Read-only until the editors are installed: the value the selection shares.
    QWidget* value = nullptr;
    switch (field.style) {
    case FieldStyle::ratingEdit:
        if (common.mixed)
            value = mixedLabel(nullptr);
        else
            value = PaneText::value(selected.isEmpty() ? QStringLiteral("-") : starsText(common.rating));
        break;
    case FieldStyle::listEdit:
        // Mixed is tested before empty, so that items with differing lists do not show the prompt
        // meant for a list without entries.
        if (common.mixed)
            value = mixedLabel(nullptr);
        else if (common.list.isEmpty())
            value = PaneText::caption(field.prompt.value_or(QStringLiteral("Click to add\u2026")));
        else
            value = PaneText::value(common.list.join(QLatin1Char('\n')));
        break;
    case FieldStyle::placesEdit: {
        if (common.mixed) {
            value = mixedLabel(nullptr);
        } else {
            const QString text = ShownPlace::displayText(common.places);
            value = PaneText::value(text.isEmpty() ? QStringLiteral("-") : text);
        }
        break;
    }
    // Caption and text rows end up here.
    default:
        value = common.mixed ? static_cast<QWidget*>(mixedLabel(nullptr))
                             : PaneText::value(common.text.isEmpty() ? QStringLiteral("-") : common.text);
        break;
    }
    // A caption has its label above the text, like a paragraph row, and so gets the band's full
    // width; the other styles put the label beside the value.
    if (field.style == FieldStyle::captionEdit) {
        auto* block = new QWidget(this);
        auto* layout = new QVBoxLayout(block);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(3);
        layout->addWidget(PaneText::caption(field.label, block));
        value->setParent(block);
        layout->addWidget(value);
        return block;
    }
    return labelled(field.label, value);
}

} // namespace vt
