#pragma once

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace vt {

// The kind of a catalogued item, stored in catalogs by its raw text.
struct MediaKind {
    enum Value { image, video, audio, document, model3D };

    constexpr MediaKind(Value kind)
        : value(kind)
    {
    }

    // The kind by ext(): videos, audio, 3D models and images in that order of
    // tests; everything else, design files and unknown files included, is a document.
    static MediaKind of(const QString& filePath);
    static std::optional<MediaKind> fromRawValue(const QString& raw);

    QString rawValue() const;
    QString displayName() const;
    // Documents and 3D models: shown as documents by the media view and slideshow.
    bool isDocumentLike() const { return value == document || value == model3D; }

    friend bool operator==(MediaKind a, MediaKind b) { return a.value == b.value; }

    Value value;
};

inline size_t qHash(MediaKind kind, size_t seed = 0)
{
    return qHash(kind.rawValue(), seed);
}

} // namespace vt
