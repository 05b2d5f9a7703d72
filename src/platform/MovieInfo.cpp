/*
 * Reads a movie's length, tracks and metadata from its container, and separately tests whether its
 * sound can be decoded. Reading walks the streams once, keeping the first real video track and
 * every audio track, and turns FFmpeg's codec ids and tags into four-character codes with the
 * first letter in the highest byte. The sound test opens a decoder and feeds it packets until a
 * frame comes out. Both silence the libraries' log before they open the file.
 */
#include "platform/MovieInfo.h"

#include "platform/MovieOpen.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/log.h>
}

#include <cmath>
#include <memory>
#include <mutex>

namespace vt {

namespace {

// Taking an array of five characters makes the compiler reject names that are not exactly four
// letters long. "avc1" becomes 0x61766331; the casts to quint8 keep a character above 127 from
// spilling sign bits into the others.
constexpr quint32 code(const char (&s)[5])
{
    return quint32(quint8(s[0])) << 24 | quint32(quint8(s[1])) << 16 | quint32(quint8(s[2])) << 8
        | quint8(s[3]);
}

// FFmpeg keeps tags with their first letter in the lowest byte.
quint32 fromTag(unsigned int tag)
{
    // The bytes are reversed: FFmpeg's 0x31637661 for "avc1" becomes 0x61766331, the same value
    // code() makes.
    return quint32(tag & 0xFF) << 24 | quint32((tag >> 8) & 0xFF) << 16 | quint32((tag >> 16) & 0xFF) << 8
        | quint32(tag >> 24);
}

quint32 audioCode(const AVCodecParameters& p)
{
    // The codec decides first here and the container's tag is only the fallback, so the same sound
    // gets the same code in different containers. The listed uncompressed formats share one code
    // whatever their sample size or byte order.
    switch (p.codec_id) {
    case AV_CODEC_ID_AAC:
        return code("aac ");
    case AV_CODEC_ID_MP3:
        return code(".mp3");
    case AV_CODEC_ID_AC3:
        return code("ac-3");
    case AV_CODEC_ID_EAC3:
        return code("ec-3");
    case AV_CODEC_ID_ALAC:
        return code("alac");
    case AV_CODEC_ID_FLAC:
        return code("flac");
    case AV_CODEC_ID_OPUS:
        return code("opus");
    case AV_CODEC_ID_PCM_S16LE:
    case AV_CODEC_ID_PCM_S16BE:
    case AV_CODEC_ID_PCM_S24LE:
    case AV_CODEC_ID_PCM_S24BE:
    case AV_CODEC_ID_PCM_S32LE:
    case AV_CODEC_ID_PCM_S32BE:
    case AV_CODEC_ID_PCM_F32LE:
    case AV_CODEC_ID_PCM_F32BE:
    case AV_CODEC_ID_PCM_U8:
        return code("lpcm");
    default:
        return fromTag(p.codec_tag);
    }
}

quint32 videoCode(const AVCodecParameters& p)
{
    // For video the container's own tag wins, as it can tell apart variants of one codec. The
    // codec's usual code stands in only for a track without a tag, and 0 means neither is known.
    if (p.codec_tag)
        return fromTag(p.codec_tag);
    switch (p.codec_id) {
    case AV_CODEC_ID_H264:
        return code("avc1");
    case AV_CODEC_ID_HEVC:
        return code("hvc1");
    case AV_CODEC_ID_MPEG4:
        return code("mp4v");
    default:
        return 0;
    }
}

// The libraries' complaints about damaged files are not for the user.
void quietLogs()
{
    // The log level is one setting for the whole process, so setting it once is enough, and
    // call_once lets several threads arrive here together.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

} // namespace

std::optional<MovieInfo> MovieInfo::read(const QString& filePath, const QString& typeCode)
{
    quietLogs();
    const MovieOpen::Input owned = MovieOpen::input(filePath, typeCode);
    if (!owned)
        return std::nullopt;
    AVFormatContext* context = owned.get();
    // Track facts come from the headers; probing stays short.
    context->probesize = 1 << 20;
    context->max_analyze_duration = 0;
    if (avformat_find_stream_info(context, nullptr) < 0)
        return std::nullopt;

    MovieInfo info;
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
        info.duration = double(context->duration) / AV_TIME_BASE;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        const AVCodecParameters* p = stream->codecpar;
        // Cover art is stored as a video stream with a single picture, so it is skipped; otherwise
        // it could be taken for the movie's track.
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && !info.video
            && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            Video video;
            video.width = p->width;
            video.height = p->height;
            video.fourCC = videoCode(*p);
            // The average rate is preferred and the libraries' guessed base rate is used when
            // there is none. 30000/1001 gives about 29.97; a rate with a zero part leaves the
            // field unset.
            const AVRational rate
                = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
            if (rate.num > 0 && rate.den > 0)
                video.frameRate = av_q2d(rate);
            size_t size = 0;
            const auto* matrix = reinterpret_cast<const int32_t*>(
                av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size));
            // The matrix has nine numbers in rows of three, so 36 bytes are needed. The four used
            // are 16.16 fixed point: 65536 is 1.0 and -65536 is -1.0. Indexes 3 and 4 begin the
            // second row.
            if (matrix && size >= 9 * sizeof(int32_t)) {
                video.a = matrix[0] / 65536.0;
                video.b = matrix[1] / 65536.0;
                video.c = matrix[3] / 65536.0;
                video.d = matrix[4] / 65536.0;
            }
            info.video = video;
        } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
            info.audio << Audio { audioCode(*p) };
        }
    }
    const AVDictionaryEntry* entry = nullptr;
    // Each call goes on from the entry passed in, so the loop starts from null and ends when null
    // comes back.
    while ((entry = av_dict_get(context->metadata, "", entry, AV_DICT_IGNORE_SUFFIX)))
        info.metadata << qMakePair(QString::fromUtf8(entry->key), QString::fromUtf8(entry->value));
    return info;
}

bool MovieInfo::firstAudioDecodes(const QString& filePath)
{
    quietLogs();
    const MovieOpen::Input input = MovieOpen::input(filePath, QString());
    const std::optional<MovieOpen::Track> audio = MovieOpen::bestTrack(input, AVMEDIA_TYPE_AUDIO);
    // With no track there is nothing to open, and a track whose decoder does not open counts as
    // sound that does not decode.
    const MovieOpen::Decoder codec = audio ? MovieOpen::decoder(*audio) : nullptr;
    if (!codec)
        return false;
    AVFormatContext* context = input.get();
    const int index = audio->index;
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(
        av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(
        av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
    // A damaged stream is given a few hundred packets, not the whole file.
    for (int tries = 0; tries < 500 && av_read_frame(context, packet.get()) >= 0; ++tries) {
        // Packets of other tracks count toward the limit too. A packet the decoder refuses does
        // not end the test; the next one is tried.
        const bool ours = packet->stream_index == index;
        const bool sent = ours && avcodec_send_packet(codec.get(), packet.get()) >= 0;
        av_packet_unref(packet.get());
        if (sent && avcodec_receive_frame(codec.get(), frame.get()) >= 0)
            return true;
    }
    // Decoders may hold back their first frame, so a short track may give one only when drained.
    avcodec_send_packet(codec.get(), nullptr);
    return avcodec_receive_frame(codec.get(), frame.get()) >= 0;
}

} // namespace vt
