#pragma once

#include "platform/PlistValue.h"

#include <QMap>
#include <QString>
#include <QVariantMap>

namespace vt {

class UserDefaults;

// The two settings a build needs before it can look for a newer version: the
// address of the signed update feed and the Ed25519 public key that signs it.
// They are registered defaults of the build (empty unless the release sets
// them) and may be overridden in the user defaults; the code only tests their form.
namespace UpdateSettings {

inline const QString kFeedURLKey = QStringLiteral("VT.update.feedURL");
inline const QString kPublicKeyKey = QStringLiteral("VT.update.publicKey");
// Whether the application looks for a newer version by itself, about once a day.
inline const QString kAutomaticallyChecksKey = QStringLiteral("VT.update.automaticallyChecks");
// When the last check that reached the feed ended.
inline const QString kLastCheckKey = QStringLiteral("VT.update.lastCheck");

// The build's own values; none when the build was made without them.
QMap<QString, PlistValue> registrationDefaults();

// The two entries as the defaults hold them, each with its stored type (text,
// number, date…); an entry without a value is left out.
QVariantMap information(const UserDefaults& defaults);

// True only for an https address with a host and a Base64 key of exactly 32 bytes.
bool isReady(const QVariantMap& information);

} // namespace UpdateSettings
} // namespace vt
