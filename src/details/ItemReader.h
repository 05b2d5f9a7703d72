#pragma once

#include "library/AssetMetadata.h"
#include "library/LabelColor.h"
#include "metadata/RawSidecar.h"
#include "platform/ImageSource.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace vt {

// The single entry that reads an item's file facts, content metadata and colour
// label from its file, choosing the readers by the item's media kind.
namespace ItemReader {

struct Read {
    std::optional<AssetMetadata> metadata;
    std::optional<LabelColor> label;
    // Whether anything of the content was read. A read that gives only file
    // facts (the file was refused, or no reader could open it) is a failed read:
    // callers keep what they had rather than taking it as an empty file.
    bool contentRead = false;
};

// Whether a read of the file counts: one that gives only file facts fails,
// but for a document that no reader knows, which has nothing more to give.
// Off the main thread.
bool succeeded(const Read& read, const QString& filePath);

// Never fails; runs on any thread. `allowCloudDownload` is kept for the callers'
// sake: files are never cloud-only here. `audioTagsNow` false leaves an audio
// file's tags to the background pass.
Read readMetadataAndLabel(const QString& filePath, bool allowCloudDownload, bool audioTagsNow);

struct Source {
    ImageSource source;
    // The file's head the source was made from, for JPEG kinds.
    std::optional<QByteArray> jpegHead;
};
// The picture source of a file: from the head alone for JPEG kinds when that is
// enough, else from the whole file. None when no picture reader opens it.
std::optional<Source> detailsSource(const QString& filePath);

// The sidecar's keywords, texts, rating and place: each value it has replaces
// the record's; a position only when it has both coordinates.
void storeSidecarValues(const MediaFormats::SidecarValues& values, ExtendedMetadata& record);

// Applies a RAW file's sidecar over what the file itself gave.
void mergeSidecar(
    const MediaFormats::SidecarRead& read, ExtendedMetadata& record, std::optional<LabelColor>& label);

// The system's description of the file type of an extension, or the extension in
// upper case.
QString typeName(const QString& extension);

} // namespace ItemReader
} // namespace vt
