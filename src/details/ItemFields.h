#pragma once

#include "capture/CaptureDates.h"
#include "details/DocumentInfo.h"
#include "library/ExtendedMetadata.h"
#include "library/LabelColor.h"
#include "platform/XmpTree.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace vt {

// The small readers the item readers share: typed values out of a picture's
// property dictionary, single values found in its XMP tree, its colour label,
// codec names, and the copying of capture dates and document facts into a
// record. None of them fails: an unusable value gives an empty result.
namespace ItemFields {

using Dictionary = std::optional<QVariantMap>;

// A text that is not empty (not trimmed).
std::optional<QString> str(const Dictionary& dictionary, const QString& key);
// The integer value of a number (toward zero); a text gives nothing.
std::optional<qint64> integer(const Dictionary& dictionary, const QString& key);
std::optional<double> dbl(const Dictionary& dictionary, const QString& key);
// The first non-empty text of a list, or a non-empty text.
std::optional<QString> firstString(const Dictionary& dictionary, const QString& key);
// The non-empty texts of a list, or a non-empty text as a list of one.
QStringList allStrings(const Dictionary& dictionary, const QString& key);
// A sub-dictionary of a property dictionary.
Dictionary dictionary(const QVariantMap& properties, const QString& key);

// "2.3.2" from the numbers 2, 3, 2 or the digits "0232"; other texts as they are.
std::optional<QString> exifVersionString(const QVariant& value);

// Overwrites every capture field of the record; the version becomes 1.
void applyCaptureDates(const CaptureDates& dates, ExtendedMetadata& record);
// Sets what the document states and leaves the rest.
void applyDocumentInfo(const DocumentInfo::Found& found, ExtendedMetadata& record);

// One step of an XMP property path: the usual prefix, the name and, for an
// array item, its index from 1.
struct PathStep {
    QString prefix;
    QString name;
    int index = 0;
};
// Every property and every array item of the tree, nested ones included, with
// their paths as steps; the walk stops when `visit` returns false.
void enumerate(
    const XmpTree& tree, const std::function<bool(const QList<PathStep>&, const XmpValue&)>& visit);
// Steps written "prefix:Name.prefix:Field[1]" for path tests.
QString pathText(const QList<PathStep>& steps);
// Whether the path ends with a suffix written "Outer.prefix:Inner": a step
// without prefix matches any prefix.
bool pathEndsWith(const QList<PathStep>& steps, const QString& suffix);

// The trimmed text of the first property with this name and namespace URI.
std::optional<QString> ownXMPValue(const XmpTree& tree, const QString& name, const QString& namespaceURI);
// The text found for the first suffix, in the asked order, that has one.
std::optional<QString> enumFind(const XmpTree& tree, const QStringList& suffixes);
// Names from Person In Image, else from region and people lists; repeats dropped.
QStringList readPeople(const XmpTree& tree);

using LocationEntry = QMap<QString, QString>;
// None without a Location Created array; an entry per element, possibly empty.
std::optional<QList<LocationEntry>> locationCreatedEntries(const XmpTree& tree);
QString locationCreatedLabel(const LocationEntry& entry);

// The texts of a value: a trimmed non-empty text, or those of an array's items.
QStringList tagStrings(const std::optional<XmpValue>& value);
// A trimmed, non-empty text at a top-level path.
std::optional<QString> value(const QString& path, const XmpTree& tree);
// An "xmp:Label" that exists and is blank: the file says it has no label.
bool hasBlankLabel(const XmpTree& tree);
// The colour label written by other applications: the label name, else the urgency.
std::optional<LabelColor> readLabel(const XmpTree* tree);

// An XMP date text in one of the accepted shapes; without an offset it is read
// in the computer's time zone.
std::optional<QDateTime> xmpDate(const QString& text);

// Names of the usual codecs by their four-character codes; other codes as their
// ASCII text.
std::optional<QString> videoCodecName(quint32 fourCC);
std::optional<QString> audioCodecName(quint32 fourCC);

} // namespace ItemFields
} // namespace vt
