/*
 * Works out the value shown for an item by looking in the edit maps first and falling back to the
 * item's extended metadata. An entry in a map counts as an edit even when it holds an empty text
 * or list, so it hides the file's value. The last method goes the other way and compares label and
 * edits with the file's values, to find items whose file does not hold them yet.
 */
#include "library/EditedValues.h"

#include "library/ImageAsset.h"
#include "library/LabelColor.h"
#include "library/Orientation.h"
#include "library/PresentedCaption.h"
#include "library/StarRating.h"
#include "platform/TextCompare.h"

namespace vt {

namespace {

// A missing file value equals no edit, not even an empty one.
bool sameText(const std::optional<QString>& a, const QString& b)
{
    return a && TextCompare::canonicalEqual(*a, b);
}

// Returns null when there is no edit, which keeps that case apart from an edit to an empty value.
// The pointer leads into the map and holds only until the map changes.
template <class Value>
const Value* editOf(const QHash<MetaField, QHash<QUuid, Value>>& maps, MetaField field, const QUuid& id)
{
    const auto fieldIt = maps.constFind(field);
    if (fieldIt == maps.constEnd())
        return nullptr;
    const auto it = fieldIt->constFind(id);
    return it == fieldIt->constEnd() ? nullptr : &*it;
}

} // namespace

std::optional<QString> EditedValues::caption(const ImageAsset& asset) const
{
    const auto it = m.captions.constFind(asset.id());
    if (it != m.captions.constEnd())
        return *it;
    const ExtendedMetadata* ext = asset.extendedMetadata();
    if (!ext)
        return std::nullopt;
    // Only the file's caption goes through presentedCaption, together with the make; an edit above
    // is returned as it was entered.
    return presentedCaption(ext->caption(), ext->make());
}

std::optional<QString> EditedValues::text(MetaField field, const ImageAsset& asset) const
{
    if (const QString* edit = editOf(m.texts, field, asset.id()))
        return *edit;
    // The path is a pointer to the metadata's getter for this field and is null for a field that
    // has none, so it must be tested before the call.
    const MetaFields::TextPath path = MetaFields::textKeyPath(field);
    const ExtendedMetadata* ext = asset.extendedMetadata();
    if (!path || !ext)
        return std::nullopt;
    return (ext->*path)();
}

QStringList EditedValues::list(MetaField field, const ImageAsset& asset) const
{
    if (const QStringList* edit = editOf(m.lists, field, asset.id()))
        return *edit;
    const MetaFields::ListPath path = MetaFields::listKeyPath(field);
    const ExtendedMetadata* ext = asset.extendedMetadata();
    if (!path || !ext)
        return {};
    return (ext->*path)();
}

QList<ShownPlace> EditedValues::shown(const ImageAsset& asset) const
{
    const auto it = m.places.constFind(asset.id());
    if (it != m.places.constEnd())
        return *it;
    const ExtendedMetadata* ext = asset.extendedMetadata();
    if (!ext || !ext->locationShown())
        return {};
    return *ext->locationShown();
}

std::optional<qint64> EditedValues::rating(const ImageAsset& asset) const
{
    // The record keeps whatever a file said; what is shown stays a rating.
    const auto it = m.ratings.constFind(asset.id());
    if (it != m.ratings.constEnd())
        return StarRating::legal(*it);
    const ExtendedMetadata* ext = asset.extendedMetadata();
    if (!ext || !ext->rating())
        return std::nullopt;
    // The file's number is made legal just like an edit's, so callers never see the raw one.
    return StarRating::legal(*ext->rating());
}

int EditedValues::orientation(const ImageAsset& asset) const
{
    const auto it = m.orientations.constFind(asset.id());
    if (it != m.orientations.constEnd())
        return *it;
    const ExtendedMetadata* ext = asset.extendedMetadata();
    // 1 is the EXIF value for a picture that needs no turn.
    return ext && ext->orientation() ? int(*ext->orientation()) : 1;
}

std::optional<int> EditedValues::shownOrientation(const ImageAsset& asset) const
{
    const auto it = m.orientations.constFind(asset.id());
    return shownOrientation(asset, it != m.orientations.constEnd() ? std::optional<int>(*it) : std::nullopt);
}

std::optional<int> EditedValues::shownOrientation(const ImageAsset& asset, std::optional<int> edit)
{
    const ExtendedMetadata* ext = asset.extendedMetadata();
    if (asset.mediaKind() == MediaKind::video) {
        // For a video the edit is added to the track's own turn, and a missing part counts as 1. A
        // track turn of 6 without an edit gives combined(6, 1), so a video always has a result.
        const int base = ext && ext->videoTrackOrientation() ? int(*ext->videoTrackOrientation()) : 1;
        return Orientation::combined(base, edit.value_or(1));
    }
    // For a still the edit replaces the stored orientation: 6 over a stored 3 gives 6.
    if (edit)
        return edit;
    if (ext && ext->orientation())
        return int(*ext->orientation());
    return std::nullopt;
}

// Goes through label and edit maps one by one and returns true at the first difference, so a
// section that finds its edit in the file must fall through to the next.
bool EditedValues::hasCatalogOnlyChanges(const ImageAsset& asset) const
{
    const ExtendedMetadata* ext = asset.extendedMetadata();
    const QUuid id = asset.id();
    if (const auto label = asset.label()) {
        if (!ext || !ext->sidecarLabel() || *ext->sidecarLabel() != LabelColors::rawValue(*label))
            return true;
    }
    if (const auto it = m.ratings.constFind(id); it != m.ratings.constEnd()) {
        // Compares with the raw number in the file, not the legal one shown: a file that says 9
        // differs from an edit of 5.
        if (!ext || !ext->rating() || *ext->rating() != *it)
            return true;
    }
    if (const auto it = m.captions.constFind(id); it != m.captions.constEnd()) {
        if (!ext || !sameText(ext->caption(), *it))
            return true;
    }
    for (auto field = m.texts.cbegin(); field != m.texts.cend(); ++field) {
        const auto it = field->constFind(id);
        if (it == field->constEnd())
            continue;
        const MetaFields::TextPath path = MetaFields::textKeyPath(field.key());
        // A field without a getter cannot be compared with the file, so its edit counts as a
        // change.
        if (!path || !ext || !sameText((ext->*path)(), *it))
            return true;
    }
    for (auto field = m.lists.cbegin(); field != m.lists.cend(); ++field) {
        const auto it = field->constFind(id);
        if (it == field->constEnd())
            continue;
        const MetaFields::ListPath path = MetaFields::listKeyPath(field.key());
        if (!path)
            return true;
        // Missing metadata reads as an empty list, so an edit to an empty list is no change here.
        // For places below, an empty edit does count when the file has none.
        const QStringList fileList = ext ? (ext->*path)() : QStringList();
        // Equal sizes keep at(i) in range below. Entries are compared by position, so the same
        // words in another order are a change.
        if (fileList.size() != it->size())
            return true;
        for (qsizetype i = 0; i < fileList.size(); ++i) {
            if (!TextCompare::canonicalEqual(fileList[i], it->at(i)))
                return true;
        }
    }
    if (const auto it = m.places.constFind(id); it != m.places.constEnd()) {
        if (!ext || !ext->locationShown())
            return true;
        const QList<ShownPlace> filePlaces = *ext->locationShown();
        if (filePlaces.size() != it->size())
            return true;
        for (qsizetype i = 0; i < filePlaces.size(); ++i) {
            ShownPlace a = filePlaces[i];
            ShownPlace b = it->at(i);
            // The origin is cleared on both copies, so places that differ only in it count as
            // equal.
            a.origin.reset();
            b.origin.reset();
            if (!(a == b))
                return true;
        }
    }
    // An orientation edit counts by being there; it is not compared with the file's value.
    return m.orientations.contains(id);
}

} // namespace vt
