#pragma once

#include <QSet>
#include <QString>

#include <optional>

namespace vt {

// Device keys and names of the cameras, phones and drones that record GPS.
namespace GPSDevices {

// Make, U+001F, model; each trimmed. Neither gives U+001F alone.
QString key(const std::optional<QString>& make, const std::optional<QString>& model);

// The display name of a device key.
QString name(const QString& key);

// Devices whose no-fix flag always means nothing; never learned as quirky.
const QSet<QString>& voidMeansNothing();

// The pseudo device of positions added later by another application.
inline const QString kAddedLaterKey = QStringLiteral("VT.gps-added-later");
inline const QString kUnknownKey = QString(QChar(0x1F));

} // namespace GPSDevices
} // namespace vt
