/*
 * Translates GPS trust choices between their enum values and texts, and works out an item's own
 * choice. rawValue and fromRawValue keep to the exact texts, while photoChoice goes through the
 * lenient read.
 */
#include "library/GPSTrustChoice.h"

#include "library/ExtendedMetadata.h"

namespace vt::GPSTrustChoices {

QString rawValue(GPSTrustChoice choice)
{
    switch (choice) {
    case GPSTrustChoice::trust:
        return QStringLiteral("trust");
    case GPSTrustChoice::dontTrust:
        return QStringLiteral("dontTrust");
    case GPSTrustChoice::follow:
        break;
    }
    return QStringLiteral("follow");
}

std::optional<GPSTrustChoice> fromRawValue(const QString& raw)
{
    // Comparing with rawValue keeps both directions in step when a text changes.
    for (GPSTrustChoice choice :
        { GPSTrustChoice::trust, GPSTrustChoice::dontTrust, GPSTrustChoice::follow }) {
        if (raw == rawValue(choice))
            return choice;
    }
    return std::nullopt;
}

std::optional<GPSTrustChoice> read(const std::optional<QString>& stored)
{
    if (!stored)
        return std::nullopt;
    if (stored->compare(QLatin1String("trust"), Qt::CaseInsensitive) == 0)
        return GPSTrustChoice::trust;
    if (stored->compare(QLatin1String("donttrust"), Qt::CaseInsensitive) == 0)
        return GPSTrustChoice::dontTrust;
    return std::nullopt;
}

std::optional<GPSTrustChoice> photoChoice(const ExtendedMetadata* metadata)
{
    if (!metadata)
        return std::nullopt;
    // Presence decides, not meaning: a stored "follow" reads as none, yet still keeps a "trust" in
    // the file from counting.
    if (metadata->gpsTrustChoice())
        return read(metadata->gpsTrustChoice());
    return read(metadata->gpsTrustInFile());
}

} // namespace vt::GPSTrustChoices
