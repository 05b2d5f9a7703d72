/*
 * Combines two sources, the GPS dictionary's status and the drone's XMP status, into one verdict
 * on the fix. Either source can make it invalid, and each one that does adds its tag to the source
 * text. Without a recognised status from either there is no verdict at all, which differs from a
 * verdict of valid.
 */
#include "capture/GPSValidity.h"

#include "capture/CaptureWords.h"
#include "platform/XmpTree.h"

#include <QStringList>

namespace vt::GPSValidity {

namespace {

// Text values only; empty after trimming counts as none.
std::optional<QString> trimmedText(const XmpValue& value)
{
    if (value.kind != XmpValue::Kind::text)
        return std::nullopt;
    const QString text = value.text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<QString> djiGpsStatus(const XmpTree& metadata)
{
    const QList<XmpTag> tags = metadata.tags();
    for (const XmpTag& tag : tags) {
        // The exact path ends the search, even with an empty value.
        if (tag.path == QLatin1String("drone-dji:GpsStatus") && tag.value.kind == XmpValue::Kind::text)
            return trimmedText(tag.value);
    }
    // A second pass, so that an exact path anywhere in the list wins over an earlier loose match.
    // Here an empty value does not end the search.
    for (const XmpTag& tag : tags) {
        if (tag.name != QLatin1String("GpsStatus"))
            continue;
        if (!tag.namespaceURI.toLower().contains(QLatin1String("dji"))
            && !tag.prefix.toLower().contains(QLatin1String("dji")))
            continue;
        if (const auto text = trimmedText(tag.value))
            return text;
    }
    return std::nullopt;
}

std::optional<Verdict> verdict(const std::optional<QVariantMap>& gps, const XmpTree* metadata)
{
    QStringList reasons;
    // Set only by V or A. Other letters are treated as if no status had been written.
    bool statusKnown = false;
    if (gps) {
        const QVariant status = gps->value(kStatusKey);
        if (status.typeId() == QMetaType::QString) {
            const QString trimmed = status.toString().trimmed();
            const QString upper = trimmed.toUpper();
            if (upper == QLatin1String("V")) {
                reasons << QStringLiteral("GPSStatus ") + trimmed;
                statusKnown = true;
            } else if (upper == QLatin1String("A")) {
                statusKnown = true;
            }
        }
    }
    std::optional<QString> drone;
    if (metadata) {
        drone = djiGpsStatus(*metadata);
        // Other drone texts add no reason, but their presence still yields a verdict, namely
        // valid.
        if (drone && drone->compare(QLatin1String("Invalid"), Qt::CaseInsensitive) == 0)
            reasons << QStringLiteral("drone-dji:GpsStatus ") + *drone;
    }
    if (!drone && !statusKnown)
        return std::nullopt;
    Verdict result;
    // One reason is enough: status A with a drone status of Invalid is still invalid. With V and
    // Invalid the source reads "GPSStatus V; drone-dji:GpsStatus Invalid".
    result.invalid = !reasons.isEmpty();
    if (!reasons.isEmpty())
        result.source = reasons.join(QStringLiteral("; "));
    return result;
}

QString tooltip(const std::optional<QString>& source)
{
    return CaptureWords::fixFlaggedTooltip(source.value_or(CaptureWords::gpsStatus()));
}

} // namespace vt::GPSValidity
