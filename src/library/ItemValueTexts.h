#pragma once

#include "metadata/MediaKind.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

class ImageAsset;

// The texts of an item's recorded values that the info pane, the list and the
// sort share.
namespace ItemValueTexts {

// The format name of a file: the usual extension of its content type when it
// has one, else its own extension; upper-cased, with the spellings of JPEG, HEIC
// and TIFF unified. None when that leaves nothing.
std::optional<QString> formatName(const std::optional<QString>& contentTypeID, const QString& fileExtension);
// "Image - JPEG": the kind word and the format name.
std::optional<QString> encodingText(
    MediaKind kind, const std::optional<QString>& contentTypeID, const QString& fileExtension);

// Picture facts behind a compression ratio.
struct CompressionFacts {
    qint64 pixelWidth = 0;
    qint64 pixelHeight = 0;
    qint64 sizeBytes = 0;
    std::optional<qint64> bitDepth; // per channel
    std::optional<QString> colorModel;
    std::optional<bool> hasAlpha;
};
// "1:10" for a file ten times smaller than its raw pixels; none when a fact is
// missing or the file is not smaller than its pixels.
std::optional<QString> compressionText(const CompressionFacts& facts);

// The note for a file that lists more than one "taken at" location.
std::optional<QString> locationCreatedNote(const std::optional<QStringList>& entries);

// The texts of an item's values. None when the item has no metadata record, no
// extended metadata or no value for the field. Callable from any thread.
std::optional<QString> exposureProgramText(const ImageAsset& item);
std::optional<QString> meteringText(const ImageAsset& item);
std::optional<QString> flashText(const ImageAsset& item);
std::optional<QString> whiteBalanceText(const ImageAsset& item);
std::optional<QString> sensingMethodText(const ImageAsset& item);
// The kind word and the format name; from the file's extension when the item
// has no record or no content type.
std::optional<QString> encoding(const ImageAsset& item);
std::optional<QString> locationCreatedNote(const ImageAsset& item);

// The compression ratio of the item's picture, remembered per item until its
// record is read again (a new metadata stamp). Main thread only.
std::optional<QString> compression(const ImageAsset& item);

} // namespace ItemValueTexts
} // namespace vt
