#pragma once

#include "details/AudioInfo.h"
#include "library/DetailsRead.h"
#include "metadata/RawSidecar.h"

#include <QString>

#include <chrono>
#include <functional>
#include <future>
#include <optional>

namespace vt {

// What the details passes touch outside the library; tests install their own.
// One set per catalog's pass, shared by the audio, video-make and sidecar
// passes it owns. Workers get copies of what they call.
struct DetailsSeams {
    // One file of the pending-details pass; empty: DetailsPass::readOne.
    std::function<DetailsRead(const QString& path)> readOne;
    // An audio file's tags; empty: AudioInfo::read.
    std::function<AudioInfo::Tags(const QString& path)> readAudio;
    // ExifTool's answer line for a video's make and model; empty: the reading pool.
    std::function<std::optional<QString>(const QString& path)> askVideoMake;
    // The sidecar of a RAW file; empty: MediaFormats::readSidecar.
    std::function<MediaFormats::SidecarRead(const QString& rawPath)> readSidecar;
    // The path's drive is recorded as not answering; empty: DriveStatus.
    std::function<bool(const QString& path)> driveKnownUnreachable;
    // Whether the drive at a root answers now (may block); empty: DriveStatus.
    std::function<bool(const QString& root)> driveAnswers;
    // How long one sidecar read may take before its item is given up.
    std::chrono::milliseconds sidecarLimit { 15000 };
    // Waits for one sidecar read to end, at most the limit, and says whether it
    // did; empty: waits on the clock. Tests decide which reads run out.
    std::function<bool(const QString& rawPath, std::future<MediaFormats::SidecarRead>& read,
        std::chrono::milliseconds limit)>
        awaitSidecar;
};

} // namespace vt
