#pragma once

#include "filestate/RefusalText.h"
#include "library/ImageAsset.h"
#include "library/TileDetailValues.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace vt {

class ImageLibrary;
struct ExtendedMetadata;

// Read-only answers for menus, the status bar and tiles about the selection and
// single items, worked out on demand from the library's published state; the
// one exception says its answer in the status line. Main thread.
namespace SelectionFacts {

// Past this many selected items the status bar shows no file-state words.
constexpr int kMaxSelectionForStateWords = 10000;

// Selected items with fields still to be written into their files.
QSet<QUuid> selectedPendingIDs(const ImageLibrary& library);
// The given items whose changes cannot be written into their files.
QSet<QUuid> catalogOnlyChangeIDs(const ImageLibrary& library, const QSet<QUuid>& ids);
// True also when no item of the library is among them.
bool allVideos(const ImageLibrary& library, const QSet<QUuid>& ids);
// Selected items another application changed, in library order.
QList<QUuid> changedByAppSelection(const ImageLibrary& library);
RefusalText::CatalogOnlyNoun catalogOnlyNoun(const ImageLibrary& library, const QSet<QUuid>& ids);
// Selected items that are missing or on a drive that is not connected.
QList<ImageAsset> locateTargets(const ImageLibrary& library);
// Missing first, then replaced, then the item's note; none when usable.
std::optional<QString> fileUnavailableReason(const ImageLibrary& library, const QUuid& id);
// Says in the status line why the item's file cannot be used (not for missing
// or replaced files, which have alerts of their own); true when something was said.
bool explainUnusableQuietly(ImageLibrary& library, const QUuid& id);
QString fileStateWords(const ImageLibrary& library, const QUuid& id);
// The list's file-status column: the item's sort rank and short words.
int fileStatusRank(const ImageLibrary& library, const QUuid& id);
QString fileStatusShort(const ImageLibrary& library, const QUuid& id);
// The file state shared by every selected item; none when any differs or is
// available, or the selection is empty or too large.
std::optional<QString> selectionStateWords(const ImageLibrary& library);
TileDetailValues tileDetailValues(const ImageLibrary& library, const ImageAsset& asset);
// The capture device's display name: the GPS device of its make and model,
// else the camera its movie firmware names.
std::optional<QString> sourceDevice(const ExtendedMetadata* metadata);

} // namespace SelectionFacts
} // namespace vt
