/*
 * Reads and writes HEIC pictures through libheif, holding each library object in an owner that
 * also counts it. File reads go through `openPrimary`, which runs `ready`, opens the container and
 * fetches its main picture; `decoded` then turns a handle into an image with its own pixels. The
 * in-memory `decode` and `encode` run `ready` and pass on to `decodeNow` and `encodeNow`. The
 * object count and the one-time setup are the only state shared between calls.
 */
#include "previews/HeifPicture.h"

#include "platform/RegularFile.h"
#include "previews/PictureShrink.h"

#include <QFile>

#include <libheif/heif.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace vt::HeifPicture {

// These two skip `ready` because `ready` itself calls them: entering the same `call_once` again
// from inside it would deadlock.
std::optional<QByteArray> encodeNow(const QImage& image, int quality);
std::optional<QImage> decodeNow(const QByteArray& bytes, double maxPixel);

namespace {

// Every context, handle, image and encoder made here, counted until released.
std::atomic<int> liveCount { 0 };

struct ContextFree {
    void operator()(heif_context* c) const { heif_context_free(c), --liveCount; }
};
struct HandleFree {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h), --liveCount; }
};
struct ImageFree {
    void operator()(heif_image* i) const { heif_image_release(i), --liveCount; }
};
struct EncoderFree {
    void operator()(heif_encoder* e) const { heif_encoder_release(e), --liveCount; }
};
using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<heif_image_handle, HandleFree>;
using Image = std::unique_ptr<heif_image, ImageFree>;
using Encoder = std::unique_ptr<heif_encoder, EncoderFree>;

// Takes ownership of a raw pointer and counts it. Null is not counted, which matches the owners,
// whose deleters do not run for null. An object put into an owner without passing through here
// would push the count too low.
template <typename Owner> Owner adopt(typename Owner::pointer raw)
{
    if (raw)
        ++liveCount;
    return Owner(raw);
}

// The library's plugins and the codecs' tables are set up on first use, which
// is not safe from several threads at once: one small encode and decode first,
// on one thread.
void ready()
{
    static std::once_flag once;
    // Other threads arriving during the setup block here until it is done.
    std::call_once(once, [] {
        heif_init(nullptr);
        QImage tiny(16, 16, QImage::Format_RGB888);
        tiny.fill(Qt::gray);
        // The results are thrown away and a failure is ignored. Where the small encode fails,
        // there are no bytes and the small decode does not run.
        if (const std::optional<QByteArray> bytes = encodeNow(tiny, 50))
            (void)decodeNow(*bytes, 16);
    });
}

Context newContext()
{
    Context context = adopt<Context>(heif_context_alloc());
    // Set before any bytes are read, so that the limit already applies while the container is
    // parsed.
    if (context)
        heif_context_set_maximum_image_size_limit(context.get(), 32768);
    return context;
}

Context openFile(const QString& filePath)
{
    const RegularFile file = RegularFile::open(filePath);
    Context context = newContext();
    if (!file || !context)
        return {};
    // The library opens the name once, here, and keeps its own stream.
    if (heif_context_read_from_file(context.get(), file.handOver().toLatin1().constData(), nullptr).code
        != heif_error_Ok)
        return {};
    return context;
}

Handle primary(heif_context* context)
{
    heif_image_handle* handle = nullptr;
    if (heif_context_get_primary_image_handle(context, &handle).code != heif_error_Ok)
        return {};
    return adopt<Handle>(handle);
}

// The file's primary picture, with the context it lives in.
struct Primary {
    // Members are destroyed in reverse order, so the context must be declared first to outlive the
    // handle.
    Context context;
    Handle handle; // released before its context
};

std::optional<Primary> openPrimary(const QString& filePath)
{
    ready();
    Primary opened { openFile(filePath), {} };
    if (!opened.context)
        return std::nullopt;
    opened.handle = primary(opened.context.get());
    if (!opened.handle)
        return std::nullopt;
    return opened;
}

// The picture's stored thumbnails that open, in their order; none where it
// claims none or 64 or more.
std::vector<Handle> thumbnailsOf(heif_image_handle* picture)
{
    std::vector<Handle> thumbnails;
    const int count = heif_image_handle_get_number_of_thumbnails(picture);
    if (count <= 0 || count >= 64)
        return thumbnails;
    QList<heif_item_id> ids(count);
    const int got = heif_image_handle_get_list_of_thumbnail_IDs(picture, ids.data(), count);
    // Goes by the number of ids the library filled in, which may be below `count`. A thumbnail
    // that does not open is skipped, so positions in the result need not match those in the
    // container.
    for (int i = 0; i < got; ++i) {
        heif_image_handle* thumb = nullptr;
        if (heif_image_handle_get_thumbnail(picture, ids[i], &thumb).code != heif_error_Ok)
            continue;
        thumbnails.push_back(adopt<Handle>(thumb));
    }
    return thumbnails;
}

std::optional<QImage> decoded(const heif_image_handle* handle, double maxPixel, bool* tooLarge = nullptr)
{
    const qint64 width = heif_image_handle_get_width(handle);
    const qint64 height = heif_image_handle_get_height(handle);
    if (width <= 0 || height <= 0)
        return std::nullopt;
    // Checked on the claimed size, before the costly decode. 12000 x 10000 is exactly 120,000,000
    // and passes; 12001 x 10000 is refused. `tooLarge` is only ever set to true here, so the
    // caller must start it at false.
    if (width * height > kLargestPixels) {
        if (tooLarge)
            *tooLarge = true;
        return std::nullopt;
    }
    heif_image* raw = nullptr;
    // The same flag picks the chroma asked of the library and the `QImage` format below; the two
    // must agree on 4 or 3 bytes per pixel.
    const bool alpha = heif_image_handle_has_alpha_channel(handle);
    if (heif_decode_image(handle, &raw, heif_colorspace_RGB,
            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr)
            .code
        != heif_error_Ok)
        return std::nullopt;
    const Image image = adopt<Image>(raw);
    const int w = heif_image_get_width(raw, heif_channel_interleaved);
    const int h = heif_image_get_height(raw, heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(raw, heif_channel_interleaved, &stride);
    if (!plane || w <= 0 || h <= 0)
        return std::nullopt;
    // Borrows the plane without copying it. The rows lie `stride` bytes apart, which may be more
    // than the pixels need.
    const QImage view(plane, w, h, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    QImage picture = PictureShrink::downscaled(view, maxPixel);
    // When the shrink hands back the same pixels, they still belong to `image`, which is released
    // on return. The copy keeps the result from pointing at freed memory.
    if (picture.constBits() == view.constBits())
        picture = view.copy();
    return picture;
}

bool isHeifBrand(const QByteArray& brand)
{
    static const char* const brands[]
        = { "heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1", "avif" };
    for (const char* b : brands)
        if (brand == b)
            return true;
    return false;
}

} // namespace

bool looksLikeHeif(const QByteArray& head)
{
    // Bytes 0 to 3 are the box size, 4 to 7 its type and 8 to 11 the major brand. The compatible
    // brands that follow are not looked at, and fewer than 12 bytes give false.
    return head.size() >= 12 && head.mid(4, 4) == "ftyp" && isHeifBrand(head.mid(8, 4));
}

// Reads sizes from the handles only; no pixels are decoded.
std::optional<Facts> facts(const QString& filePath)
{
    const std::optional<Primary> opened = openPrimary(filePath);
    if (!opened)
        return std::nullopt;
    heif_image_handle* picture = opened->handle.get();
    Facts result;
    result.size = QSize(heif_image_handle_get_width(picture), heif_image_handle_get_height(picture));
    for (const Handle& thumb : thumbnailsOf(picture))
        result.thumbnails.append(
            QSize(heif_image_handle_get_width(thumb.get()), heif_image_handle_get_height(thumb.get())));
    return result;
}

std::optional<QImage> decode(const QString& filePath, double maxPixel, bool* tooLarge)
{
    const std::optional<Primary> opened = openPrimary(filePath);
    return opened ? decoded(opened->handle.get(), maxPixel, tooLarge) : std::nullopt;
}

std::optional<QImage> decodeNow(const QByteArray& bytes, double maxPixel)
{
    // The context reads straight from `bytes` without a copy, so the array must stay alive and
    // unchanged until the context is freed. That happens before this returns, and the resulting
    // image has its own pixels.
    Context context = newContext();
    if (!context
        || heif_context_read_from_memory_without_copy(
               context.get(), bytes.constData(), size_t(bytes.size()), nullptr)
                .code
            != heif_error_Ok)
        return std::nullopt;
    Handle handle = primary(context.get());
    return handle ? decoded(handle.get(), maxPixel) : std::nullopt;
}

std::optional<QImage> thumbnail(const QString& filePath, int maxLongSide)
{
    const std::optional<Primary> opened = openPrimary(filePath);
    if (!opened)
        return std::nullopt;
    // Points into `thumbnails` and owns nothing, so that list must live until the decode is done.
    const heif_image_handle* best = nullptr;
    int bestSide = 0;
    const std::vector<Handle> thumbnails = thumbnailsOf(opened->handle.get());
    for (const Handle& thumb : thumbnails) {
        const int side
            = std::max(heif_image_handle_get_width(thumb.get()), heif_image_handle_get_height(thumb.get()));
        // With sides of 160, 320 and 512 and a limit of 400, the 320 one wins. Of equal sides the
        // first stays. If none fits, the result is none; the main picture is not tried instead.
        if (side <= maxLongSide && side > bestSide) {
            bestSide = side;
            best = thumb.get();
        }
    }
    return best ? decoded(best, maxLongSide) : std::nullopt;
}

// Builds a container in memory: picks an HEVC encoder, copies the pixels into a library image,
// encodes that and collects the written bytes. Any alpha is lost in the conversion to RGB888.
std::optional<QByteArray> encodeNow(const QImage& image, int quality)
{
    if (image.isNull())
        return std::nullopt;
    Context context = newContext();
    if (!context)
        return std::nullopt;
    heif_encoder* rawEncoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder).code
        != heif_error_Ok)
        return std::nullopt;
    const Encoder encoder = adopt<Encoder>(rawEncoder);
    // The results of these settings are not checked, so an encoder that does not know one of the
    // options still encodes.
    heif_encoder_set_lossy_quality(rawEncoder, quality);
    // Small pictures: speed matters more than the last bytes.
    heif_encoder_set_parameter(rawEncoder, "preset", "ultrafast");
    heif_encoder_set_parameter(rawEncoder, "tu-intra-depth", "1");
    // Pictures are encoded several at once: one thread each, no pools of threads per encoder.
    heif_encoder_set_parameter(rawEncoder, "x265:pools", "none");
    heif_encoder_set_parameter(rawEncoder, "x265:frame-threads", "1");
    // HEVC works on even sizes; an odd edge is padded by the encoder.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    heif_image* raw = nullptr;
    if (heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &raw)
            .code
        != heif_error_Ok)
        return std::nullopt;
    const Image picture = adopt<Image>(raw);
    if (heif_image_add_plane(raw, heif_channel_interleaved, rgb.width(), rgb.height(), 8).code
        != heif_error_Ok)
        return std::nullopt;
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(raw, heif_channel_interleaved, &stride);
    if (!plane)
        return std::nullopt;
    // Copied row by row because the two row lengths can differ. A `QImage` row of 5 pixels holds
    // 15 bytes of colour but takes up 16, and the plane has a stride of its own.
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(plane + qsizetype(y) * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
    if (heif_context_encode_image(context.get(), raw, rawEncoder, nullptr, nullptr).code != heif_error_Ok)
        return std::nullopt;
    QByteArray bytes;
    heif_writer writer;
    writer.writer_api_version = 1;
    // A plain C callback cannot capture, so the target array arrives through `userdata`. Each call
    // appends, which keeps the result whole if the library writes in several pieces.
    writer.write = [](heif_context*, const void* data, size_t size, void* userdata) {
        static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
        return heif_error { heif_error_Ok, heif_suberror_Unspecified, "" };
    };
    if (heif_context_write(context.get(), &writer, &bytes).code != heif_error_Ok || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

int liveObjects()
{
    // One count for all threads, so calls running elsewhere show up in it too.
    return liveCount;
}

std::optional<QImage> decode(const QByteArray& bytes, double maxPixel)
{
    ready();
    return decodeNow(bytes, maxPixel);
}

std::optional<QByteArray> encode(const QImage& image, int quality)
{
    ready();
    return encodeNow(image, quality);
}

} // namespace vt::HeifPicture
