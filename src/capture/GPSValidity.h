#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace vt {

class XmpTree;

// Whether the camera itself marked a picture's GPS fix as invalid, and by which tag.
namespace GPSValidity {

// The GPS status property in a picture's GPS dictionary ("A" measured, "V" void).
inline const QString kStatusKey = QStringLiteral("Status");

struct Verdict {
    bool invalid = false;
    std::optional<QString> source;
    bool operator==(const Verdict&) const = default;
};

// None when the file carries no usable status.
std::optional<Verdict> verdict(const std::optional<QVariantMap>& gps, const XmpTree* metadata);

// The status drones write into their own XMP namespace.
std::optional<QString> djiGpsStatus(const XmpTree& metadata);

QString tooltip(const std::optional<QString>& source);

} // namespace GPSValidity
} // namespace vt
