/*
 * Picks the text that explains an item's GPS trust by testing the possible causes in the order in
 * which gpsTrusted() lets them decide.
 */
#include "capture/GPSTrustField.h"

#include "capture/CaptureWords.h"
#include "capture/GPSFacts.h"
#include "library/ExtendedMetadata.h"

namespace vt::GPSTrustField {

std::optional<QString> infoText(const ExtendedMetadata* m)
{
    if (!m || !m->latitude() || !m->longitude())
        return std::nullopt;
    if (const auto choice = GPSFacts::gpsPhotoChoice(*m))
        return *choice == GPSFacts::kTrust ? CaptureWords::userSetTrusted()
                                           : CaptureWords::userSetNotTrusted();
    if (m->gpsChangedLater().value_or(false))
        return CaptureWords::addedLater();
    if (m->gpsManual().value_or(false))
        return CaptureWords::addedByHand();
    // Comes last because it only selects the pseudo device whose store entry decides, while the
    // causes above settle trust by themselves.
    if (GPSFacts::gpsAddedLater(*m))
        return CaptureWords::addedLaterByAnotherApp();
    return std::nullopt;
}

} // namespace vt::GPSTrustField
