// The values the editor rows start from: what the selected items share.
#include "edits/EditSnapshot.h"
#include "infopane/InfoField.h"
#include "library/ImageAsset.h"
#include "library/ImageLibrary.h"

namespace vt::InfoPaneModel {
namespace {

// Compares place by place, so order matters: the same two places in swapped order count as
// different. The sizes are checked first, which keeps the index valid for both lists.
bool samePlaces(const QList<ShownPlace>& a, const QList<ShownPlace>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const ShownPlace& x = a[i];
        const ShownPlace& y = b[i];
        if (x.city != y.city || x.provinceState != y.provinceState || x.countryName != y.countryName
            || x.countryCode != y.countryCode || x.sublocation != y.sublocation || x.origin != y.origin)
            return false;
    }
    return true;
}

} // namespace

// The first item sets the value and the others are compared with it, stopping at the first
// difference. An empty selection returns a blank value that is not mixed.
CommonValue commonValue(const InfoField& field, const SelectedItems& selected, const EditSnapshot& edits)
{
    CommonValue common;
    if (selected.isEmpty())
        return common;
    switch (field.style) {
    case FieldStyle::captionEdit: {
        // An absent caption and an empty one are the same here, so a selection holding both is not
        // mixed.
        common.text = edits.caption(selected[0]).value_or(QString());
        for (qsizetype i = 1; i < selected.size() && !common.mixed; ++i)
            common.mixed = edits.caption(selected[i]).value_or(QString()) != common.text;
        break;
    }
    case FieldStyle::textEdit: {
        // Without a field to read there is nothing to compare, and the result stays blank and
        // unmixed.
        if (!field.editField)
            break;
        common.text = edits.text(*field.editField, selected[0]).value_or(QString());
        for (qsizetype i = 1; i < selected.size() && !common.mixed; ++i)
            common.mixed = edits.text(*field.editField, selected[i]).value_or(QString()) != common.text;
        break;
    }
    case FieldStyle::listEdit: {
        if (!field.editField)
            break;
        common.list = edits.list(*field.editField, selected[0]);
        for (qsizetype i = 1; i < selected.size() && !common.mixed; ++i)
            common.mixed = edits.list(*field.editField, selected[i]) != common.list;
        break;
    }
    case FieldStyle::placesEdit: {
        common.places = edits.shown(selected[0]);
        for (qsizetype i = 1; i < selected.size() && !common.mixed; ++i)
            common.mixed = !samePlaces(edits.shown(selected[i]), common.places);
        break;
    }
    default:
        break;
    }
    // The first item's value must not pass for a shared one, so it is wiped and only the mixed
    // flag remains.
    if (common.mixed) {
        common.text.clear();
        common.list.clear();
        common.places.clear();
    }
    return common;
}

// None has three causes the caller cannot tell apart: an empty selection, differing ratings, or no
// item having a rating. Ratings 3, 3, 4 stop at the third item and give none; an unrated item
// beside one rated 3 also counts as different.
std::optional<qint64> commonRating(const SelectedItems& selected, const ImageLibrary& library)
{
    if (selected.isEmpty())
        return std::nullopt;
    const std::optional<qint64> first = library.effectiveRating(selected[0]);
    for (qsizetype i = 1; i < selected.size(); ++i) {
        if (library.effectiveRating(selected[i]) != first)
            return std::nullopt;
    }
    return first;
}

// Needs a single selected item whose Location Shown is still waiting to be embedded. Given that,
// either sign is enough: the item's own metadata marks the field as unsafe, or the library has its
// id among the refused ones. Missing metadata leaves just the second.
bool showRefusalNote(const SelectedItems& selected, const ImageLibrary& library)
{
    if (selected.size() != 1)
        return false;
    const ImageAsset& item = selected[0];
    const auto pending = library.pendingEmbedFields->value(item.id());
    if (!pending.contains(MetaField::locationShown))
        return false;
    const ExtendedMetadata* ext = item.extendedMetadata();
    return (ext && ext->locationShownUnsafe().value_or(false))
        || library.locationShownRefusedIDs->contains(item.id());
}

} // namespace vt::InfoPaneModel
