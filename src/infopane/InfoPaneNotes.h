#pragma once

#include "infopane/InfoField.h"
#include "library/LabelColor.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace vt {

class ImageAsset;
class ImageLibrary;

namespace InfoPaneTitle {
// None for no item, the file name of one, else "1,234 items".
std::optional<QString> text(const QList<ImageAsset>& items);
} // namespace InfoPaneTitle

// What the pane shows besides its rows: which items, their title, the banners
// about their files and the two notes. Read on the main thread while drawing.
namespace InfoPaneShown {

// The slideshow's item while it is in the catalog, else the selected items in catalog order.
QList<ImageAsset> items(const ImageLibrary& library, const std::optional<QUuid>& slideshowCurrentID);
// The count, "-" and the hash of the set of the items' ids.
QString selectionKey(const QList<ImageAsset>& items);
// The items' ids: the library's selection itself (shared, not copied) when the
// items are all of it.
QSet<QUuid> ids(const ImageLibrary& library, const QList<ImageAsset>& items);
// The label every item shares; none when they differ, have none, or there is no item.
std::optional<LabelColor> sharedLabel(const QList<ImageAsset>& items);
// The files that can be opened in another application, in the items' order.
QStringList openablePaths(const ImageLibrary& library, const QList<ImageAsset>& items);
// Every item holds a different file than the one catalogued (rows cannot be edited).
bool allReplaced(const ImageLibrary& library, const QList<ImageAsset>& items);
// The item's add was stopped before its details were read.
bool detailsNotRead(const ImageLibrary& library, const ImageAsset& item);
// "Photo EXIF" shows the not-read line instead of its bands.
bool exifNotRead(const ImageLibrary& library, const QList<ImageAsset>& items);

// The one banner of a single item.
struct Banner {
    enum class Kind { replaced, changedByApp, missing, offline, cloudOnly, inTrash, detailsNotRead };
    Kind kind = Kind::missing;
    QString symbol; // the system symbol's name; the view draws a matching icon
    QString title;
    bool red = false;
    bool secondary = false; // title in the secondary colour
    std::optional<QString> body;
    bool legend = true;
};
std::optional<Banner> banner(const ImageLibrary& library, const ImageAsset& item);

// One group of the banner of several items.
struct StateGroup {
    enum class Action { none, removeFromCatalog, readChanges, locateMissing };
    QString words;
    QString symbol;
    bool red = false;
    std::optional<QString> hint;
    std::optional<QString> button;
    Action action = Action::none;
    QList<QUuid> ids; // the group's items, in shown order
};
QList<StateGroup> stateGroups(const ImageLibrary& library, const QList<ImageAsset>& items);

// Where the shown items' changes go, at the top of "Annotations".
std::optional<QString> catalogOnlyNote(const ImageLibrary& library, const QList<ImageAsset>& items);
// For one shown item: why it cannot be shown or played (first section), or
// where its tags came from (annotations).
std::optional<QString> formatNote(
    const ImageLibrary& library, const QList<ImageAsset>& items, bool annotations);

} // namespace InfoPaneShown
} // namespace vt
