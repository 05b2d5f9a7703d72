/*
 * Decides what one field of one asset adds to the next write of its file: a tag with a value,
 * nothing, or a note that the field cannot be written. Most answers come from the library's maps
 * of edits, where a missing entry means the field was not edited and an entry that is present is
 * written even when empty. The label, the GPS trust choice and the baseline of the places are
 * taken from the asset instead.
 */
#include "embed/PendingContribution.h"

#include "library/GPSTrustChoice.h"
#include "library/ImageLibrary.h"

namespace vt::PendingContribution {

using MetaFieldWriter::Contribution;
using MetaFieldWriter::tagOf;
using MetaFieldWriter::TextWriter;
using MetaFieldWriter::textWriter;
using MetaFieldWriter::Value;

Contribution of(MetaField field, const ImageAsset& asset, const ImageLibrary& library)
{
    const QUuid id = asset.id();
    const QString tag = tagOf(field);
    switch (field) {
    case MetaField::label:
        // There is no lookup of an edit here, so a label is always contributed. Without one the
        // value has no text, and MetaFieldWriter::argument then writes an empty Label.
        return Contribution::write(tag,
            Value::string(
                asset.label() ? std::optional<QString>(LabelColors::xmpName(*asset.label())) : std::nullopt));
    case MetaField::rating: {
        const auto found = library.editedRatings->constFind(id);
        if (found == library.editedRatings->constEnd())
            return Contribution::nothing();
        return Contribution::write(tag, Value::numeric(*found));
    }
    case MetaField::caption: {
        const auto found = library.editedCaptions->constFind(id);
        if (found == library.editedCaptions->constEnd())
            return Contribution::nothing();
        // An emptied caption is still a write; it clears the default-language description and its
        // EXIF twin.
        return Contribution::write(tag, Value::langAlt(*found));
    }
    case MetaField::orientation: {
        const auto found = library.editedOrientations->constFind(id);
        // A file type without an orientation keeps the turn in the catalog.
        if (found == library.editedOrientations->constEnd()
            || !ImageLibrary::orientationWritableExtensions().contains(asset.fileExtension()))
            return Contribution::nothing();
        return Contribution::write(tag, Value::orientation(*found));
    }
    case MetaField::locationShown: {
        const auto found = library.editedLocationShown->constFind(id);
        if (found == library.editedLocationShown->constEnd())
            return Contribution::nothing();
        // The baseline is what the catalog holds from the file, not the edit. If it is empty,
        // LocationShownIO::isSafe accepts only a file without any such structures.
        QList<ShownPlace> baseline;
        if (const ExtendedMetadata* extended = asset.extendedMetadata())
            baseline = extended->locationShown().value_or(QList<ShownPlace>());
        return Contribution::write(tag, Value::places(*found, baseline));
    }
    case MetaField::gpsTrust: {
        const ExtendedMetadata* extended = asset.extendedMetadata();
        // No stored choice leaves the file's tag alone, unlike a stored choice of follow, which
        // removes it.
        if (!extended || !extended->gpsTrustChoice())
            return Contribution::nothing();
        // Only the exact raw values write a value; any other text, "Trust" among
        // them, removes the tag, so a stray value never lands in the file.
        switch (GPSTrustChoices::fromRawValue(*extended->gpsTrustChoice()).value_or(GPSTrustChoice::follow)) {
        case GPSTrustChoice::trust:
            return Contribution::write(tag, Value::string(QStringLiteral("Trust")));
        case GPSTrustChoice::dontTrust:
            return Contribution::write(tag, Value::string(QStringLiteral("DontTrust")));
        case GPSTrustChoice::follow:
            break;
        }
        return Contribution::write(tag, Value::string(std::nullopt));
    }
    default:
        break;
    }
    // List edits are kept by field first and by asset second, so both lookups must succeed before
    // the items are read. An empty list found there is written and deletes the tag.
    if (MetaFields::listKeyPath(field)) {
        const auto map = library.editedListFields->constFind(field);
        if (map == library.editedListFields->constEnd())
            return Contribution::nothing();
        const auto found = map->constFind(id);
        if (found == map->constEnd())
            return Contribution::nothing();
        return Contribution::write(tag, Value::list(*found));
    }
    // Tested before the edits are looked up, so a field without a tag reports notWritable whether
    // or not it was edited.
    const std::optional<TextWriter> writer = textWriter(field);
    if (!writer)
        return Contribution::notWritable();
    const auto map = library.editedTextFields->constFind(field);
    if (map == library.editedTextFields->constEnd())
        return Contribution::nothing();
    const auto found = map->constFind(id);
    if (found == map->constEnd())
        return Contribution::nothing();
    return Contribution::write(
        writer->tag, writer->isLangAlt ? Value::langAlt(*found) : Value::string(*found));
}

} // namespace vt::PendingContribution
