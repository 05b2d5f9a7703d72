#pragma once

#include "infopane/SelectedItems.h"
#include "infopane/ValueInputs.h"
#include "library/ImageAsset.h"
#include "library/MetaField.h"
#include "library/ShownPlace.h"
#include "metadata/MediaKind.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace vt {

class ImageLibrary;
struct EditSnapshot;
namespace InfoPaneColumns {
struct Source;
}

// How a row of the info pane is drawn.
enum class FieldStyle {
    scalar,
    multi,
    swatch,
    paragraph,
    ratingEdit,
    captionEdit,
    textEdit,
    listEdit,
    note,
    placesEdit,
    dateBlock,
};

// Which date a date block shows.
enum class DateBlockKind { capture, fileCreated, fileModified };

// A colour square with its text.
struct InfoSwatch {
    QColor colour;
    QString text;
};

// One row of the pane's fixed table: its label, how its value is read from one
// item, how it is drawn and for which items it is shown at all.
struct InfoField {
    using Value = std::function<std::optional<QString>(const ImageAsset&, const ImageLibrary&)>;
    using MultiValue = std::function<QStringList(const ImageAsset&, const ImageLibrary&)>;
    using Swatch = std::function<std::optional<InfoSwatch>(const ImageAsset&, const ImageLibrary&)>;
    using Predicate = std::function<bool(const ImageAsset&)>;

    QUuid id = QUuid::createUuid();
    // The list column whose raw key and remembered value the resolution uses;
    // "details" for a computed row whose value may be remembered; none: never remembered.
    std::optional<QString> columnID;
    // What the value and the row's showing are read from, so that items holding
    // the same are not formatted each; none: every item's value is worked out.
    std::optional<ValueInputs> inputs;
    QString label;
    FieldStyle style = FieldStyle::scalar;
    Value value;
    MultiValue multiValue;
    Swatch swatch;
    std::optional<MetaField> editField;
    std::optional<QString> prompt;
    bool flagsOnInvalidFix = false;
    bool gpsRow = false;
    // Shown for a selection of only these kinds (an empty set is not an absent one).
    std::optional<QSet<MediaKind>> onlyKinds;
    // An item outside onlyKinds still lets the row show when this holds for it.
    Predicate onlyIf;
    // Hidden when this holds for every selected item.
    Predicate hideIf;
    DateBlockKind dateKind = DateBlockKind::capture;

    static InfoField dateBlock(const QString& label, DateBlockKind kind);
    static InfoField swatchRow(const QString& label, Swatch swatch);
    static InfoField note(Value value);
    static InfoField ratingEditable(const QString& label);
    static InfoField captionEditable(const QString& label);
    static InfoField placesEditable(const QString& label);
    static InfoField textEditable(const QString& label, MetaField field);
    static InfoField listEditable(const QString& label, MetaField field, const QString& prompt);
    // A copy that also shows for animated images.
    InfoField orAnimated() const;
    // The value, with a column row's text read from `columns` (value reads the
    // list's texts).
    std::optional<QString> valueWith(
        const InfoPaneColumns::Source& columns, const ImageAsset& item, const ImageLibrary& library) const;
};

struct InfoBand {
    QUuid id = QUuid::createUuid();
    QList<InfoField> fields;
};

struct InfoSection {
    QUuid id = QUuid::createUuid();
    QString title;
    QList<InfoBand> bands;
};

namespace InfoPaneModel {

// The nine sections of the pane, built once and kept for the run.
const QList<InfoSection>& sections();
// Row label to its band's name: the section title, " #" and the band's place from 0.
const QHash<QString, QString>& groupOfField();

// Values of one item that the table names.
QString mediaTypeText(MediaKind kind);
std::optional<QString> orientationText(const ImageAsset& item, const ImageLibrary* library);
std::optional<QString> dimensions(const ImageAsset& item, const ImageLibrary& library);
std::optional<QString> exposureBiasText(double bias);
std::optional<QString> coordinateText(double value, bool latitude);
bool isAnimated(const ImageAsset& item);
// The colour of a label's swatch and of the pane's title.
QColor labelColour(int label);
std::optional<InfoSwatch> labelSwatch(const ImageAsset& item);

// The value every selected item shares for an editor row (caption, text, list,
// Location Shown or rating), unsaved edits first; mixed when any differs.
struct CommonValue {
    QString text;
    QStringList list;
    QList<ShownPlace> places;
    std::optional<qint64> rating;
    bool mixed = false;
};

} // namespace InfoPaneModel

// The pane's colours: dynamic pairs chosen by the appearance.
namespace InfoPaneStyle {
QColor band(int index, bool dark);
QColor headerColor(bool dark);
QColor headerText();
} // namespace InfoPaneStyle

} // namespace vt
