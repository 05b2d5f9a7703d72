#include "previews/ThumbnailService.h"

#include "details/AudioInfo.h"
#include "filestate/FileStateCheck.h"
#include "library/ThumbnailStore.h"
#include "metadata/MediaFormats.h"
#include "metadata/MediaKind.h"
#include "metadata/PictureSources.h"
#include "platform/EmbeddedPreview.h"
#include "platform/MovieFrames.h"
#include "platform/RegularFile.h"
#include "previews/DocumentPicture.h"
#include "previews/HeifPicture.h"
#include "previews/JpegDecode.h"
#include "previews/Model3DPicture.h"
#include "previews/PictureEncoding.h"
#include "previews/PictureShrink.h"
#include "previews/PreviewCopy.h"
#include "previews/StoredPreview.h"
#include "previews/Thumbnailers.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace vt {

namespace {

// Enough threads for the highest ceiling; the slots do the bounding.
constexpr int kPoolThreads = 8;
constexpr qint64 kLargestPixels = 250'000'000;

bool isCancelled(const std::atomic_bool* flag)
{
    return flag && flag->load();
}

bool refused(const QString& path)
{
    return FileStateCheck::refusesOpen(path).has_value();
}

bool onNetworkDrive(const QString& path)
{
    const auto& hook = PreviewCopy::shared().onNetworkDrive;
    return hook ? hook(path) : isOnNetworkDrive(path);
}

// A thumbnailer run holding a slot of the document gate.
std::optional<QImage> gatedThumbnailer(
    const QString& path, double maxPixel, const std::atomic_bool* cancelled)
{
    DocumentGate::shared().acquire();
    std::optional<QImage> picture = Thumbnailers::make(path, maxPixel, cancelled);
    DocumentGate::shared().release();
    return picture;
}

struct Found {
    std::optional<QImage> picture;
    PreviewSource source;
    bool provisional = false;
};

Found imagePicture(const ThumbnailService::Request& request, int job)
{
    const QString& path = request.path;
    const QString type = StoredPreview::typeName(path);
    Found found;
    if (MediaFormats::rawExtensions().contains(type) && !refused(path)) {
        if (auto preview = MediaFormats::rawPreview(path, int(request.maxPixel), 1)) {
            PreviewWork::shared().kind(job, PreviewKind::loading);
            found.picture = preview;
            found.source = { PreviewKind::loading, PreviewSource::Outcome::notTried, {}, {} };
            return found;
        }
    }
    if (request.firstPass
        && (StoredPreview::jpegKinds().contains(type) || StoredPreview::heicKinds().contains(type))
        && onNetworkDrive(path)) {
        StoredPreview::Examined examined;
        if (refused(path))
            examined = { std::nullopt, PreviewRefusal::other, QStringLiteral("not read") };
        else
            examined = StoredPreview::examine(path);
        if (examined.found) {
            const auto& preview = *examined.found;
            const bool final
                = preview.longSide >= std::min(preview.photoLongSide, StoredPreview::largestTile.load());
            const PreviewKind kind = final ? PreviewKind::loading : PreviewKind::enlarging;
            PreviewWork::shared().kind(job, kind);
            found.picture = preview.image;
            found.provisional = !final;
            found.source = { kind, final ? PreviewSource::Outcome::used : PreviewSource::Outcome::enlarged,
                {}, examined.detail };
            return found;
        }
        found.source.kind = PreviewKind::creating;
        if (examined.refusal) {
            found.source.outcome = PreviewSource::Outcome::refused;
            found.source.refusal = *examined.refusal;
        } else {
            found.source.outcome = PreviewSource::Outcome::noneStored;
        }
        found.source.detail = examined.detail;
    }
    PreviewWork::shared().kind(job, PreviewKind::creating);
    const std::optional<QString> copy = PreviewCopy::shared().local(path, request.cancelled);
    const QString& read = copy ? *copy : path;
    // Our own decoders first: a thumbnailer is a process per picture, kept for
    // the types they cannot read. A picture they refuse as too large is not
    // handed on: a thumbnailer would try it whole.
    bool tooLarge = false;
    found.picture
        = refused(read) ? std::nullopt : ThumbnailService::decodeImageFile(read, request.maxPixel, &tooLarge);
    if (!found.picture && !tooLarge && !isCancelled(request.cancelled))
        found.picture = Thumbnailers::make(read, request.maxPixel, request.cancelled);
    if (copy)
        PreviewCopy::remove(*copy);
    return found;
}

} // namespace

std::optional<QImage> ThumbnailService::videoPoster(const QString& path, double maxPixel)
{
    if (refused(path))
        return std::nullopt;
    const MovieAsset asset = MediaFormats::avAsset(path);
    std::optional<QImage> frame = MovieFrames::posterFrame(asset.path, asset.typeCode);
    if (frame)
        return PictureShrink::downscaled(*frame, maxPixel);
    return MediaFormats::firstVideoFrame(asset, maxPixel);
}

std::optional<QImage> ThumbnailService::decodeImageFile(const QString& path, double maxPixel, bool* tooLarge)
{
    const RegularFile regular = RegularFile::open(path);
    QFile file;
    if (!regular.attach(file))
        return std::nullopt;
    const QByteArray head = file.peek(16);
    if (head.startsWith("\xFF\xD8")) {
        file.close();
        return JpegDecode::decodeFile(path, maxPixel, tooLarge);
    }
    if (HeifPicture::looksLikeHeif(head)) {
        file.close();
        return HeifPicture::decode(path, maxPixel, tooLarge);
    }
    QImageReader reader(&file, QFileInfo(path).suffix().toLower().toLatin1());
    reader.setAutoTransform(true);
    // A header that hides its size still cannot make the decoder allocate more.
    reader.setAllocationLimit(EmbeddedPreview::kAllocationLimitMB);
    const QSize size = reader.size();
    if (size.isValid()) {
        if (qint64(size.width()) * size.height() > kLargestPixels) {
            if (tooLarge)
                *tooLarge = true;
            return std::nullopt;
        }
        const int side = PictureShrink::cap(maxPixel, size.width(), size.height());
        if (side > 0 && side < std::max(size.width(), size.height()))
            reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));
    }
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

ThumbnailService::ThumbnailService()
{
    m_pool.setMaxThreadCount(kPoolThreads);
}

ThumbnailService::~ThumbnailService()
{
    {
        std::lock_guard guard(m_lock);
        m_waiters.clear();
    }
    m_pool.waitForDone();
}

ThumbnailService& ThumbnailService::shared()
{
    static ThumbnailService service;
    return service;
}

std::optional<ThumbnailService::Result> ThumbnailService::make(const Request& request, bool* decodeFailed)
{
    *decodeFailed = false;
    const QString& path = request.path;
    const auto& unreachable = request.driveKnownUnreachable;
    if (unreachable && unreachable(path))
        return std::nullopt;
    const int job = PreviewWork::shared().begin();
    struct End {
        int job;
        ~End() { PreviewWork::shared().end(job); }
    } end { job };

    const MediaKind kind = MediaKind::of(path);
    if (kind != MediaKind::image)
        PreviewWork::shared().kind(job, PreviewKind::creating);
    const QString type = StoredPreview::typeName(path);
    const double maxPixel = request.maxPixel;
    Found found;
    switch (kind.value) {
    case MediaKind::video:
        found.picture = videoPoster(path, maxPixel);
        if (!found.picture && !isCancelled(request.cancelled))
            found.picture = Thumbnailers::make(path, maxPixel, request.cancelled);
        break;
    case MediaKind::audio:
        if (!refused(path))
            if (const std::optional<QByteArray> art = AudioInfo::coverArtData(path))
                found.picture = AudioInfo::picture(*art, maxPixel);
        break;
    case MediaKind::model3D:
        if (Model3DPicture::quickLookExtensions().contains(type)) {
            DocumentGate::shared().acquire();
            found.picture = DocumentPicture::modelImage(path, maxPixel, 0, request.cancelled);
            DocumentGate::shared().release();
        } else {
            found.picture = DocumentPicture::modelImage(path, maxPixel, 0, request.cancelled);
        }
        break;
    case MediaKind::document:
        if ((type == QLatin1String("pdf") || type == QLatin1String("ai")) && !refused(path))
            found.picture = MediaFormats::pdfFirstPage(path, maxPixel);
        if (!found.picture && !isCancelled(request.cancelled))
            found.picture = gatedThumbnailer(path, maxPixel, request.cancelled);
        break;
    case MediaKind::image:
        found = imagePicture(request, job);
        break;
    }
    if (!found.picture || found.picture->isNull()) {
        *decodeFailed = !isCancelled(request.cancelled);
        return std::nullopt;
    }
    const QImage image = PictureShrink::downscaled(*found.picture, maxPixel);
    const auto encoded = PictureEncoding::encode(image);
    if (!encoded)
        return std::nullopt;
    return Result { image, encoded->data, encoded->ext, found.provisional, found.source };
}

ThumbnailService::Ticket ThumbnailService::generate(
    const QString& path, double maxPixel, bool firstPass, Done done)
{
    auto ticket = std::make_shared<std::atomic_bool>(false);
    auto job = [this, path, maxPixel, firstPass, ticket, done] {
        std::optional<Result> result;
        bool failed = false;
        if (!ticket->load())
            result
                = maker(Request { path, maxPixel, firstPass, ticket.get(), driveKnownUnreachable }, &failed);
        if (failed && !ticket->load()) {
            std::lock_guard guard(m_lock);
            m_decodeFailures.insert(path);
        }
        release();
        done(std::move(result));
    };
    {
        std::lock_guard guard(m_lock);
        if (m_active >= m_maxConcurrent) {
            m_waiters.push_back(Waiter { ticket, std::move(job), std::move(done) });
            return ticket;
        }
        ++m_active;
    }
    launch(std::move(job));
    return ticket;
}

void ThumbnailService::cancel(const Ticket& ticket)
{
    if (!ticket)
        return;
    ticket->store(true);
    Done done;
    {
        std::lock_guard guard(m_lock);
        for (auto it = m_waiters.begin(); it != m_waiters.end(); ++it)
            if (it->ticket == ticket) {
                done = std::move(it->done);
                m_waiters.erase(it);
                break;
            }
    }
    if (done)
        done(std::nullopt);
}

void ThumbnailService::setMaxConcurrent(int ceiling)
{
    const int value = ceiling >= 2 ? ceiling : 1;
    std::vector<std::function<void()>> freed;
    {
        std::lock_guard guard(m_lock);
        if (value == m_maxConcurrent)
            return;
        const bool raised = value > m_maxConcurrent;
        m_maxConcurrent = value;
        if (!raised)
            return;
        while (!m_waiters.empty() && m_active < m_maxConcurrent) {
            freed.push_back(std::move(m_waiters.back().job));
            m_waiters.pop_back();
            ++m_active;
        }
    }
    for (auto& job : freed)
        launch(std::move(job));
}

int ThumbnailService::maxConcurrent() const
{
    std::lock_guard guard(m_lock);
    return m_maxConcurrent;
}

int ThumbnailService::active() const
{
    std::lock_guard guard(m_lock);
    return m_active;
}

int ThumbnailService::waiting() const
{
    std::lock_guard guard(m_lock);
    return int(m_waiters.size());
}

bool ThumbnailService::takeDecodeFailure(const QString& path)
{
    std::lock_guard guard(m_lock);
    return m_decodeFailures.remove(path);
}

// Never under the lock: the pool may start a thread, which waits on the
// memory map while other threads allocate, and the window asks for slots.
void ThumbnailService::launch(std::function<void()> job)
{
    m_pool.start(std::move(job));
}

// The slot passes to the newest waiter, unless the ceiling was lowered meanwhile.
void ThumbnailService::release()
{
    std::function<void()> job;
    {
        std::lock_guard guard(m_lock);
        if (m_active > m_maxConcurrent || m_waiters.empty()) {
            --m_active;
            return;
        }
        job = std::move(m_waiters.back().job);
        m_waiters.pop_back();
    }
    launch(std::move(job));
}

} // namespace vt
