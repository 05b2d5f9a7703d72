#include "previews/ThumbnailService.h"

#include "library/LibraryServices.h"
#include "metadata/MediaFormats.h"
#include "metadata/MediaKind.h"
#include "metadata/PictureSources.h"
#include "previews/PictureShrink.h"
#include "previews/ThumbnailStore.h"

#include <QImageReader>

namespace vt {

namespace {

// Enough threads for the highest ceiling; the slots do the bounding.
constexpr int kPoolThreads = 8;

std::optional<QImage> decodedFile(const QString& path, double maxPixel)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid()) {
        const int side = PictureShrink::cap(maxPixel, size.width(), size.height());
        if (side > 0 && side < std::max(size.width(), size.height()))
            reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));
    }
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

std::optional<QImage> picture(const QString& path, double maxPixel, PreviewSource& source)
{
    const QString type = MediaFormats::pathExtension(path);
    switch (MediaKind::of(path).value) {
    case MediaKind::video:
        return MediaFormats::firstVideoFrame(MediaFormats::avAsset(path), maxPixel);
    case MediaKind::document:
        if (type == QLatin1String("pdf") || type == QLatin1String("ai"))
            return MediaFormats::pdfFirstPage(path, maxPixel);
        return std::nullopt;
    case MediaKind::audio:
    case MediaKind::model3D:
        return std::nullopt;
    case MediaKind::image:
        break;
    }
    if (MediaFormats::rawExtensions().contains(type)) {
        if (auto preview = MediaFormats::rawPreview(path, int(maxPixel), 1)) {
            source.kind = PreviewKind::loading;
            return preview;
        }
    }
    return decodedFile(path, maxPixel);
}

} // namespace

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

std::optional<ThumbnailService::Result> ThumbnailService::make(
    const QString& path, double maxPixel, bool* decodeFailed)
{
    *decodeFailed = false;
    const auto& unreachable = LibraryServices::shared().driveKnownUnreachable;
    if (unreachable && unreachable(path))
        return std::nullopt;
    PreviewSource source;
    const std::optional<QImage> found = picture(path, maxPixel, source);
    if (!found || found->isNull()) {
        *decodeFailed = true;
        return std::nullopt;
    }
    const QImage image = PictureShrink::downscaled(*found, maxPixel);
    const auto encoded = ThumbnailStore::encode(image);
    if (!encoded)
        return std::nullopt;
    return Result { image, encoded->data, encoded->ext, false, source };
}

void ThumbnailService::generate(const QString& path, double maxPixel, bool /*firstPass*/, Done done)
{
    // A first pass would try a preview stored in the file before a full read;
    // that is worth it only on network drives, which are read whole here.
    auto job = [this, path, maxPixel, done = std::move(done)] {
        bool failed = false;
        std::optional<Result> result = maker(path, maxPixel, &failed);
        if (failed) {
            std::lock_guard guard(m_lock);
            m_decodeFailures.insert(path);
        }
        release();
        done(std::move(result));
    };
    std::lock_guard guard(m_lock);
    if (m_active < m_maxConcurrent) {
        ++m_active;
        launch(std::move(job));
    } else {
        m_waiters.push_back(std::move(job));
    }
}

void ThumbnailService::setMaxConcurrent(int ceiling)
{
    const int value = ceiling >= 2 ? ceiling : 1;
    std::lock_guard guard(m_lock);
    if (value == m_maxConcurrent)
        return;
    const bool raised = value > m_maxConcurrent;
    m_maxConcurrent = value;
    if (!raised)
        return;
    while (!m_waiters.empty() && m_active < m_maxConcurrent) {
        auto job = std::move(m_waiters.back());
        m_waiters.pop_back();
        ++m_active;
        launch(std::move(job));
    }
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

void ThumbnailService::launch(std::function<void()> job)
{
    m_pool.start(std::move(job));
}

// The slot passes to the newest waiter, unless the ceiling was lowered meanwhile.
void ThumbnailService::release()
{
    std::lock_guard guard(m_lock);
    if (m_active > m_maxConcurrent || m_waiters.empty()) {
        --m_active;
        return;
    }
    auto job = std::move(m_waiters.back());
    m_waiters.pop_back();
    launch(std::move(job));
}

} // namespace vt
