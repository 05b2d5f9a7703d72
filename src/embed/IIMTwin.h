#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

// Keeps the IPTC-IIM datasets of JPEG, TIFF and DNG files in step with the XMP
// fields written into them: which dataset twins which XMP tag, how long a value
// may be, the file's IIM character set, and whether the IPTC digest is renewed.
// Pure; any thread.
namespace IIMTwin {

struct Spec {
    QString tag;
    int maxBytes = 0;
    bool exactBytes = false;
};

// The file's IIM state as the probe reads it.
enum class Encoding { utf8, unset, latin };

// XMP tag -> its IIM twin.
const QHash<QString, Spec>& twins();
// IIM datasets never written; the file keeps what it holds in them.
const QSet<QString>& neverWrite();
// ExifTool file types that take IIM.
const QSet<QString>& iimFileTypes();
// "-Photoshop:IPTCDigest", "-File:CurrentIPTCDigest".
const QStringList& digestProbeTags();

// Whether any tag has an IIM twin (or is the IIM category).
bool needsIIMState(const QStringList& tags);
// None: the file takes no IIM, or the reply cannot be read.
std::optional<Encoding> encoding(const QString& probeJSON);
// NFC, then every character outside Windows-1252 becomes "?".
QString latinSafe(const QString& text);
// The longest run of whole characters from the front within maxBytes.
QString fit(const QString& text, int maxBytes, Encoding encoding);
QStringList arguments(const QString& iimTag, int maxBytes, bool exact,
    const std::optional<QStringList>& values, Encoding encoding);
QStringList arguments(const QString& primaryTag, const std::optional<QStringList>& values, Encoding encoding);
// "-Photoshop:IPTCDigest=new" only when the stored digest still matches the
// file's IIM block and the write touches IIM.
QStringList digestArguments(const QString& probeJSON, bool writesIIM);

} // namespace IIMTwin
} // namespace vt
