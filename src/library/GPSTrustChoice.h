#pragma once

#include <QString>

#include <optional>

namespace vt {

struct ExtendedMetadata;

// The user's choice about an item's GPS data; follow means the rule for its
// recording device decides.
enum class GPSTrustChoice { trust, dontTrust, follow };

namespace GPSTrustChoices {

// "trust", "dontTrust", "follow".
QString rawValue(GPSTrustChoice choice);
// Exact match of a raw value; none for any other text.
std::optional<GPSTrustChoice> fromRawValue(const QString& raw);

// A stored or file choice as read: letter case does not count; "trust" and
// "donttrust" are choices, any other text (also "follow") is none. Every reader
// of a stored choice goes through here; the embed writer alone takes only the
// exact raw values and removes the file's tag for any other text.
std::optional<GPSTrustChoice> read(const std::optional<QString>& stored);

// The item's own choice: its stored choice when it has one (the file is then not
// consulted), else what its file says; none when it follows its device.
std::optional<GPSTrustChoice> photoChoice(const ExtendedMetadata* metadata);

} // namespace GPSTrustChoices
} // namespace vt
