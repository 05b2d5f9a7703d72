#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

struct XmpValue;

// The XMP sidecar beside a camera RAW file: found, chosen, read (never written)
// and turned into the values the item reader applies over the RAW file's own.
namespace MediaFormats {

struct SidecarValues {
    std::optional<QStringList> keywords;
    std::optional<QString> title;
    std::optional<QString> caption;
    std::optional<int> rating;
    std::optional<QString> label;
    std::optional<QString> city;
    std::optional<QString> stateProvince;
    std::optional<QString> country;
    std::optional<QString> subLocation;
    std::optional<double> latitude;
    std::optional<double> longitude;

    bool isEmpty() const;
    bool operator==(const SidecarValues& other) const = default;
};

struct SidecarRead {
    std::optional<SidecarValues> values;
    std::optional<QString> name; // file name of the chosen sidecar
    QStringList unreadable; // sidecars that exist but cannot be read
    QStringList damaged; // the chosen sidecar when it is not XMP

    bool operator==(const SidecarRead& other) const = default;
};

// Sidecars are read whole; a larger file is taken as damaged rather than loaded.
inline constexpr qint64 sidecarSizeLimit = 4 * 1024 * 1024;

// Finds, chooses and parses the sidecar of a RAW file (DNG files carry their own
// XMP and have none). Never fails: problems end up in the result.
SidecarRead readSidecar(const QString& rawPath);

// The values of sidecar bytes; none when the bytes are not XMP.
std::optional<SidecarValues> parseSidecar(const QByteArray& bytes);

// Reads a file that belongs to a primary file, for a sidecar whose direct read was
// refused. There is no file coordination here, so this is one more plain read.
std::optional<QByteArray> readRelated(const QString& filePath, const QString& primaryPath);

// Every text of a value, depth first; structures give nothing.
QStringList flatten(const std::optional<XmpValue>& value);

// Degrees of an XMP coordinate ("51,30.5N", "0,7,30W" or a signed decimal).
std::optional<double> xmpCoordinate(const QString& text);

// The stored number (1 to 9) of a colour label name, ignoring case.
std::optional<int> labelNumber(const QString& name);

} // namespace MediaFormats
} // namespace vt
