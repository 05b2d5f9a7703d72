#pragma once

#include "platform/RegularFile.h"

#include <QString>

extern "C" {
#include <libavutil/avutil.h>
}

#include <memory>
#include <optional>

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVInputFormat;
struct AVStream;

namespace vt {

// Opening a movie file and one of its tracks with the system's media libraries.
namespace MovieOpen {

struct DecoderFreer {
    void operator()(AVCodecContext* context) const;
};
using Decoder = std::unique_ptr<AVCodecContext, DecoderFreer>;

// An opened movie file: the libraries' demuxer over the checked regular file,
// which stays open as long as the demuxer may reach it by its handed-over name.
class Input {
public:
    explicit operator bool() const { return m_context != nullptr; }
    AVFormatContext* get() const { return m_context.get(); }
    AVFormatContext* operator->() const { return m_context.get(); }

private:
    struct Closer {
        void operator()(AVFormatContext* context) const;
    };
    friend Input input(const QString& filePath, const QString& typeCode);

    RegularFile m_file;
    std::unique_ptr<AVFormatContext, Closer> m_context; // closed before the file
};

// The demuxer for the container `typeCode` names ("mp4", "mkv" ...); null, and
// the content decides, for an empty or unknown one.
const AVInputFormat* demuxerFor(const QString& typeCode);

// The regular file at `filePath` opened with the demuxer for `typeCode`; empty
// when it is no regular file or does not open as a movie.
Input input(const QString& filePath, const QString& typeCode);

struct Track {
    int index = -1;
    AVStream* stream = nullptr;
    const AVCodec* codec = nullptr;
};
// The best track of `type` that has a decoder, once the stream facts are read;
// none in an empty input.
std::optional<Track> bestTrack(const Input& input, AVMediaType type);

// The track's decoder, opened; null when it does not open.
Decoder decoder(const Track& track);

} // namespace MovieOpen
} // namespace vt
