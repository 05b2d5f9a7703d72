#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace vt {

// What tells a photo saved anew from a different picture at the same path:
// the capture clock with its subseconds, the camera and the pixel size up to a
// quarter turn. Exists only during a check; never stored.
struct PhotoFingerprint {
    std::optional<QString> captureClock;
    std::optional<QString> subseconds;
    std::optional<QString> make;
    std::optional<QString> model;
    qint64 width = 0;
    qint64 height = 0;

    bool operator==(const PhotoFingerprint&) const = default;

    // The picture's fingerprint; none only when the file cannot be read as a
    // picture. Reads the file: off the main thread.
    static std::optional<PhotoFingerprint> read(const QString& path);
    // The same from a property dictionary already read.
    static PhotoFingerprint fromProperties(const QVariantMap& properties);

    static bool samePhoto(const PhotoFingerprint& stored, const PhotoFingerprint& now);
    // Another picture for certain: a fact both record of it differs (the pixel
    // size up to a quarter turn, the capture clock, the camera); what either
    // lacks proves nothing. For a file written over in place, which an editor's
    // save of the same photo does too.
    static bool otherPicture(const PhotoFingerprint& stored, const PhotoFingerprint& now);
};

} // namespace vt
