#pragma once

#include "embed/IIMTwin.h"
#include "library/MetaField.h"
#include "library/ShownPlace.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

// Which tag of a file receives each editable field, and the ExifTool write
// arguments of a value with its EXIF and IPTC-IIM twins.
namespace MetaFieldWriter {

// What to write into one tag.
struct Value {
    enum class Kind { string, number, langAlt, list, places, orientation };
    Kind kind = Kind::string;
    std::optional<QString> text; // string, langAlt
    std::optional<qint64> number; // number, orientation
    QStringList items; // list
    QList<ShownPlace> edited; // places
    QList<ShownPlace> baseline; // places: as the catalog last read them from the file

    static Value string(std::optional<QString> text)
    {
        return { Kind::string, std::move(text), {}, {}, {}, {} };
    }
    static Value langAlt(std::optional<QString> text)
    {
        return { Kind::langAlt, std::move(text), {}, {}, {}, {} };
    }
    static Value numeric(std::optional<qint64> n) { return { Kind::number, {}, n, {}, {}, {} }; }
    static Value list(QStringList items) { return { Kind::list, {}, {}, std::move(items), {}, {} }; }
    static Value places(QList<ShownPlace> edited, QList<ShownPlace> baseline)
    {
        return { Kind::places, {}, {}, {}, std::move(edited), std::move(baseline) };
    }
    static Value orientation(qint64 n) { return { Kind::orientation, {}, n, {}, {}, {} }; }
    bool operator==(const Value&) const = default;
};

struct Contribution {
    enum class Kind { write, nothing, notWritable };
    Kind kind = Kind::nothing;
    QString tag;
    Value value;
    static Contribution write(QString tag, Value value)
    {
        return { Kind::write, std::move(tag), std::move(value) };
    }
    static Contribution nothing() { return { Kind::nothing, {}, {} }; }
    static Contribution notWritable() { return { Kind::notWritable, {}, {} }; }
    bool operator==(const Contribution&) const = default;
};

struct TextWriter {
    QString tag;
    bool isLangAlt = false;
};

// The tag of a single-text field; none for the other fields.
std::optional<TextWriter> textWriter(MetaField field);
// The tag written for any field (label, rating … GPS trust).
QString tagOf(MetaField field);

// The items a list tag receives: empty ones are left out, as an empty item
// would clear the whole list.
QStringList writtenItems(const QStringList& items);
// One argument text of a non-list value.
QString argument(const QString& tag, const Value& value);
// The primary argument(s) and the EXIF or XMP twins.
QStringList primaryArguments(const QString& tag, const Value& value);
// Primary, twins, then the IIM twins when the file takes IIM.
QStringList arguments(const QString& tag, const Value& value, std::optional<IIMTwin::Encoding> iim);

// ExifTool's date form with a numeric offset, in the process's time zone.
QString exifToolDate(const QDateTime& moment);

} // namespace MetaFieldWriter
} // namespace vt
