/*
 * Answers two separate questions about an item's GPS position: whether it can be used, and whether
 * it is trusted. Use depends on the coordinates and on the camera's no-fix flag, which some
 * devices set without meaning. Trust is settled by the first that applies of the photo's own
 * choice, a later or manual position, and the device's entry in the trust store. A valid position
 * needs both answers to be yes.
 */
#include "capture/GPSFacts.h"

#include "library/GPSTrustChoice.h"

#include "capture/CaptureMoment.h"
#include "capture/GPSDevices.h"
#include "capture/GPSTrust.h"
#include "library/ExtendedMetadata.h"
#include "library/ImageAsset.h"

namespace vt::GPSFacts {

namespace {

bool isTrue(const std::optional<bool>& flag)
{
    return flag.value_or(false);
}

// The no-fix flag as the validity test takes it: a photo trusted by hand ignores it.
bool voidForValidity(const ExtendedMetadata& m, const GPSTrust& trust)
{
    return gpsFixVoid(m, trust) && gpsPhotoChoice(m) != kTrust;
}

} // namespace

std::optional<QString> gpsPhotoChoice(const ExtendedMetadata& m)
{
    const auto choice = GPSTrustChoices::photoChoice(&m);
    if (!choice)
        return std::nullopt;
    return GPSTrustChoices::rawValue(*choice);
}

bool gpsFixVoid(const ExtendedMetadata& m, const GPSTrust& trust)
{
    if (!isTrue(m.gpsFixInvalid()))
        return false;
    const QString key = GPSDevices::key(m.make(), m.model());
    if (GPSDevices::voidMeansNothing().contains(key))
        return false;
    // A quirky device flags its good positions too, so its flag says nothing about this one.
    return !trust.isQuirky(key);
}

bool gpsFixVoid(const ExtendedMetadata& m)
{
    return gpsFixVoid(m, GPSTrust::shared());
}

QString trustKey(const ExtendedMetadata& m)
{
    return gpsAddedLater(m) ? GPSDevices::kAddedLaterKey : GPSDevices::key(m.make(), m.model());
}

bool gpsTrusted(const ExtendedMetadata& m, const GPSTrust& trust)
{
    // The choice ends the matter either way: "dontTrust" also overrules a position set by hand.
    if (const auto choice = gpsPhotoChoice(m))
        return *choice == kTrust;
    if (isTrue(m.gpsChangedLater()) || isTrue(m.gpsManual()))
        return true;
    return trust.isTrusted(trustKey(m));
}

bool gpsPositionValid(const ExtendedMetadata& m, const GPSTrust& trust)
{
    return CaptureMoment::gpsValid(m.latitude(), m.longitude(), voidForValidity(m, trust))
        && gpsTrusted(m, trust);
}

bool gpsPositionValid(const ExtendedMetadata& m)
{
    return gpsPositionValid(m, GPSTrust::shared());
}

bool gpsInvalid(const ExtendedMetadata& m, const GPSTrust& trust)
{
    if (!m.latitude() || !m.longitude())
        return false;
    return !CaptureMoment::gpsValid(m.latitude(), m.longitude(), voidForValidity(m, trust));
}

bool gpsInvalid(const ExtendedMetadata& m)
{
    return gpsInvalid(m, GPSTrust::shared());
}

PositionJudgement judgePosition(const ExtendedMetadata& m, const GPSTrust& trust)
{
    PositionJudgement judged;
    if (!m.latitude() || !m.longitude())
        return judged;
    // Computed once for both answers. A usable position from an untrusted device ends up neither
    // valid nor invalid, and so does an item with only one coordinate, which returned above.
    const bool usable = CaptureMoment::gpsValid(m.latitude(), m.longitude(), voidForValidity(m, trust));
    judged.valid = usable && gpsTrusted(m, trust);
    judged.invalid = !usable;
    return judged;
}

bool gpsAddedLater(const ExtendedMetadata& m)
{
    if (!m.latitude() || !m.longitude())
        return false;
    if (m.videoCodec() || m.frameRate() || m.duration())
        return false;
    // Tests whether the flag is present, not its value: a stored false also shows that the file
    // carried a GPS status.
    if (m.gpsTimestamp() || m.gpsFixInvalid())
        return false;
    // Drones wrote positions without time or status before the verdict reading.
    if (!m.gpsVerdictRule() && m.make() && m.make()->contains(QLatin1String("DJI"), Qt::CaseInsensitive))
        return false;
    return true;
}

// Differs from gpsFixVoid() in also skipping the caller's ignored models. The photo's own trust
// choice is not consulted.
bool fixFlagged(const ImageAsset& asset, const QSet<QString>& ignoredModels)
{
    const ExtendedMetadata* ext = asset.extendedMetadata();
    if (!ext || !ext->gpsFixInvalid().value_or(false))
        return false;
    const QString key = GPSDevices::key(ext->make(), ext->model());
    if (GPSDevices::voidMeansNothing().contains(key))
        return false;
    if (GPSTrust::shared().isQuirky(key))
        return false;
    return !ignoredModels.contains(key);
}

} // namespace vt::GPSFacts
