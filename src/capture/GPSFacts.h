#pragma once

#include <QSet>
#include <QString>

#include <optional>

namespace vt {

class GPSTrust;
class ImageAsset;
struct ExtendedMetadata;

// Facts derived from an item's GPS fields and the trust store. The forms
// without a store read the shared one.
namespace GPSFacts {

// The item's own trust choice, "trust" or "dontTrust": the stored one when
// there is one (the file is then not consulted), else the file's. Letter case
// does not count; any other text, "follow" included, is none: the item follows
// its device.
std::optional<QString> gpsPhotoChoice(const ExtendedMetadata& metadata);
inline const QString kTrust = QStringLiteral("trust");
inline const QString kDontTrust = QStringLiteral("dontTrust");

// The camera's no-fix flag counts for this item.
bool gpsFixVoid(const ExtendedMetadata& metadata, const GPSTrust& trust);
bool gpsFixVoid(const ExtendedMetadata& metadata);

// The item's GPS data is trusted: its own choice, a position set later or by
// hand, else its device (or the added-later pseudo device).
bool gpsTrusted(const ExtendedMetadata& metadata, const GPSTrust& trust);

// The position can be used and is trusted.
bool gpsPositionValid(const ExtendedMetadata& metadata, const GPSTrust& trust);
bool gpsPositionValid(const ExtendedMetadata& metadata);

// A position is present but cannot be used; device trust plays no part.
bool gpsInvalid(const ExtendedMetadata& metadata, const GPSTrust& trust);
bool gpsInvalid(const ExtendedMetadata& metadata);

// Both answers above from one reading of the flags and the trust store, as a
// capture moment needs them for every item.
struct PositionJudgement {
    bool valid = false; // gpsPositionValid
    bool invalid = false; // gpsInvalid
};
PositionJudgement judgePosition(const ExtendedMetadata& metadata, const GPSTrust& trust);

// The position has the marks of one added later by another application: a
// still picture with coordinates but neither GPS time nor GPS status.
bool gpsAddedLater(const ExtendedMetadata& metadata);

// The device key an item's GPS trust is decided by.
QString trustKey(const ExtendedMetadata& metadata);

// The item's no-fix flag is shown as doubtful: it is set, and its device is
// not one whose flags mean nothing (built in, quirky in the trust store, or
// among `ignoredModels`, the catalog's census of devices that flag everything).
bool fixFlagged(const ImageAsset& asset, const QSet<QString>& ignoredModels);

} // namespace GPSFacts
} // namespace vt
