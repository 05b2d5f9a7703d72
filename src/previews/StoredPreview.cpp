/*
 * Finds a smaller picture inside a JPEG or HEIC file and decides whether it can stand in for the
 * photo. The JPEG path collects candidate bytes from the header layout, skips gain maps, and tests
 * the others for orientation and shape, trimming flat bands where that restores the photo's shape.
 * The largest candidate that passes is turned upright and returned; if none passes, the refusal
 * with the greatest weight is reported. The HEIC path tests just the largest thumbnail. The tag
 * tests at the end judge whether a photo is unedited, which decides if some previews without an
 * orientation tag are accepted.
 */
#include "previews/StoredPreview.h"

#include "capture/CaptureMoment.h"
#include "library/Orientation.h"
#include "metadata/ContentType.h"
#include "metadata/MediaFormats.h"
#include "metadata/ReadAhead.h"
#include "platform/RegularFile.h"
#include "previews/HeifPicture.h"
#include "previews/JpegDecode.h"

#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>

#include <turbojpeg.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <set>

namespace vt::StoredPreview {

namespace {

constexpr double kShapeSlack = 0.015;
const QChar kTimes(0x00D7);

QString sizeText(int w, int h)
{
    return QString::number(w) + kTimes + QString::number(h);
}

bool sameShape(double a, double b)
{
    return b > 0 && std::abs(a - b) / b <= kShapeSlack;
}

struct Candidate {
    QByteArray bytes;
    // Set only for the EXIF thumbnail, from the photo's own header; other candidates rely on a tag
    // inside their bytes.
    std::optional<int> orientation;
    QString label;
};

// Pixel size and own orientation of JPEG preview bytes; none when they are no readable JPEG.
struct PreviewFacts {
    int width = 0;
    int height = 0;
    std::optional<int> orientation;
};

std::optional<PreviewFacts> previewFacts(const QByteArray& bytes)
{
    if (bytes.size() < 5 || !bytes.startsWith("\xFF\xD8"))
        return std::nullopt;
    tjhandle handle = tjInitDecompress();
    if (!handle)
        return std::nullopt;
    int w = 0, h = 0, sub = 0, cs = 0;
    const int failed = tjDecompressHeader3(handle, reinterpret_cast<const unsigned char*>(bytes.constData()),
        (unsigned long)bytes.size(), &w, &h, &sub, &cs);
    tjDestroy(handle);
    if (failed != 0)
        return std::nullopt;
    PreviewFacts facts { w, h, std::nullopt };
    ReadAhead in(bytes);
    // Copied only when a tag is really present, so that "untagged" stays distinct from a stated
    // orientation of 1. The orientation rule in `examineJPEG` depends on that difference.
    if (const auto head = JPEGHead::layout(in); head && head->orientationTagged)
        facts.orientation = head->orientation;
    return facts;
}

std::optional<QImage> decodeWhole(const QByteArray& bytes)
{
    return JpegDecode::decode(bytes, 0, 1);
}

struct Refused {
    PreviewRefusal reason;
    QString detail;
    // The preview's longer side, or 0 when its size could not be read. It ranks refusals, so the
    // one reported concerns the largest preview.
    int weight = 0;
};

// Strips spaces and tabs only; a line break at either end stays.
std::optional<QString> trimmed(QString text)
{
    qsizetype a = 0, b = text.size();
    while (a < b && (text[a] == u' ' || text[a] == u'\t'))
        ++a;
    while (b > a && (text[b - 1] == u' ' || text[b - 1] == u'\t'))
        --b;
    return text.mid(a, b - a);
}

} // namespace

const QSet<QString>& jpegKinds()
{
    static const QSet<QString> set { QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe") };
    return set;
}

const QSet<QString>& heicKinds()
{
    static const QSet<QString> set { QStringLiteral("heic"), QStringLiteral("heif") };
    return set;
}

// The extension wins whenever there is one, whatever the content. With neither an extension nor a
// known content type the name is empty, and `examine` then returns an empty result.
QString typeName(const QString& filePath)
{
    const QString ext = MediaFormats::pathExtension(filePath).toLower();
    if (!ext.isEmpty())
        return ext;
    return ContentType::known(filePath).value_or(QString()).toLower();
}

Examined examine(const QString& filePath)
{
    const QString type = typeName(filePath);
    if (jpegKinds().contains(type))
        return examineJPEG(filePath);
    if (heicKinds().contains(type))
        return examineHEIC(filePath);
    // Other types give neither a picture nor a refusal, which tells the caller there was nothing
    // to judge.
    return {};
}

// Walks the marker segments after the start marker and searches the APP1 and APP2 payloads for a
// known identifier. Malformed or truncated data ends the walk with false, so such bytes stay
// candidates and are judged by the later steps.
bool isGainMap(const QByteArray& bytes)
{
    if (bytes.size() < 5 || quint8(bytes[0]) != 0xFF || quint8(bytes[1]) != 0xD8)
        return false;
    static const QByteArrayList ids { "HDRGainMap", "hdr-gain-map", "hdrgm:", "urn:iso:std:iso:ts:21496:-1",
        "apple:photo:2020:aux:hdrgainmap" };
    qsizetype p = 2;
    for (int pass = 0; pass < 100; ++pass) {
        if (bytes.size() - p < 4 || quint8(bytes[p]) != 0xFF)
            return false;
        const quint8 marker = quint8(bytes[p + 1]);
        // A marker may be preceded by extra 0xFF fill bytes; step over one and look again.
        if (marker == 0xFF) {
            p += 1;
            continue;
        }
        // These markers stand alone, with no length field to read.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            p += 2;
            continue;
        }
        // The end marker, or the start of the scan: compressed picture data follows the latter and
        // is not searched.
        if (marker == 0xD9 || marker == 0xDA)
            return false;
        // Big-endian, and it counts its own two bytes. With 00 10 the length is 16, the payload 14
        // bytes, and the next marker starts 18 bytes after this one. A length below 2 would make
        // the payload size negative, hence the check below.
        const qsizetype length = (quint8(bytes[p + 2]) << 8) | quint8(bytes[p + 3]);
        if (length < 2 || p + 2 + length > bytes.size())
            return false;
        if (marker == 0xE1 || marker == 0xE2) {
            const QByteArrayView payload(bytes.constData() + p + 4, length - 2);
            for (const QByteArray& id : ids)
                if (payload.indexOf(id) >= 0)
                    return true;
        }
        p += 2 + length;
    }
    return false;
}

// Tries the total size of every run of neighbouring segments after the MPF segment as a
// displacement, and accepts one only if all tested previews then start and end with JPEG markers.
std::optional<std::int64_t> mpfShift(ReadAhead& in, const JPEGHead::Layout& layout)
{
    QList<JPEGHead::MPFPreview> tested;
    for (const auto& p : layout.mpfPreviews)
        if (p.length > 4)
            tested.append(p);
    if (tested.isEmpty() || layout.segmentsAfterMPF.isEmpty())
        return std::nullopt;
    // Sizes 100, 40 and 7 give the sums 100, 140, 147, 40, 47 and 7. A set, so that two runs of
    // equal length count as one displacement and not as an ambiguity.
    std::set<std::int64_t> sums;
    const auto& sizes = layout.segmentsAfterMPF;
    for (qsizetype a = 0; a < sizes.size(); ++a) {
        std::int64_t sum = 0;
        for (qsizetype b = a; b < sizes.size(); ++b) {
            sum += sizes[b];
            sums.insert(sum);
        }
    }
    std::optional<std::int64_t> holding;
    for (const std::int64_t d : sums) {
        bool holds = true;
        for (const auto& p : tested) {
            // Checking both ends guards against a start marker that merely happens to lie at the
            // displaced offset.
            const auto startBytes = in.bytes(p.offset + std::uint64_t(d), 2);
            const auto endBytes = in.bytes(p.offset + std::uint64_t(d) + std::uint64_t(p.length) - 2, 2);
            if (!startBytes || startBytes->size() < 2 || *startBytes != QByteArray("\xFF\xD8", 2) || !endBytes
                || endBytes->size() < 2 || *endBytes != QByteArray("\xFF\xD9", 2)) {
                holds = false;
                break;
            }
        }
        if (!holds)
            continue;
        // A second displacement fits as well, so neither can be relied on.
        if (holding)
            return std::nullopt;
        holding = d;
    }
    return holding;
}

// Measures flat bands on two opposite edges of a preview whose shape differs from the photo's.
// Gives none when the shapes already agree or the preview is under 16 pixels on a side; otherwise
// `fits` tells whether the bands account for the difference. Example: a 160x120 preview of a
// 6000x4000 photo should show 160 / 1.5 = 106.67 lines of picture, leaving bands of 6.67 lines at
// top and bottom.
std::optional<Bands> findBands(const QImage& preview, int photoW, int photoH)
{
    const int w = preview.width(), h = preview.height();
    if (photoW <= 0 || photoH <= 0 || w < 16 || h < 16)
        return std::nullopt;
    const double P = double(photoW) / photoH;
    if (std::abs(double(w) / h - P) / P <= kShapeSlack)
        return std::nullopt;
    const QImage rgb = preview.convertToFormat(QImage::Format_RGBX8888);
    if (rgb.isNull())
        return std::nullopt;
    Bands b;
    // A photo wider in shape than its preview leaves bands at top and bottom, otherwise at left
    // and right. From here on a "line" runs parallel to the bands, so one set of code serves both
    // cases.
    b.tall = P > double(w) / h;
    const int n = b.tall ? h : w;
    const int along = b.tall ? w : h;
    auto pixel = [&](int line, int i) -> QRgb { return b.tall ? rgb.pixel(i, line) : rgb.pixel(line, i); };
    // JPEG compression leaves noise even in flat areas, so each channel may differ by up to 32.
    auto matches = [](QRgb a, QRgb c) {
        return std::abs(qRed(a) - qRed(c)) <= 32 && std::abs(qGreen(a) - qGreen(c)) <= 32
            && std::abs(qBlue(a) - qBlue(c)) <= 32;
    };
    auto lineMatches = [&](int line, QRgb reference) {
        for (int i = 0; i < along; ++i)
            if (!matches(pixel(line, i), reference))
                return false;
        return true;
    };
    // Stops each count at the middle, so a preview of a single colour does not count all its lines
    // from both edges.
    const int cap = n / 2;
    auto count = [&](int from, int step) {
        // Each line is compared with the edge's first pixel and not with its neighbour, so a slow
        // gradient cannot pass as one flat band.
        const QRgb reference = pixel(from, 0);
        if (!lineMatches(from, reference))
            return 0;
        int c = 0;
        for (int line = from; c < cap && line >= 0 && line < n && lineMatches(line, reference); line += step)
            ++c;
        return c;
    };
    b.first = count(0, 1);
    b.last = count(n - 1, -1);
    const double c = b.tall ? w / P : h * P;
    const double band = (n - c) / 2;
    // In the 6.67-line example each band must count 4 to 8 lines and the two may differ by at most
    // 2. Dark picture content next to a band can lengthen the count, and a blurred band edge can
    // shorten it.
    b.fits = b.first > 0 && b.last > 0 && std::abs(b.first - b.last) <= 2 && band >= 1 && b.first >= band - 3
        && b.last >= band - 3 && b.first <= band + 1.5 && b.last <= band + 1.5;
    // The cut follows the computed band, not the counted lines: 6.67 gives start 7 and kept 107,
    // leaving 160x107. Taking the minimum keeps the cut inside the preview after rounding.
    const double startRounded = std::round(band);
    b.start = startRounded < 1 ? 0 : int(startRounded);
    b.kept = std::min(n - b.start, int(std::round(c)));
    return b;
}

std::optional<QImage> oriented(const QImage& picture, int orientation)
{
    // Orientation 1 and values outside 1 to 8 leave the picture as it is; only a failed turn gives
    // none.
    if (orientation <= 1 || orientation > 8)
        return picture;
    QImage upright = Orientation::applying(orientation, picture);
    if (upright.isNull())
        return std::nullopt;
    return upright;
}

Examined examineJPEG(const QString& filePath)
{
    const RegularFile file = RegularFile::open(filePath);
    if (!file)
        return { std::nullopt, PreviewRefusal::unreadable, QStringLiteral("the file could not be opened") };
    ReadAhead in(file.descriptor());
    const std::optional<JPEGHead::Layout> layout = JPEGHead::layout(in);
    if (!layout)
        return { std::nullopt, PreviewRefusal::unreadable, QStringLiteral("not a JPEG inside") };
    const int W = layout->width, H = layout->height;
    if (W <= 0 || H <= 0)
        return { std::nullopt, PreviewRefusal::unreadable,
            QStringLiteral("no picture size before the picture data") };

    QList<Candidate> candidates;
    // Collect the candidates, EXIF thumbnail first. The size limits bound how much is read into
    // memory, and a short read drops the candidate.
    if (const auto& t = layout->exifThumb; t && t->length >= 1 && t->length <= kLargestExifThumbnail) {
        const auto bytes = in.bytes(t->offset, t->length);
        if (bytes && bytes->size() == t->length)
            candidates.append({ *bytes, t->orientation, QStringLiteral("EXIF thumbnail") });
    }
    std::optional<std::int64_t> shift;
    bool shiftWorkedOut = false;
    for (const auto& p : layout->mpfPreviews) {
        if (p.length < 1 || p.length > kLargestMPFPreview)
            continue;
        const auto bytes = in.bytes(p.offset, p.length);
        if (bytes && bytes->size() == p.length && p.length >= 3 && bytes->startsWith("\xFF\xD8")) {
            candidates.append({ *bytes, std::nullopt, QStringLiteral("MPF large thumbnail") });
            continue;
        }
        // Worked out at most once, and only when a preview has no JPEG start at its stated offset,
        // because it tests many positions in the file.
        if (!shiftWorkedOut) {
            shift = mpfShift(in, *layout);
            shiftWorkedOut = true;
        }
        // Zero stands for "no displacement found", since moving by nothing would read the same
        // bytes again.
        const std::int64_t d = shift.value_or(0);
        if (d != 0) {
            const auto moved = in.bytes(p.offset + std::uint64_t(d), p.length);
            if (moved && moved->size() == p.length) {
                candidates.append({ *moved, std::nullopt,
                    QStringLiteral("MPF large thumbnail (index displaced ") + QString::number(d)
                        + QStringLiteral(" bytes)") });
                continue;
            }
        }
        // Kept although these bytes do not start a JPEG or are too short: the loop below refuses
        // them as unreadable, so the failure is reported and not lost.
        const auto again = in.bytes(p.offset, p.length);
        if (again && again->size() == p.length)
            candidates.append({ *again, std::nullopt, QStringLiteral("MPF large thumbnail") });
    }
    if (candidates.isEmpty()) {
        // A photo that names no preview is an ordinary case without a refusal; one that names
        // previews which cannot be read is refused.
        if (!layout->exifThumb && layout->mpfPreviews.isEmpty())
            return {};
        return { std::nullopt, PreviewRefusal::unreadable,
            QStringLiteral("its stored preview could not be read") };
    }

    const bool unedited = isUnedited(layout->tags);
    const double A = double(W) / H;
    const bool square = std::abs(A - 1) <= kShapeSlack;
    const int photoLong = std::max(W, H);
    const int photoOrientation = layout->orientation;
    const QString photoSize = QStringLiteral(" for ") + sizeText(W, H);

    std::optional<Found> best;
    std::optional<Refused> refusal;
    auto refuse = [&](PreviewRefusal reason, const QString& detail, int weight) {
        // On equal weight the earlier refusal stays.
        if (!refusal || weight > refusal->weight)
            refusal = Refused { reason, detail, weight };
    };
    // The orientation rule, for a preview of the photo's shape.
    auto orientationRefuses = [&](bool untagged) {
        // Orientations 2 to 4 keep width and height in place, so the shape cannot show whether an
        // untagged preview was already turned. Orientations 5 to 8 swap the sides: for a 4000x3000
        // photo an already turned preview is upright, 120x160, and fails the shape test by itself.
        // A square photo hides that too, so there anything but 1 is doubtful. A photo that passes
        // `isUnedited` is exempt.
        return untagged && !unedited
            && (photoOrientation == 2 || photoOrientation == 3 || photoOrientation == 4
                || (square && photoOrientation != 1));
    };

    for (const Candidate& candidate : candidates) {
        // Skipped without a refusal, because a gain map is not a picture of the photo.
        if (isGainMap(candidate.bytes))
            continue;
        const std::optional<PreviewFacts> facts = previewFacts(candidate.bytes);
        if (!facts) {
            refuse(PreviewRefusal::unreadable,
                QStringLiteral("its ") + candidate.label + QStringLiteral(" is not a readable JPEG"), 0);
            continue;
        }
        const int pw = facts->width, ph = facts->height;
        const int weight = std::max(pw, ph);
        const QString S = sizeText(pw, ph) + photoSize;
        // The tag from the photo's header takes precedence over one inside the preview's bytes.
        const std::optional<int> own = candidate.orientation ? candidate.orientation : facts->orientation;
        const bool untagged = !own.has_value();
        auto orientationDetail = [&] {
            return candidate.label + u' ' + S + QStringLiteral(" (photo ") + QString::number(photoOrientation)
                + QStringLiteral(", preview ") + (own ? QString::number(*own) : QStringLiteral("untagged"))
                + (unedited ? QString() : QStringLiteral(", not certainly unedited")) + u')';
        };
        // The preview gets the photo's turn further down, so a different tag would leave it
        // wrongly turned. Refused here, before any decoding.
        if (own && *own != photoOrientation) {
            refuse(PreviewRefusal::orientation, orientationDetail(), weight);
            continue;
        }
        QImage used;
        bool trimmedBands = false;
        if (pw > 0 && ph > 0 && sameShape(double(pw) / ph, A)) {
            if (orientationRefuses(untagged)) {
                refuse(PreviewRefusal::orientation, orientationDetail(), weight);
                continue;
            }
            const auto decoded = decodeWhole(candidate.bytes);
            if (!decoded) {
                refuse(PreviewRefusal::unreadable,
                    QStringLiteral("its ") + candidate.label + QStringLiteral(" could not be decoded"),
                    weight);
                continue;
            }
            used = *decoded;
        } else {
            // Another shape is acceptable only if flat bands explain it, and finding them needs
            // the pixels. A failed decode here therefore also ends as a crop refusal.
            const auto decoded = decodeWhole(candidate.bytes);
            const auto bands = decoded ? findBands(*decoded, W, H) : std::nullopt;
            if (!bands || !bands->fits) {
                refuse(PreviewRefusal::crop, candidate.label + u' ' + S, weight);
                continue;
            }
            const QRect keep = bands->tall ? QRect(0, bands->start, decoded->width(), bands->kept)
                                           : QRect(bands->start, 0, bands->kept, decoded->height());
            const QImage cropped = decoded->copy(keep);
            // Rounding to whole lines can shift the ratio, noticeably so in small previews, so the
            // trimmed picture must pass the shape test again.
            if (cropped.isNull() || cropped.width() <= 0 || cropped.height() <= 0
                || !sameShape(double(cropped.width()) / cropped.height(), A)) {
                refuse(PreviewRefusal::crop, candidate.label + u' ' + S, weight);
                continue;
            }
            // Applied only now because the rule presumes the photo's shape, which the trimmed
            // picture has just been shown to have.
            if (orientationRefuses(untagged)) {
                refuse(PreviewRefusal::orientation, orientationDetail(), weight);
                continue;
            }
            used = cropped;
            trimmedBands = true;
        }
        const std::optional<QImage> upright = oriented(used, photoOrientation);
        if (!upright) {
            refuse(PreviewRefusal::other,
                QStringLiteral("its ") + candidate.label + QStringLiteral(" could not be turned"), weight);
            continue;
        }
        const int longSide = std::max(used.width(), used.height());
        // Only a strictly larger picture replaces the best one, so on a tie the earlier candidate
        // stays, the EXIF thumbnail ahead of the MPF ones.
        if (best && longSide <= best->longSide)
            continue;
        QString source = candidate.label;
        if (trimmedBands)
            source += QStringLiteral(" (bands trimmed)");
        if (untagged && unedited && (photoOrientation == 2 || photoOrientation == 3 || photoOrientation == 4))
            source += QStringLiteral(" (untagged, unedited photo)");
        best = Found { *upright, longSide, photoLong, source };
    }
    if (best) {
        // The preview's size is given as turned, the photo's as stored, so with orientations 5 to
        // 8 the two read with their sides swapped.
        const QString detail
            = best->source + u' ' + sizeText(best->image.width(), best->image.height()) + photoSize;
        return { best, std::nullopt, detail };
    }
    if (refusal)
        return { std::nullopt, refusal->reason, refusal->detail };
    // Every other way out of the loop sets `best` or `refusal`, so all candidates were gain maps.
    return { std::nullopt, std::nullopt, QStringLiteral("only an HDR gain map") };
}

// libheif shows the photo and its thumbnails with the container's turns
// applied, so the thumbnails carry the photo's orientation and the shapes are
// compared as shown.
Examined examineHEIC(const QString& filePath)
{
    const std::optional<HeifPicture::Facts> facts = HeifPicture::facts(filePath);
    if (!facts)
        return { std::nullopt, PreviewRefusal::unreadable, QStringLiteral("not a readable HEIC inside") };
    const int W = facts->size.width(), H = facts->size.height();
    if (facts->thumbnails.isEmpty() || W <= 0 || H <= 0)
        return {};
    QSize chosen;
    // Picks the thumbnail with the longest side. A default QSize is invalid, so the first one with
    // a real size is always taken.
    for (const QSize& t : facts->thumbnails)
        if (t.width() > 0 && t.height() > 0
            && (!chosen.isValid()
                || std::max(t.width(), t.height()) > std::max(chosen.width(), chosen.height())))
            chosen = t;
    if (!chosen.isValid())
        return { std::nullopt, PreviewRefusal::unreadable,
            QStringLiteral("its thumbnail’s size is not readable") };
    const int tLong = std::max(chosen.width(), chosen.height());
    const QString S = QStringLiteral("HEIC thumbnail ") + sizeText(chosen.width(), chosen.height())
        + QStringLiteral(" for ") + sizeText(W, H);
    // A thumbnail no smaller than the photo is not a reduced version of it.
    if (tLong >= std::max(W, H))
        return { std::nullopt, PreviewRefusal::other,
            QStringLiteral("its thumbnail is as large as the photo") };
    if (!sameShape(double(chosen.width()) / chosen.height(), double(W) / H))
        return { std::nullopt, PreviewRefusal::crop, S };
    const std::optional<QImage> picture = HeifPicture::thumbnail(filePath, tLong);
    if (!picture)
        return { std::nullopt, PreviewRefusal::unreadable,
            QStringLiteral("its thumbnail could not be decoded") };
    const int w = picture->width(), h = picture->height();
    // The decoded picture is checked again, as its size may differ from the listed one: it must
    // not exceed the chosen long side and must still have the photo's shape.
    if (std::max(w, h) > tLong || w <= 0 || h <= 0 || !sameShape(double(w) / h, double(W) / H))
        return { std::nullopt, PreviewRefusal::crop,
            QStringLiteral("HEIC thumbnail came back ") + sizeText(w, h) + QStringLiteral(" for ")
                + sizeText(W, H) };
    return { Found { *picture, std::max(w, h), std::max(W, H), QStringLiteral("HEIC thumbnail") },
        std::nullopt,
        QStringLiteral("HEIC thumbnail ") + sizeText(w, h) + QStringLiteral(" for ") + sizeText(W, H) };
}

// ---- The unedited-photo test

std::optional<qint64> exifSeconds(const QString& text)
{
    // "2023:05:14 10:20:30" is exactly 19 characters, so anything after the seconds is cut off.
    // Turning every non-digit into a space accepts any separators.
    QString head = text.left(19);
    for (QChar& c : head)
        if (!c.isDigit())
            c = u' ';
    QList<qint64> numbers;
    for (const QString& part : head.split(u' ', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 n = part.toLongLong(&ok);
        if (ok)
            numbers.append(n);
    }
    // A blank date has too few numbers, and "0000:00:00 00:00:00" fails on the year.
    if (numbers.size() < 6 || numbers[0] < 1901)
        return std::nullopt;
    // Out-of-range parts carry over, as a calendar does.
    QDateTime date(QDate(int(numbers[0]), 1, 1), QTime(0, 0), Qt::UTC);
    // Starting from 1 January, "2023:02:30" becomes 1 February plus 29 days, which is 2 March. UTC
    // has no clock changes, so the difference between two such times is exact.
    date = date.addMonths(int(numbers[1] - 1)).addDays(numbers[2] - 1);
    date = date.addSecs(numbers[3] * 3600 + numbers[4] * 60 + numbers[5]);
    if (!date.isValid())
        return std::nullopt;
    return date.toSecsSinceEpoch();
}

// Tells whether a software tag looks like a camera's or phone's own firmware. Rejections come
// first, so "Preview version 2" is refused for its name although its version pattern would match.
// Text that matches no pattern is refused too.
bool isDeviceSoftware(const QString& raw, const QString& model)
{
    const QString text = trimmed(raw).value_or(QString());
    if (text.isEmpty())
        return false;
    if (CaptureMoment::isEditingApp(text))
        return false;
    static const QStringList words { QStringLiteral("photos"), QStringLiteral("preview"),
        QStringLiteral("windows"), QStringLiteral("google"), QStringLiteral("instagram"),
        QStringLiteral("editor"), QStringLiteral("adobe"), QStringLiteral("apple image"),
        QStringLiteral("quicktime"), QStringLiteral("exiftool"), QStringLiteral("image capture") };
    const QString lower = text.toLower();
    for (const QString& word : words)
        if (lower.contains(word))
            return false;
    static const QRegularExpression bareVersion(QStringLiteral("^\\d+(\\.\\d+){1,3}$"));
    static const QRegularExpression versionWord(QStringLiteral("\\b(ver\\.?|version|firmware|fw)\\s?v?\\d"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression vVersion(
        QStringLiteral("^v\\d+(\\.\\d+)+$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression digit(QStringLiteral("\\d"));
    static const QRegularExpression hdrPlus(QStringLiteral("^HDR\\+ \\d"));
    static const QRegularExpression code(QStringLiteral("^[A-Z0-9]{10,16}$"));
    if (bareVersion.match(text).hasMatch() || versionWord.match(text).hasMatch()
        || vVersion.match(text).hasMatch())
        return true;
    const bool hasDigit = digit.match(text).hasMatch();
    // The digit may belong to the model name itself: with model "X100" the text "X100" is enough.
    if (!model.isEmpty() && text.contains(model, Qt::CaseInsensitive) && hasDigit)
        return true;
    if (hdrPlus.match(text).hasMatch())
        return true;
    // A build code of 10 to 16 capitals and digits needs at least one digit, so "ABCDEFGHI1"
    // passes and the plain word "ABCDEFGHIJ" does not.
    if (code.match(text).hasMatch())
        return hasDigit;
    return false;
}

// Answers true only when nothing in the tags speaks against it; make and model must both be
// present. A wrong true would let a wrongly turned preview through, a wrong false merely refuses
// one.
bool isUnedited(const JPEGHead::PhotoTags& tags)
{
    if (!tags.make || tags.make->isEmpty() || !tags.model || tags.model->isEmpty())
        return false;
    // An absent software tag is no objection, but an empty one fails in `isDeviceSoftware`. An
    // empty XMP creator tool, by contrast, is ignored below.
    if (tags.software && !isDeviceSoftware(*tags.software, *tags.model))
        return false;
    if (tags.xmpCreatorTool && !tags.xmpCreatorTool->isEmpty()
        && !isDeviceSoftware(*tags.xmpCreatorTool, *tags.model))
        return false;
    if (tags.photoshopIRB || tags.xmpEditHistory)
        return false;
    // With either date absent there is nothing to compare, so the earlier tests decide. Dates that
    // are present but unreadable count as doubt and give false.
    if (!tags.modifyDate || !tags.dateTimeOriginal)
        return true;
    const auto modified = exifSeconds(*tags.modifyDate);
    const auto original = exifSeconds(*tags.dateTimeOriginal);
    if (!modified || !original)
        return false;
    // Allows for a file written just after the shot: 10:20:30 and 10:20:32 agree, 10:20:33 does
    // not.
    return std::abs(*modified - *original) <= 2;
}

} // namespace vt::StoredPreview
