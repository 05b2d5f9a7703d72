/*
 * Makes the picture of a document or 3D model by trying sources in a fixed order, then turning the
 * result. `image` sends models on to `modelImage`, and both end in `turned`. The gate stands
 * apart: neither picture function calls it directly. Its counters, queue and grants share one
 * mutex, and each `acquire` needs one matching `release`.
 */
#include "previews/DocumentPicture.h"

#include "filestate/FileStateCheck.h"
#include "library/Orientation.h"
#include "metadata/MediaKind.h"
#include "metadata/PictureSources.h"
#include "previews/Model3DPicture.h"
#include "previews/StoredPreview.h"
#include "previews/Thumbnailers.h"

namespace vt {

// Never destroyed: picture jobs may still run while the process exits.
DocumentGate& DocumentGate::shared()
{
    static DocumentGate* gate = new DocumentGate;
    return *gate;
}

void DocumentGate::acquire()
{
    std::unique_lock guard(m_lock);
    // Threads queue only while both slots are taken, since `release` hands a slot over without
    // lowering the count.
    if (m_running < kLimit && m_waiting.empty()) {
        ++m_running;
        return;
    }
    const std::uint64_t ticket = ++m_nextTicket;
    m_waiting.push_back(ticket);
    // Waits for its own ticket, so a wake meant for another thread changes nothing. With tickets 1
    // and 2 queued, one release grants 1, and 2 sleeps on.
    m_changed.wait(guard, [&] { return m_granted.contains(ticket); });
    m_granted.remove(ticket);
}

void DocumentGate::release()
{
    std::unique_lock guard(m_lock);
    if (!m_waiting.empty()) {
        // The slot passes to the oldest waiter; `running` stays.
        m_granted.insert(m_waiting.front());
        m_waiting.pop_front();
        // All waiters share one condition variable; waking just one could hit a thread whose
        // ticket was not granted.
        m_changed.notify_all();
        return;
    }
    if (m_running > 0)
        --m_running;
}

int DocumentGate::running() const
{
    std::lock_guard guard(m_lock);
    return m_running;
}

int DocumentGate::waiting() const
{
    std::lock_guard guard(m_lock);
    return int(m_waiting.size());
}

namespace DocumentPicture {

namespace {

std::optional<QImage> turned(std::optional<QImage> picture, int extraTurns)
{
    if (!picture)
        return std::nullopt;
    const QImage result = Orientation::rotate(*picture, extraTurns);
    // A rotation that yields no image falls back to the unturned picture.
    return result.isNull() ? picture : result;
}

} // namespace

std::optional<QImage> modelImage(
    const QString& filePath, double maxPixel, int extraTurns, const std::atomic_bool* cancelled)
{
    const QString type = StoredPreview::typeName(filePath);
    std::optional<QImage> picture;
    if (Model3DPicture::embeddedPictureExtensions().contains(type)) {
        if (FileStateCheck::refusesOpen(filePath))
            return std::nullopt;
        picture = Model3DPicture::embeddedPicture(filePath, maxPixel);
    } else if (Model3DPicture::quickLookExtensions().contains(type)) {
        // A request for 3000 tries 2048, then 512; one for 400 is tried once.
        const double asked = std::min(2048.0, maxPixel);
        picture = Thumbnailers::make(filePath, asked, cancelled);
        if (!picture && asked > 512)
            picture = Thumbnailers::make(filePath, 512, cancelled);
    }
    return turned(picture, extraTurns);
}

std::optional<QImage> image(
    const QString& filePath, double maxPixel, int extraTurns, const std::atomic_bool* cancelled)
{
    if (MediaKind::of(filePath) == MediaKind::model3D)
        return modelImage(filePath, maxPixel, extraTurns, cancelled);
    const QString type = StoredPreview::typeName(filePath);
    std::optional<QImage> picture;
    if ((type == QLatin1String("pdf") || type == QLatin1String("ai"))
        && !FileStateCheck::refusesOpen(filePath))
        picture = MediaFormats::pdfFirstPage(filePath, maxPixel);
    // Also reached when a PDF may not be opened or its first page gives nothing.
    if (!picture)
        picture = Thumbnailers::make(filePath, maxPixel, cancelled);
    return turned(picture, extraTurns);
}

} // namespace DocumentPicture
} // namespace vt
