/*
 * Opens a movie, finds its best video track and feeds that track's packets to a decoder until one
 * frame comes out, which is converted to a QImage. The simplest path stops at the first frame and
 * leaves it as stored. The timed path asks a callback which moment is wanted, seeks to a key frame
 * before it, decodes forward until a frame is close enough and then applies the track's rotation;
 * the poster is that path with a fixed rule for the moment. A failed step gives an empty result.
 */
#include "platform/MovieFrames.h"

#include "platform/MovieOpen.h"

#include <QTransform>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <memory>

namespace vt::MovieFrames {

namespace {

// av_packet_free takes the address of a pointer and nulls it; here that is the parameter's own
// copy, which is enough as the unique_ptr is letting go anyway.
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ScaleDeleter {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

std::optional<QImage> toImage(const AVFrame* frame)
{
    if (frame->width <= 0 || frame->height <= 0)
        return std::nullopt;
    // Source and target sizes are equal, so only the pixel format changes and the cheapest scaler
    // loses nothing.
    std::unique_ptr<SwsContext, ScaleDeleter> scale(
        sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width, frame->height,
            AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr));
    if (!scale)
        return std::nullopt;
    // BGRA bytes are QImage's 32-bit ARGB on a little-endian machine.
    QImage image(frame->width, frame->height, QImage::Format_ARGB32);
    if (image.isNull())
        return std::nullopt;
    uint8_t* planes[4] = { image.bits(), nullptr, nullptr, nullptr };
    // The stride comes from the image, not from width times four, so the rows land where QImage
    // expects them.
    const int strides[4] = { int(image.bytesPerLine()), 0, 0, 0 };
    if (sws_scale(scale.get(), frame->data, frame->linesize, 0, frame->height, planes, strides) <= 0)
        return std::nullopt;
    return image;
}

} // namespace

std::optional<QImage> firstFrame(const QString& filePath, const QString& typeCode)
{
    const MovieOpen::Input input = MovieOpen::input(filePath, typeCode);
    // An input that failed to open is passed on unchecked, as bestTrack answers it with no track;
    // the one check of the decoder below thus covers all three steps.
    const std::optional<MovieOpen::Track> video = MovieOpen::bestTrack(input, AVMEDIA_TYPE_VIDEO);
    const MovieOpen::Decoder decoder = video ? MovieOpen::decoder(*video) : nullptr;
    if (!decoder)
        return std::nullopt;
    const int stream = video->index;
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    if (!packet || !frame)
        return std::nullopt;

    auto received = [&]() -> bool { return avcodec_receive_frame(decoder.get(), frame.get()) == 0; };
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        const bool ours = packet->stream_index == stream;
        const int sent = ours ? avcodec_send_packet(decoder.get(), packet.get()) : 0;
        // The packet is reused by the next read, so its data is released here whether or not it
        // was ours; the decoder keeps what it needs by itself.
        av_packet_unref(packet.get());
        if (ours && sent < 0 && sent != AVERROR(EAGAIN))
            return std::nullopt;
        if (ours && received())
            return toImage(frame.get());
    }
    // Decoders that hold frames back give them up when drained.
    avcodec_send_packet(decoder.get(), nullptr);
    if (received())
        return toImage(frame.get());
    return std::nullopt;
}

std::optional<QImage> posterFrame(const QString& filePath, const QString& typeCode, double* atSeconds)
{
    // A tenth of the movie, at most a second in; the start when the length is unknown.
    return frameAt(
        filePath,
        [](double duration) {
            // A 4 s movie gives 0.4 s, a 60 s movie is capped at 1 s.
            return std::isfinite(duration) && duration > 0 ? std::min(duration / 10, 1.0) : 0;
        },
        typeCode, atSeconds);
}

std::optional<QImage> frameAt(const QString& filePath, const std::function<double(double duration)>& when,
    const QString& typeCode, double* atSeconds)
{
    const MovieOpen::Input input = MovieOpen::input(filePath, typeCode);
    const std::optional<MovieOpen::Track> video = MovieOpen::bestTrack(input, AVMEDIA_TYPE_VIDEO);
    if (!video)
        return std::nullopt;
    const int stream = video->index;
    AVStream* track = video->stream;
    // The container's length is counted in AV_TIME_BASE units, so 2500000 becomes 2.5 s; an
    // unknown or negative one becomes 0 before the callback sees it.
    const double duration = input->duration > 0 ? double(input->duration) / AV_TIME_BASE : 0;
    const double asked = when(duration);
    // The callback may return anything: NaN, infinity and negative times become the start. The
    // caller gets this cleaned value, even when decoding fails later.
    const double wanted = std::isfinite(asked) && asked > 0 ? asked : 0;
    if (atSeconds)
        *atSeconds = wanted;
    const MovieOpen::Decoder decoder = MovieOpen::decoder(*video);
    if (!decoder)
        return std::nullopt;
    const double base = av_q2d(track->time_base);
    // The seek wants ticks of the track's time base: 1 s at 1/512 is tick 512. Seeking backward
    // lands on a key frame at or before it, from which decoding can start. The result is not
    // checked, since the loop below works from any earlier position, just more slowly.
    if (wanted > 0 && base > 0)
        av_seek_frame(input.get(), stream, int64_t(wanted / base), AVSEEK_FLAG_BACKWARD);
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    if (!packet || !frame)
        return std::nullopt;
    std::optional<QImage> picture;
    // Frames half a second before the wanted time or later will do.
    auto take = [&]() -> bool {
        // One packet may yield no frame or several, so the decoder is emptied after each packet.
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            const int64_t pts = frame->best_effort_timestamp;
            // A frame without a usable time counts as being at the wanted time and so ends the
            // search.
            const double t = pts == AV_NOPTS_VALUE || base <= 0 ? wanted : pts * base;
            // The first frame is kept as a fallback for a movie that has none in reach; other
            // early frames are decoded but not converted. With 10 s wanted, a frame at 9.4 s is
            // passed over and one at 9.5 s ends the search.
            if (t + 0.5 >= wanted || !picture) {
                picture = toImage(frame.get());
                if (t + 0.5 >= wanted)
                    return true;
            }
        }
        return false;
    };
    bool done = false;
    while (!done && av_read_frame(input.get(), packet.get()) >= 0) {
        const bool ours = packet->stream_index == stream;
        const int sent = ours ? avcodec_send_packet(decoder.get(), packet.get()) : 0;
        av_packet_unref(packet.get());
        if (ours && sent < 0 && sent != AVERROR(EAGAIN))
            break;
        if (ours)
            done = take();
    }
    if (!done) {
        // At the end of the file, or after a decoder error, a null packet makes the decoder hand
        // out the frames it still holds.
        avcodec_send_packet(decoder.get(), nullptr);
        take();
    }
    if (!picture)
        return std::nullopt;
    // The track's display matrix turns the stored frame the way the movie is shown.
    if (const uint8_t* matrix = av_stream_get_side_data(track, AV_PKT_DATA_DISPLAYMATRIX, nullptr)) {
        const double degrees = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
        if (std::isfinite(degrees)) {
            // FFmpeg gives the angle counterclockwise and Qt turns clockwise, hence the minus. The
            // mask brings negative turns into 0 to 3: -90 gives 1, and 90 gives -1, which becomes
            // 3, a turn by 270 degrees.
            const int quarter = int(std::lround(-degrees / 90.0)) & 3;
            if (quarter != 0)
                picture = picture->transformed(QTransform().rotate(90.0 * quarter));
        }
    }
    return picture;
}

} // namespace vt::MovieFrames
