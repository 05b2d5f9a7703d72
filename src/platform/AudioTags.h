#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace vt {

// The metadata items of an audio file as its tag formats store them, read with
// TagLib. An item's identifier is "<key space>/<key>" ("id3/TCON", "itsk/©gen",
// "xiph/TRACKNUMBER"); title, artist, album and artwork items also carry their
// common key.
namespace AudioTags {

struct Item {
    QString identifier;
    QString commonKey; // "title", "artist", "albumName", "artwork" or empty
    std::optional<QString> text;
    QByteArray data;
    std::optional<qint64> number;
};

struct File {
    QList<Item> items;
    std::optional<double> duration; // seconds
};

// None when TagLib does not open the file.
std::optional<File> read(const QString& filePath);

} // namespace AudioTags
} // namespace vt
