#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vt {

// The update feed as the release publishes it: a small JSON object
//   { "feed": "<Base64 of the signed document>", "signature": "<Base64 of 64 bytes>" }
// where the signature is Ed25519 over the decoded document, and the document is
//   { "version": "1.4.0" }
// Nothing in the feed is ever run or installed: it only tells which version is
// the newest. Every byte comes from outside and is checked before it is read.
namespace UpdateFeed {

// Larger answers are no feed.
inline constexpr qsizetype kMaxBytes = 64 * 1024;

struct Outcome {
    enum class Status { ok, tooLarge, notAFeed, badSignature, noVersion };
    Status status = Status::notAFeed;
    QString version; // only with ok
};

// `publicKey` is the raw 32-byte key; the document is read only once its
// signature checks out.
Outcome read(const QByteArray& bytes, const QByteArray& publicKey);

// The version a signed document names; none when it names no version.
std::optional<QString> version(const QByteArray& document);

// Whether the signature is the key's over the message (Ed25519).
bool verify(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey);

// Dotted whole numbers ("1", "1.4", "10.0.2"), each at most 9 digits; nothing else.
bool isVersion(const QString& text);
// Compares dotted versions part by part, missing parts counting as 0; both must be versions.
bool isNewer(const QString& candidate, const QString& current);

} // namespace UpdateFeed
} // namespace vt
