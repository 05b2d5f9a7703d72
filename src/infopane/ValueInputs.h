#pragma once

#include "library/ExtendedMetadata.h"

#include <QtGlobal>

#include <array>
#include <initializer_list>
#include <vector>

namespace vt {

class ImageAsset;

// What a row's value and its showing are read from: fields of the item's
// extended metadata and facts of the item itself. Two items that hold the same
// inputs show the same, so a walk over a selection formats only the items whose
// inputs differ from the first item's.
struct ValueInputs {
    // Facts of the item outside its extended metadata.
    enum Fact : quint32 {
        kind = 1 << 0, // the media kind
        extension = 1 << 1, // the file extension (or content-type code)
        type = 1 << 2, // the record's type description
        contentType = 1 << 3, // the record's content type
        pixelSize = 1 << 4, // the record's pixel width and height
        sizeBytes = 1 << 5, // the record's file size
        annotationsSize = 1 << 6, // the record's XMP packet size
        label = 1 << 7,
    };

    // The unsaved edits the value reads before the item's own values. While the
    // walk's edits hold any of that kind (for an editor row: of its field), the
    // items are not told apart by their inputs.
    enum class Edits : quint8 { none, caption, text, list, places, rating, turns };

    // A field read only while another holds a value.
    struct Guard {
        ExtendedField field;
        ExtendedField whilePresent;
        bool operator==(const Guard&) const = default;
    };

    std::array<quint64, 2> fields {};
    // Fields of which only whether they hold a value is read.
    std::array<quint64, 2> presence {};
    // Fields (of `fields`) read only while their guard holds a value in either item.
    std::vector<Guard> guards;
    quint32 facts = 0;
    Edits edits = Edits::none;

    static ValueInputs of(
        std::initializer_list<ExtendedField> fields, quint32 facts = 0, Edits edits = Edits::none);
    ValueInputs& add(ExtendedField field);
    ValueInputs& whetherPresent(std::initializer_list<ExtendedField> fields);
    ValueInputs& readWhilePresent(ExtendedField field, ExtendedField guard);
    // Both sets of inputs; a field stays guarded where every set that reads it guards it alike.
    ValueInputs& operator|=(const ValueInputs& other);
    bool has(ExtendedField field) const { return bit(fields, field); }
    // Whether the field is read of a record that holds these values.
    bool reads(ExtendedField field, const ExtendedMetadata& record) const;
    bool hasPresence(ExtendedField field) const { return bit(presence, field); }
    bool isEmpty() const { return !fields[0] && !fields[1] && !presence[0] && !presence[1] && !facts; }
    // Whether the two name an input in common.
    bool meets(const ValueInputs& other) const
    {
        return (fields[0] & other.fields[0]) || (fields[1] & other.fields[1])
            || (presence[0] & other.presence[0]) || (presence[1] & other.presence[1])
            || (facts & other.facts);
    }

    // The inputs among these in which two items differ. Values compare exactly
    // (texts by their characters, reals by value): equal inputs give equal texts.
    // An item without extended metadata differs in every field from one with it.
    ValueInputs differing(const ImageAsset& a, const ImageAsset& b) const;

private:
    static bool bit(const std::array<quint64, 2>& mask, ExtendedField field)
    {
        return (mask[int(field) >> 6] >> (int(field) & 63)) & 1;
    }
};

} // namespace vt
