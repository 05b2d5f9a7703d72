#pragma once

#include "library/GPSTrustChoice.h"
#include "library/LabelColor.h"
#include "library/MetaField.h"
#include "library/ShownPlace.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace vt {

class ImageAsset;
class ImageLibrary;

// The annotation commands of a catalog: each changes the catalog only, marks
// what the files can hold as pending, and records one undo step; a call that
// changes nothing records none. Each walks the items once and assigns every
// changed map once. Main thread.
namespace LibraryAnnotations {

// One change to a list field.
struct ListItemChange {
    enum class Kind { add, remove, replace };
    Kind kind = Kind::add;
    QString text; // add: the typed entries; remove and replace: the existing entry
    QString replacement; // replace: the typed text that takes its place
    static ListItemChange add(const QString& typed) { return { Kind::add, typed, {} }; }
    static ListItemChange remove(const QString& entry) { return { Kind::remove, entry, {} }; }
    static ListItemChange replace(const QString& entry, const QString& typed)
    {
        return { Kind::replace, entry, typed };
    }
};

// The only file types into which an orientation edit is written.
const QSet<QString>& orientationWritableExtensions();
// Whether the item's file can take embedded annotations: an embeddable type
// whose picture can be shown.
bool canHoldAnnotations(const ImageLibrary& library, const ImageAsset& asset);
// The items without those whose location now holds a different file; says so
// with a beep and a status message when it leaves any out.
QSet<QUuid> editableIDs(ImageLibrary& library, const QSet<QUuid>& ids);

void setRating(ImageLibrary& library, std::optional<int> rating, const QSet<QUuid>& ids);
void rotate(ImageLibrary& library, const QSet<QUuid>& ids, bool clockwise);
void setGPSTrust(ImageLibrary& library, const QSet<QUuid>& ids, GPSTrustChoice choice);
// The choice shared by the items; none when they differ or none matches.
std::optional<GPSTrustChoice> gpsTrustMenuState(const ImageLibrary& library, const QSet<QUuid>& ids);
void setLabel(ImageLibrary& library, std::optional<LabelColor> label, const QSet<QUuid>& ids);
void setCaption(ImageLibrary& library, std::optional<QString> caption, const QSet<QUuid>& ids);
void setText(ImageLibrary& library, MetaField field, std::optional<QString> text, const QSet<QUuid>& ids);
// True when any item's list changed.
bool applyListItem(
    ImageLibrary& library, MetaField field, const ListItemChange& change, const QSet<QUuid>& ids);
void setLocationShown(ImageLibrary& library, std::optional<QList<ShownPlace>> places, const QSet<QUuid>& ids);

} // namespace LibraryAnnotations
} // namespace vt
