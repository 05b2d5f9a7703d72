#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace vt {

// What a movie's container says of its tracks and metadata, read with the
// system's media libraries without decoding anything.
struct MovieInfo {
    struct Video {
        double width = 0;
        double height = 0;
        // The track's display transform (a, b, c, d); identity when it has none.
        double a = 1, b = 0, c = 0, d = 1;
        // The sample entry's four-character code, or one named for the codec.
        quint32 fourCC = 0;
        std::optional<double> frameRate;
    };
    struct Audio {
        quint32 fourCC = 0;
    };

    std::optional<double> duration; // seconds
    std::optional<Video> video; // the first video track
    QList<Audio> audio;
    // The container's metadata entries in their order ("date", "make", "encoder" ...).
    QList<QPair<QString, QString>> metadata;

    // None when the file does not open as a movie. `typeCode` names the container
    // of a file whose name does not.
    static std::optional<MovieInfo> read(const QString& filePath, const QString& typeCode = {});
    // Whether the first audio track decodes to at least one block of sound.
    static bool firstAudioDecodes(const QString& filePath);
};

} // namespace vt
