#pragma once

#include "library/ShownPlace.h"
#include "platform/Coding.h"
#include "platform/PlistValue.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <new>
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
// of coding, equality and hashing. The stored key is the field's name. Getters,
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

// The setter of each field, in the same order as the list above.
// clang-format off
#define VT_EXTENDED_METADATA_SETTERS(X) \
    X(make, setMake) X(model, setModel) X(lens, setLens) X(iso, setIso) \
    X(aperture, setAperture) X(shutter, setShutter) X(focalLength, setFocalLength) X(focalLength35mm, setFocalLength35mm) \
    X(captureDate, setCaptureDate) X(captureClock, setCaptureClock) X(captureOffset, setCaptureOffset) X(captureSource, setCaptureSource) \
    X(rawDates, setRawDates) X(captureDatesVersion, setCaptureDatesVersion) X(sidecarName, setSidecarName) X(sidecarLabel, setSidecarLabel) \
    X(sidecarUnreadable, setSidecarUnreadable) X(sidecarDamaged, setSidecarDamaged) X(videoPlayable, setVideoPlayable) X(audioArtist, setAudioArtist) \
    X(audioAlbum, setAudioAlbum) X(audioTrack, setAudioTrack) X(audioTrackCount, setAudioTrackCount) X(audioGenre, setAudioGenre) \
    X(audioPlayable, setAudioPlayable) X(audioInfoRead, setAudioInfoRead) X(videoMakeRead, setVideoMakeRead) X(videoFirmware, setVideoFirmware) \
    X(captureSubseconds, setCaptureSubseconds) X(orientation, setOrientation) X(videoTrackOrientation, setVideoTrackOrientation) X(exposureProgram, setExposureProgram) \
    X(meteringMode, setMeteringMode) X(flash, setFlash) X(whiteBalance, setWhiteBalance) X(lensSerial, setLensSerial) \
    X(bodySerial, setBodySerial) X(software, setSoftware) X(exifVersion, setExifVersion) X(exposureBias, setExposureBias) \
    X(sensingMethod, setSensingMethod) X(latitude, setLatitude) X(longitude, setLongitude) X(altitude, setAltitude) \
    X(gpsDirection, setGpsDirection) X(speed, setSpeed) X(speedRef, setSpeedRef) X(gpsDirectionRef, setGpsDirectionRef) \
    X(gpsAltitudeRefPresent, setGpsAltitudeRefPresent) X(gpsTimestamp, setGpsTimestamp) X(gpsTimeIncluded, setGpsTimeIncluded) X(colorProfile, setColorProfile) \
    X(colorModel, setColorModel) X(bitDepth, setBitDepth) X(hasAlpha, setHasAlpha) X(dpi, setDpi) \
    X(duration, setDuration) X(hasAudio, setHasAudio) X(videoCodec, setVideoCodec) X(frameRate, setFrameRate) \
    X(audioCodec, setAudioCodec) X(animationFrames, setAnimationFrames) X(loopCount, setLoopCount) X(imageComment, setImageComment) \
    X(captureClockIsUTC, setCaptureClockIsUTC) X(captureMakerOffset, setCaptureMakerOffset) X(locationZone, setLocationZone) X(locationZoneMap, setLocationZoneMap) \
    X(title, setTitle) X(caption, setCaption) X(keywords, setKeywords) X(creator, setCreator) \
    X(creatorTitle, setCreatorTitle) X(credit, setCredit) X(source, setSource) X(contact, setContact) \
    X(address, setAddress) X(city, setCity) X(stateProvince, setStateProvince) X(postalCode, setPostalCode) \
    X(country, setCountry) X(email, setEmail) X(phone, setPhone) X(website, setWebsite) \
    X(copyrightNotice, setCopyrightNotice) X(rightsUsageTerms, setRightsUsageTerms) X(headline, setHeadline) X(people, setPeople) \
    X(rating, setRating) X(subLocation, setSubLocation) X(category, setCategory) X(supplementalCategories, setSupplementalCategories) \
    X(scenes, setScenes) X(subjectCodes, setSubjectCodes) X(event, setEvent) X(intellectualGenre, setIntellectualGenre) \
    X(isoCountryCode, setIsoCountryCode) X(jobIdentifier, setJobIdentifier) X(url, setUrl) X(instructions, setInstructions) \
    X(status, setStatus) X(descriptionWriter, setDescriptionWriter) X(contactCity, setContactCity) X(contactStateProvince, setContactStateProvince) \
    X(contactCountry, setContactCountry) X(metadataDate, setMetadataDate) X(locationCreatedEntries, setLocationCreatedEntries) X(locationShown, setLocationShown) \
    X(locationShownUnsafe, setLocationShownUnsafe) X(gpsFixInvalid, setGpsFixInvalid) X(gpsFixFlagSource, setGpsFixFlagSource) X(gpsVerdictRule, setGpsVerdictRule) \
    X(gpsTrustChoice, setGpsTrustChoice) X(gpsTrustInFile, setGpsTrustInFile) X(gpsChangedLater, setGpsChangedLater) X(gpsManual, setGpsManual)
// clang-format on

namespace ExtendedFieldTypes {
// How a field's value is held when present: the optional's value, or the list.
template <class T> struct Held {
    using Type = T;
    static constexpr bool optional = false;
};
template <class T> struct Held<std::optional<T>> {
    using Type = T;
    static constexpr bool optional = true;
};

// The fields whose held value takes three 8-byte slots (texts and lists) rather
// than one, as a 128-bit mask.
inline constexpr std::array<quint64, 2> wideFields = [] {
    std::array<quint64, 2> wide {};
    int i = 0;
#define VT_FIELD_WIDE(type, name)                                                                            \
    if (sizeof(Held<type>::Type) > 8)                                                                        \
        wide[i >> 6] |= quint64(1) << (i & 63);                                                              \
    ++i;
    VT_EXTENDED_METADATA_FIELDS(VT_FIELD_WIDE)
#undef VT_FIELD_WIDE
    return wide;
}();
} // namespace ExtendedFieldTypes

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
//
// Held sparsely, since most items have few of the fields: a presence mask, and one
// block, shared between copies until one of them changes, holding the present
// values alone in field order, each in one or three 8-byte slots. A field's slot
// is found from the mask by counting the present fields before it. An absent
// optional and an empty list take no room.
struct ExtendedMetadata {
public:
    static constexpr int fieldCount = 0
#define VT_COUNT_FIELD(type, name) +1
        VT_EXTENDED_METADATA_FIELDS(VT_COUNT_FIELD)
#undef VT_COUNT_FIELD
        ;

    ExtendedMetadata() = default;
    ExtendedMetadata(const ExtendedMetadata& other) noexcept;
    ExtendedMetadata(ExtendedMetadata&& other) noexcept;
    ExtendedMetadata& operator=(const ExtendedMetadata& other) noexcept;
    ExtendedMetadata& operator=(ExtendedMetadata&& other) noexcept;
    ~ExtendedMetadata();

    // One getter named as each field, and one setter; setting an absent value or an
    // empty list removes the field.
#define VT_FIELD_GETTER(type, name)                                                                          \
    ExtendedFieldTypes::type name() const                                                                    \
    {                                                                                                        \
        return get<ExtendedField::name>();                                                                   \
    }
    VT_EXTENDED_METADATA_FIELDS(VT_FIELD_GETTER)
#undef VT_FIELD_GETTER
#define VT_FIELD_SETTER(name, setter)                                                                        \
    void setter(ExtendedFieldInfo<ExtendedField::name>::Type value)                                          \
    {                                                                                                        \
        set<ExtendedField::name>(std::move(value));                                                          \
    }
    VT_EXTENDED_METADATA_SETTERS(VT_FIELD_SETTER)
#undef VT_FIELD_SETTER

    // One field by number, for code that handles every field alike (coding).
    template <ExtendedField F> typename ExtendedFieldInfo<F>::Type get() const
    {
        if (const auto* value = find<F>())
            return *value;
        return {};
    }
    template <ExtendedField F> void set(typename ExtendedFieldInfo<F>::Type value)
    {
        using Held = ExtendedFieldTypes::Held<typename ExtendedFieldInfo<F>::Type>;
        bool absent;
        if constexpr (Held::optional)
            absent = !value;
        else
            absent = value.isEmpty();
        if (absent) {
            if (has(F))
                remove(int(F));
        } else if constexpr (Held::optional) {
            put<F>(std::move(*value));
        } else {
            put<F>(std::move(value));
        }
    }

    // The held value of a present field, without a copy; null when absent (an
    // empty list is absent). Valid until this record next changes.
    template <ExtendedField F>
    const typename ExtendedFieldTypes::Held<typename ExtendedFieldInfo<F>::Type>::Type* find() const
    {
        using Value = typename ExtendedFieldTypes::Held<typename ExtendedFieldInfo<F>::Type>::Type;
        if (!has(F))
            return nullptr;
        return std::launder(reinterpret_cast<const Value*>(slots() + slotOffset(int(F))));
    }

    // Whether a field holds a value (a list: a non-empty one).
    bool has(ExtendedField field) const
    {
        const int i = int(field);
        return (m_present[i >> 6] >> (i & 63)) & 1;
    }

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

    // Like forEachField, for the fields that hold a value only.
    template <class Visit> void forEachPresent(Visit&& f) const
    {
        for (int word = 0; word < 2; ++word) {
            for (quint64 bits = m_present[word]; bits; bits &= bits - 1)
                withField(ExtendedField(word * 64 + std::countr_zero(bits)), f);
        }
    }

    // Field by field in declaration order; texts under canonical equivalence;
    // reals and dates exactly, a NaN equal to a NaN.
    bool operator==(const ExtendedMetadata& other) const;

    // Optional fields are left out when absent; the six lists are always written.
    PlistValue toPlist() const;
    static Decoded<ExtendedMetadata> fromPlist(const PlistValue& stored);

    // The bytes this record holds outside itself (the block of values, not the
    // texts and lists it shares).
    std::size_t heapBytes() const;

private:
    friend std::size_t qHash(const ExtendedMetadata& record, std::size_t seed);

    // Followed by its slots; allocated with malloc so that it can grow in place.
    struct Block {
        std::atomic<int> references;
        quint32 slotCount;
    };
    static_assert(sizeof(Block) == 8);
    static Block* allocateBlock(quint32 slotCount);

    // Inline even where the target has no population-count instruction, where
    // std::popcount becomes a library call; getters run inside sorts.
    static constexpr int bitCount(quint64 bits)
    {
#if defined(__POPCNT__)
        return std::popcount(bits);
#else
        bits -= (bits >> 1) & 0x5555555555555555ULL;
        bits = (bits & 0x3333333333333333ULL) + ((bits >> 2) & 0x3333333333333333ULL);
        bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
        return int((bits * 0x0101010101010101ULL) >> 56);
#endif
    }

    // The first slot of field i when present: the slots of the present fields before it.
    int slotOffset(int i) const
    {
        const quint64 low = i < 64 ? m_present[0] & ((quint64(1) << i) - 1) : m_present[0];
        const quint64 high = i < 64 ? 0 : m_present[1] & ((quint64(1) << (i - 64)) - 1);
        return bitCount(low) + bitCount(high)
            + 2
            * (bitCount(low & ExtendedFieldTypes::wideFields[0])
                + bitCount(high & ExtendedFieldTypes::wideFields[1]));
    }
    static int slotWidth(int i)
    {
        return (ExtendedFieldTypes::wideFields[i >> 6] >> (i & 63)) & 1 ? 3 : 1;
    }

    quint64* slots() const
    {
        // An empty record has no block, and no pointer may be made from null.
        return m_block ? reinterpret_cast<quint64*>(m_block + 1) : nullptr;
    }
    // Makes the block this record's own (copying it when shared).
    void detach();
    // Makes room for absent field i and marks it present; the slot to construct in.
    void* open(int i);
    // Destroys field i, if present, and gives back its room.
    void remove(int i);

    template <ExtendedField F>
    void put(typename ExtendedFieldTypes::Held<typename ExtendedFieldInfo<F>::Type>::Type&& value)
    {
        using Value = typename ExtendedFieldTypes::Held<typename ExtendedFieldInfo<F>::Type>::Type;
        static_assert(
            alignof(Value) <= 8 && sizeof(Value) <= 24 && (sizeof(Value) <= 8 || sizeof(Value) > 16));
        static_assert(std::is_nothrow_move_constructible_v<Value>);
        if (has(F)) {
            detach();
            *std::launder(reinterpret_cast<Value*>(slots() + slotOffset(int(F)))) = std::move(value);
        } else {
            new (open(int(F))) Value(std::move(value));
        }
    }

    std::array<quint64, 2> m_present {};
    Block* m_block = nullptr;
};

// Equal records hash alike; every field takes part.
std::size_t qHash(const ExtendedMetadata& record, std::size_t seed = 0);

} // namespace vt
