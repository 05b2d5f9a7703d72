/*
 * Finds a picture's colour model, depth and alpha by trying the JPEG, PNG and HEIF readers in
 * turn, each from the same starting position. A reader checks the signature of its kind first and
 * gives nothing when it does not match, so the next one gets its turn; the device must therefore
 * be able to seek. JPEG markers are gathered in memory for libjpeg-turbo, PNG chunks are parsed
 * here, and libheif fetches what it needs through callbacks. TIFF tag values arrive already read
 * and are only mapped.
 */
#include "platform/PictureFormat.h"

#include <QIODevice>

#include <libheif/heif.h>
#include <turbojpeg.h>

#include <memory>
#include <mutex>

namespace vt {
namespace {

// More than any header a camera or editor writes before the pixels; beyond
// it the bytes are taken for something other than a picture.
constexpr qint64 kLongestHead = 16 * 1024 * 1024;

// Big-endian, as PNG stores its numbers. The cast to quint8 keeps bytes from 0x80 up from being
// sign-extended; the caller makes sure that four bytes stand at the given index.
quint32 be32(const QByteArray& b, qsizetype at)
{
    return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 | quint32(quint8(b[at + 2])) << 8
        | quint32(quint8(b[at + 3]));
}

// The three codes left out lie in the same range but start no frame: 0xC4 defines Huffman tables,
// 0xC8 is reserved and 0xCC sets arithmetic coding conditions.
bool isFrameHeader(quint8 marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The JPEG's markers up to and with the start of its first scan: all that
// libjpeg-turbo reads for the header. The frame's sample precision is kept
// on the way, since an 8-bit build of the library refuses a 12-bit frame.
std::optional<PictureFormat> jpeg(QIODevice& device)
{
    QByteArray head = device.read(2);
    if (head != QByteArrayLiteral("\xFF\xD8"))
        return std::nullopt;
    int precision = 0, components = 0;
    for (;;) {
        const QByteArray marker = device.read(2);
        if (marker.size() < 2 || quint8(marker[0]) != 0xFF)
            return std::nullopt;
        head += marker;
        const quint8 code = quint8(marker[1]);
        if (code == 0xFF) {
            // Fill bytes before a marker.
            head.chop(1);
            // The second 0xFF may itself begin the marker, so it is read again: FF FF DA is taken
            // as FF FF, then as FF DA. With the one byte chopped, head stays an exact copy of the
            // input.
            device.seek(device.pos() - 1);
            continue;
        }
        // These markers stand alone; reading a length after them would swallow the next marker.
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7))
            continue;
        const QByteArray lengthBytes = device.read(2);
        if (lengthBytes.size() < 2)
            return std::nullopt;
        // The length counts its own two bytes, so 2 is the least it can be: 00 11 gives 17, which
        // leaves a body of 15 bytes.
        const int length = quint8(lengthBytes[0]) << 8 | quint8(lengthBytes[1]);
        if (length < 2 || head.size() + length > kLongestHead)
            return std::nullopt;
        const QByteArray body = device.read(length - 2);
        if (body.size() < length - 2)
            return std::nullopt;
        head += lengthBytes + body;
        // A frame's body opens with one byte of precision and two each for height and width, which
        // puts the component count at index 5.
        if (isFrameHeader(code) && body.size() >= 6) {
            precision = quint8(body[0]);
            components = quint8(body[5]);
        }
        // Compressed pixel data follows the start of a scan, so the walk by lengths has to end
        // here.
        if (code == 0xDA)
            break;
        if (code == 0xD9)
            return std::nullopt;
    }
    // Precision is still 0 when a scan began without a usable frame header, so that case ends here
    // too.
    if (precision != 8 && precision != 12 && precision != 16)
        return std::nullopt;
    PictureFormat format;
    format.depth = precision;
    if (precision != 8) {
        // Only the component count tells the model here.
        if (components == 1)
            format.colorModel = QStringLiteral("Gray");
        else if (components == 4)
            format.colorModel = QStringLiteral("CMYK");
        else
            format.colorModel = QStringLiteral("RGB");
        return format;
    }
    // Only 8-bit frames come this far. The library works out the colour space from the gathered
    // markers; both of its four-colour answers, CMYK and YCCK, count as CMYK.
    const std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitDecompress(), tjDestroy);
    if (!handle)
        return std::nullopt;
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle.get(), reinterpret_cast<const unsigned char*>(head.constData()),
            static_cast<unsigned long>(head.size()), &width, &height, &subsampling, &colorspace)
        != 0)
        return std::nullopt;
    switch (colorspace) {
    case TJCS_GRAY:
        format.colorModel = QStringLiteral("Gray");
        break;
    case TJCS_CMYK:
    case TJCS_YCCK:
        format.colorModel = QStringLiteral("CMYK");
        break;
    default:
        format.colorModel = QStringLiteral("RGB");
        break;
    }
    return format;
}

// The header chunk, then the chunks before the pixel data for a transparency chunk.
std::optional<PictureFormat> png(QIODevice& device)
{
    if (device.read(8) != QByteArrayLiteral("\x89PNG\r\n\x1A\n"))
        return std::nullopt;
    // Length, type, 13 bytes of data and the checksum. The data starts at index 8, after width and
    // height comes the bit depth at 16, then the colour type at 17. Reading the checksum as well
    // leaves the device at the next chunk.
    const QByteArray header = device.read(8 + 13 + 4);
    if (header.size() < 25 || header.mid(4, 4) != "IHDR" || be32(header, 0) != 13)
        return std::nullopt;
    const int bits = quint8(header[16]);
    const int type = quint8(header[17]);
    PictureFormat format;
    format.depth = bits;
    switch (type) {
    case 0:
        format.colorModel = QStringLiteral("Gray");
        break;
    case 2:
        format.colorModel = QStringLiteral("RGB");
        break;
    case 3:
        // Palette entries are 8-bit colours whatever the index width.
        format.colorModel = QStringLiteral("RGB");
        format.depth = 8;
        break;
    case 4:
        format.colorModel = QStringLiteral("Gray");
        format.hasAlpha = true;
        break;
    case 6:
        format.colorModel = QStringLiteral("RGB");
        format.hasAlpha = true;
        break;
    default:
        return std::nullopt;
    }
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16)
        return std::nullopt;
    // A colour type with alpha of its own needs no search, and the count bounds the walk through a
    // file made of many tiny chunks. Running out of chunks or data is no failure: the header has
    // already given the rest.
    for (int chunk = 0; chunk < 1000 && !format.hasAlpha; ++chunk) {
        const QByteArray at = device.read(8);
        if (at.size() < 8)
            break;
        const QByteArray kind = at.mid(4, 4);
        if (kind == "IDAT" || kind == "IEND")
            break;
        if (kind == "tRNS")
            format.hasAlpha = true;
        // The 4 is the checksum after the chunk's data. The length is widened first, since adding
        // 4 to a 32-bit value near its maximum would wrap around to a small skip.
        const qint64 skip = qint64(be32(at, 0)) + 4;
        if (!device.seek(device.pos() + skip))
            break;
    }
    return format;
}

// libheif reads the boxes it needs through the device.
struct HeifDevice {
    QIODevice* device;
    // Where the picture begins on the device. libheif counts positions from 0 at that point, so
    // the callbacks add or subtract this.
    qint64 base;
};

const heif_reader* heifReader()
{
    // The callbacks capture nothing and so convert to plain function pointers; what differs
    // between pictures travels in the user pointer, and one table serves all calls.
    static const heif_reader reader = {
        1,
        [](void* user) -> int64_t {
            auto* d = static_cast<HeifDevice*>(user);
            return d->device->pos() - d->base;
        },
        [](void* data, size_t size, void* user) -> int {
            auto* d = static_cast<HeifDevice*>(user);
            return d->device->read(static_cast<char*>(data), qint64(size)) == qint64(size) ? 0 : 1;
        },
        [](int64_t position, void* user) -> int {
            auto* d = static_cast<HeifDevice*>(user);
            return d->device->seek(d->base + position) ? 0 : 1;
        },
        [](int64_t target, void* user) -> heif_reader_grow_status {
            auto* d = static_cast<HeifDevice*>(user);
            return target <= d->device->size() - d->base ? heif_reader_grow_status_size_reached
                                                         : heif_reader_grow_status_size_beyond_eof;
        },
    };
    return &reader;
}

std::optional<PictureFormat> heif(QIODevice& device)
{
    // Peeking leaves the position alone, so device.pos() is still the start of the picture when it
    // becomes the base below.
    const QByteArray start = device.peek(32);
    if (start.size() < 12 || start.mid(4, 4) != "ftyp"
        || heif_check_filetype(reinterpret_cast<const uint8_t*>(start.constData()), int(start.size()))
            == heif_filetype_no)
        return std::nullopt;
    static std::once_flag once;
    // Runs once in the process, whichever thread gets here first; others arriving meanwhile wait
    // until it is done.
    std::call_once(once, [] { heif_init(nullptr); });
    const std::unique_ptr<heif_context, void (*)(heif_context*)> context(
        heif_context_alloc(), heif_context_free);
    if (!context)
        return std::nullopt;
    heif_context_set_maximum_image_size_limit(context.get(), 32768);
    HeifDevice user { &device, device.pos() };
    if (heif_context_read_from_reader(context.get(), heifReader(), &user, nullptr).code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* raw = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &raw).code != heif_error_Ok || !raw)
        return std::nullopt;
    // Declared after the context, so the handle is released before the context is freed.
    const std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> handle(
        raw, heif_image_handle_release);
    const int bits = heif_image_handle_get_luma_bits_per_pixel(handle.get());
    if (bits <= 0)
        return std::nullopt;
    PictureFormat format;
    // Colour pictures decode to RGB; the handle says nothing of a grey one.
    format.colorModel = QStringLiteral("RGB");
    format.depth = bits;
    format.hasAlpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    return format;
}

} // namespace

std::optional<PictureFormat> PictureFormat::read(QIODevice& device)
{
    const qint64 start = device.pos();
    for (auto reader : { jpeg, png, heif }) {
        if (!device.seek(start))
            return std::nullopt;
        if (auto format = reader(device))
            return format;
    }
    return std::nullopt;
}

std::optional<PictureFormat> PictureFormat::ofTiff(
    int photometric, int bitsPerSample, const QList<int>& extraSamples)
{
    PictureFormat format;
    // The numbers are values of the TIFF tag: 3 is a palette and 6 is YCbCr, both counted as RGB;
    // 5 is separated inks, and 8 to 10 are the Lab encodings.
    switch (photometric) {
    case 0:
    case 1:
        format.colorModel = QStringLiteral("Gray");
        break;
    case 2:
    case 3:
    case 6:
        format.colorModel = QStringLiteral("RGB");
        break;
    case 5:
        format.colorModel = QStringLiteral("CMYK");
        break;
    case 8:
    case 9:
    case 10:
        format.colorModel = QStringLiteral("Lab");
        break;
    default:
        return std::nullopt;
    }
    // Palette entries are shown as 8-bit colours whatever the index width, as for PNG.
    format.depth = photometric == 3 ? 8 : bitsPerSample;
    // 1 and 2 are associated and unassociated alpha; 0 is other data.
    format.hasAlpha = extraSamples.contains(1) || extraSamples.contains(2);
    return format;
}

} // namespace vt
