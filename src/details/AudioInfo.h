#pragma once

#include "library/ExtendedMetadata.h"
#include "platform/AudioTags.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

// What the catalog shows of an audio file: its tags, duration, whether its sound
// decodes, and its cover picture. Stateless; any thread.
namespace AudioInfo {

struct Tags {
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::optional<qint64> track; // at least 1 when set
    std::optional<qint64> trackCount; // at least 1 when set
    std::optional<QString> genre;
    std::optional<double> duration; // finite and above 0 when set
    bool playable = false;

    bool operator==(const Tags& other) const = default;
};

// The 80 genre names of ID3v1, by number.
const QStringList& id3Genres();

Tags read(const QString& filePath);
// Stores the tags into a record and marks them read.
void store(const Tags& tags, ExtendedMetadata& record);
// Folds one metadata item into the tags; a field once set stays.
void apply(const AudioTags::Item& item, Tags& tags);
// The name of a genre as ID3 tags write it: "17", "(17)", "(17)Rock" or a name.
QString genreName(const QString& text);

// The encoded bytes of the embedded cover picture, or none.
std::optional<QByteArray> coverArtData(const QString& filePath);
// The front cover of a FLAC file's PICTURE blocks, else its first picture.
std::optional<QByteArray> flacPicture(const QString& filePath);
// The picture data of one FLAC PICTURE block body.
std::optional<QByteArray> pictureBlockImage(const QByteArray& block);
// A picture decoded at most `maxPixel` on its longer side, orientation applied.
std::optional<QImage> picture(const QByteArray& data, double maxPixel);

} // namespace AudioInfo
} // namespace vt
