/*
 * Opens a movie file with FFmpeg, picks a track and opens its decoder, in that order, each step
 * working on the result of the one before. A failed step returns an empty value, which bestTrack
 * accepts as input; decoder needs a real track.
 */
#include "platform/MovieOpen.h"

#include <QHash>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace vt::MovieOpen {

void Input::Closer::operator()(AVFormatContext* context) const
{
    avformat_close_input(&context);
}

void DecoderFreer::operator()(AVCodecContext* context) const
{
    avcodec_free_context(&context);
}

const AVInputFormat* demuxerFor(const QString& typeCode)
{
    // The lookup is exact and in lower case; a miss gives a null name and so no forced demuxer.
    static const QHash<QString, const char*> names { { "mov", "mov" }, { "mp4", "mov" }, { "m4v", "mov" },
        { "3gp", "mov" }, { "3g2", "mov" }, { "mkv", "matroska" }, { "webm", "matroska" }, { "avi", "avi" },
        { "mpg", "mpeg" }, { "mts", "mpegts" }, { "m2ts", "mpegts" } };
    const char* name = names.value(typeCode);
    return name ? av_find_input_format(name) : nullptr;
}

Input input(const QString& filePath, const QString& typeCode)
{
    Input movie;
    movie.m_file = RegularFile::open(filePath);
    AVFormatContext* opened = nullptr;
    if (!movie.m_file
        || avformat_open_input(
               &opened, movie.m_file.handOver().toLatin1().constData(), demuxerFor(typeCode), nullptr)
            < 0)
        return Input();
    // The context is owned from here on; until then a failed open has freed it itself.
    movie.m_context.reset(opened);
    return movie;
}

std::optional<Track> bestTrack(const Input& input, AVMediaType type)
{
    if (!input || avformat_find_stream_info(input.get(), nullptr) < 0)
        return std::nullopt;
    Track track;
    // Passing the codec pointer makes FFmpeg consider only streams it has a decoder for.
    track.index = av_find_best_stream(input.get(), type, -1, -1, &track.codec, 0);
    if (track.index < 0 || !track.codec)
        return std::nullopt;
    // The stream belongs to the input, so a Track must not be used after its Input is gone.
    track.stream = input->streams[track.index];
    return track;
}

Decoder decoder(const Track& track)
{
    Decoder opened(avcodec_alloc_context3(track.codec));
    // The track's parameters must be copied in before opening, as many decoders need their setup
    // data then.
    if (!opened || avcodec_parameters_to_context(opened.get(), track.stream->codecpar) < 0
        || avcodec_open2(opened.get(), track.codec, nullptr) < 0)
        return nullptr;
    return opened;
}

} // namespace vt::MovieOpen
