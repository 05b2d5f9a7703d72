#pragma once

#include "embed/ShownPlace.h"
#include "library/Coding.h"
#include "platform/PlistValue.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>

namespace vt {

namespace ExtendedFieldTypes {
using Text = std::optional<QString>;
using Integer = std::optional<qint64>;
using Real = std::optional<double>;
using Flag = std::optional<bool>;
using Date = std::optional<PlistDate>;
using TextMap = std::optional<QMap<QString, QString>>;
using Texts = std::optional<QStringList>;
using Places = std::optional<QList<ShownPlace>>;
// The six lists that are always present, possibly empty.
using List = QStringList;
} // namespace ExtendedFieldTypes

// Every field of ExtendedMetadata, in declaration order, which is also the order
// of coding, equality and hashing. The stored key is the field's name. Members,
// coding, equality and hashing are all generated from this one list.
// clang-format off
#define VT_EXTENDED_METADATA_FIELDS(X) \
    /* camera and exposure */ \
    X(Text, make) X(Text, model) X(Text, lens) X(Integer, iso) X(Real, aperture) X(Real, shutter) \
    X(Real, focalLength) X(Integer, focalLength35mm) \
    /* capture time */ \
    X(Date, captureDate) X(Text, captureClock) X(Text, captureOffset) X(Text, captureSource) \
    X(TextMap, rawDates) X(Integer, captureDatesVersion) \
    /* sidecar */ \
    X(Text, sidecarName) X(Integer, sidecarLabel) X(Text, sidecarUnreadable) X(Text, sidecarDamaged) \
    /* audio and video */ \
    X(Flag, videoPlayable) X(Text, audioArtist) X(Text, audioAlbum) X(Integer, audioTrack) \
    X(Integer, audioTrackCount) X(Text, audioGenre) X(Flag, audioPlayable) X(Integer, audioInfoRead) \
    X(Integer, videoMakeRead) X(Text, videoFirmware) X(Text, captureSubseconds) \
    X(Integer, orientation) X(Integer, videoTrackOrientation) \
    X(Integer, exposureProgram) X(Integer, meteringMode) X(Integer, flash) X(Integer, whiteBalance) \
    X(Text, lensSerial) X(Text, bodySerial) X(Text, software) X(Text, exifVersion) \
    X(Real, exposureBias) X(Integer, sensingMethod) \
    /* GPS */ \
    X(Real, latitude) X(Real, longitude) X(Real, altitude) X(Real, gpsDirection) X(Real, speed) \
    X(Text, speedRef) X(Text, gpsDirectionRef) X(Flag, gpsAltitudeRefPresent) X(Date, gpsTimestamp) \
    X(Flag, gpsTimeIncluded) \
    /* picture, video and audio facts */ \
    X(Text, colorProfile) X(Text, colorModel) X(Integer, bitDepth) X(Flag, hasAlpha) X(Integer, dpi) \
    X(Real, duration) X(Flag, hasAudio) X(Text, videoCodec) X(Real, frameRate) X(Text, audioCodec) \
    X(Integer, animationFrames) X(Integer, loopCount) X(Text, imageComment) \
    X(Flag, captureClockIsUTC) X(Text, captureMakerOffset) \
    /* time zone at the position */ \
    X(Text, locationZone) X(Text, locationZoneMap) \
    /* IPTC and XMP fields */ \
    X(Text, title) X(Text, caption) X(List, keywords) X(List, creator) X(Text, creatorTitle) \
    X(Text, credit) X(Text, source) X(Text, contact) X(Text, address) X(Text, city) \
    X(Text, stateProvince) X(Text, postalCode) X(Text, country) X(Text, email) X(Text, phone) \
    X(Text, website) X(Text, copyrightNotice) X(Text, rightsUsageTerms) X(Text, headline) \
    X(List, people) X(Integer, rating) X(Text, subLocation) X(Text, category) \
    X(List, supplementalCategories) X(List, scenes) X(List, subjectCodes) X(Text, event) \
    X(Text, intellectualGenre) X(Text, isoCountryCode) X(Text, jobIdentifier) X(Text, url) \
    X(Text, instructions) X(Text, status) X(Text, descriptionWriter) X(Text, contactCity) \
    X(Text, contactStateProvince) X(Text, contactCountry) X(Date, metadataDate) \
    /* Location Created and Location Shown */ \
    X(Texts, locationCreatedEntries) X(Places, locationShown) X(Flag, locationShownUnsafe) \
    /* GPS verdict and trust */ \
    X(Flag, gpsFixInvalid) X(Text, gpsFixFlagSource) X(Integer, gpsVerdictRule) \
    X(Text, gpsTrustChoice) X(Text, gpsTrustInFile) X(Flag, gpsChangedLater) X(Flag, gpsManual)
// clang-format on

// The fields by number, in declaration order.
enum class ExtendedField : quint8 {
#define VT_FIELD_ENUM(type, name) name,
    VT_EXTENDED_METADATA_FIELDS(VT_FIELD_ENUM)
#undef VT_FIELD_ENUM
};

// The stored type and key of each field.
template <ExtendedField F> struct ExtendedFieldInfo;
#define VT_FIELD_INFO(type_, name)                                                                           \
    template <> struct ExtendedFieldInfo<ExtendedField::name> {                                              \
        using Type = ExtendedFieldTypes::type_;                                                              \
        static constexpr const char* key = #name;                                                            \
    };
VT_EXTENDED_METADATA_FIELDS(VT_FIELD_INFO)
#undef VT_FIELD_INFO

// Everything read from a media file beyond its plain file facts. A plain value;
// nothing here checks ranges: values stay as read.
struct ExtendedMetadata {
#define VT_DECLARE_FIELD(type, name) ExtendedFieldTypes::type name {};
    VT_EXTENDED_METADATA_FIELDS(VT_DECLARE_FIELD)
#undef VT_DECLARE_FIELD

    static constexpr int fieldCount = 0
#define VT_COUNT_FIELD(type, name) +1
        VT_EXTENDED_METADATA_FIELDS(VT_COUNT_FIELD)
#undef VT_COUNT_FIELD
        ;

    // One field by number, for code that handles every field alike (coding).
    template <ExtendedField F> typename ExtendedFieldInfo<F>::Type get() const;
    template <ExtendedField F> void set(typename ExtendedFieldInfo<F>::Type value);

    // The field stored under a key; none for a key this version does not know.
    static std::optional<ExtendedField> fieldNamed(QStringView key);
    static const char* keyOf(ExtendedField field);

    // Calls f(std::integral_constant<ExtendedField, F>) for the one field given.
    template <class Visit> static void withField(ExtendedField field, Visit&& f)
    {
        switch (field) {
#define VT_FIELD_CASE(type, name)                                                                            \
    case ExtendedField::name:                                                                                \
        f(std::integral_constant<ExtendedField, ExtendedField::name> {});                                    \
        return;
            VT_EXTENDED_METADATA_FIELDS(VT_FIELD_CASE)
#undef VT_FIELD_CASE
        }
    }

    // Calls f(std::integral_constant<ExtendedField, F>) for every field, in declaration order.
    template <class Visit> static void forEachField(Visit&& f)
    {
#define VT_FIELD_EACH(type, name) f(std::integral_constant<ExtendedField, ExtendedField::name> {});
        VT_EXTENDED_METADATA_FIELDS(VT_FIELD_EACH)
#undef VT_FIELD_EACH
    }

    // Field by field in declaration order; texts under canonical equivalence;
    // reals and dates exactly, a NaN equal to a NaN.
    bool operator==(const ExtendedMetadata& other) const;

    // Optional fields are left out when absent; the six lists are always written.
    PlistValue toPlist() const;
    static Decoded<ExtendedMetadata> fromPlist(const PlistValue& stored);
};

#define VT_FIELD_ACCESS(type_, name)                                                                         \
    template <> inline ExtendedFieldTypes::type_ ExtendedMetadata::get<ExtendedField::name>() const          \
    {                                                                                                        \
        return name;                                                                                         \
    }                                                                                                        \
    template <> inline void ExtendedMetadata::set<ExtendedField::name>(ExtendedFieldTypes::type_ value)      \
    {                                                                                                        \
        name = std::move(value);                                                                             \
    }
VT_EXTENDED_METADATA_FIELDS(VT_FIELD_ACCESS)
#undef VT_FIELD_ACCESS

std::size_t qHash(const ExtendedMetadata& record, std::size_t seed = 0);

} // namespace vt
