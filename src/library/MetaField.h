#pragma once

#include "library/ExtendedMetadata.h"
#include "platform/Coding.h"

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace vt {

// The annotations a user can edit on an item. The order is that of allCases; the
// stored text of each case is its name.
enum class MetaField {
    // handled by code of their own
    label,
    rating,
    caption,
    orientation,
    // single texts of the extended metadata
    title,
    headline,
    creatorTitle,
    credit,
    source,
    subLocation,
    isoCountryCode,
    intellectualGenre,
    jobIdentifier,
    instructions,
    descriptionWriter,
    url,
    copyrightNotice,
    rightsUsageTerms,
    city,
    stateProvince,
    country,
    category,
    status,
    event,
    address,
    postalCode,
    email,
    phone,
    website,
    contactCity,
    contactStateProvince,
    contactCountry,
    // lists of the extended metadata (in another order than there)
    keywords,
    people,
    creator,
    scenes,
    supplementalCategories,
    subjectCodes,
    // handled by code of their own
    locationShown,
    gpsTrust,
};

inline size_t qHash(MetaField field, size_t seed = 0)
{
    return ::qHash(int(field), seed);
}

namespace MetaFields {

inline constexpr int count = 40;

const std::array<MetaField, count>& allCases();

QString rawValue(MetaField field);
// The case whose stored text is exactly this (case-sensitive, untrimmed).
std::optional<MetaField> fromRawValue(const QString& raw);

using TextPath = std::optional<QString> (ExtendedMetadata::*)() const;
using ListPath = QStringList (ExtendedMetadata::*)() const;

// The getter of the same-named optional text of the extended metadata, for the 28 text
// fields; null for every other case (the caption has its own edit map).
TextPath textKeyPath(MetaField field);
// The getter of the same-named list of the extended metadata, for the six list fields; null
// otherwise.
ListPath listKeyPath(MetaField field);

// Typed text after the field's own input filter: the ISO country code keeps at
// most three letters A to Z (upper-cased), the category three characters.
QString filteredEditInput(MetaField field, const QString& typed);

} // namespace MetaFields

// Stored as its raw text alone; any other text fails to decode.
PlistValue encodePlist(MetaField field);
Decoded<MetaField> decodePlist(const PlistValue& stored, Coding::As<MetaField>);

} // namespace vt
