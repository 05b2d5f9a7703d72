#include "platform/ui/VideoFramePictures.h"

#include "platform/MainDelivery.h"
#include "platform/SerialQueue.h"
#include "platform/ui/VideoFrameScaler.h"

#include <QPointer>
#include <QVideoSink>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <utility>

namespace vt {

// What the owner and the worker share, under the lock.
struct VideoFramePictures::Shared {
    std::mutex mutex;
    MakePicture make;
    std::optional<VideoFrameScaler> scaler; // the worker's, made there
    QVideoFrame pending;
    QSize bounds;
    int turns = 0;
    // Raised when taking stops: a picture of an older generation is dropped.
    quint64 generation = 0;
    bool working = false;
    Counts counts;
};

VideoFramePictures::VideoFramePictures(QObject* parent, MakePicture make)
    : QObject(parent)
    , m_sink(new QVideoSink(this))
    , m_shared(std::make_shared<Shared>())
{
    m_shared->make = std::move(make);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        if (!m_taking || !frame.isValid())
            return;
        {
            std::lock_guard lock(m_shared->mutex);
            ++m_shared->counts.framesIn;
        }
        hand(frame);
    });
}

VideoFramePictures::~VideoFramePictures()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->pending = QVideoFrame();
        ++m_shared->generation;
    }
    m_worker.reset(); // finishes the picture being made, which is then dropped
}

// Keeps the frame for the worker; the worker is woken when it is idle, and
// otherwise takes the latest one when it is done with its picture.
void VideoFramePictures::hand(const QVideoFrame& frame)
{
    m_last = frame;
    std::unique_lock lock(m_shared->mutex);
    // The player's turn is the painter's; the picture is as stored.
    m_shared->turns = (int(frame.rotationAngle()) / 90) & 3;
    m_shared->pending = frame;
    m_shared->bounds = m_bounds;
    if (m_shared->working)
        return;
    m_shared->working = true;
    lock.unlock();
    if (!m_worker)
        m_worker = std::make_unique<SerialQueue>(QStringLiteral("Vantorelle.video-pictures"));
    QPointer<VideoFramePictures> owner(this);
    m_worker->async([shared = m_shared, owner] {
        const bool onMain = MainDelivery::isMainThread();
        for (;;) {
            std::unique_lock lock(shared->mutex);
            QVideoFrame frame = std::exchange(shared->pending, QVideoFrame());
            if (!frame.isValid()) {
                shared->working = false;
                return;
            }
            const QSize bounds = shared->bounds;
            const int turns = shared->turns;
            const quint64 generation = shared->generation;
            lock.unlock();
            QImage picture;
            if (shared->make)
                picture = shared->make(frame, bounds);
            else {
                if (!shared->scaler)
                    shared->scaler.emplace();
                picture = shared->scaler->picture(frame, bounds);
            }
            frame = QVideoFrame(); // the worker holds no buffer of the player's while it waits
            lock.lock();
            if (!picture.isNull()) {
                ++shared->counts.converted;
                shared->counts.pixelsConverted += qint64(picture.width()) * picture.height();
                shared->counts.convertedOnMainThread += onMain ? 1 : 0;
            }
            lock.unlock();
            if (picture.isNull())
                continue;
            MainDelivery::post([shared, owner, picture = std::move(picture), turns, generation] {
                if (!owner)
                    return;
                {
                    std::lock_guard lock(shared->mutex);
                    if (generation != shared->generation || !owner->m_taking)
                        return;
                    ++shared->counts.shown;
                }
                Q_EMIT owner->pictureMade(picture, turns);
            });
        }
    });
}

void VideoFramePictures::setTaking(bool taking)
{
    m_taking = taking;
    if (taking)
        return;
    m_last = QVideoFrame();
    std::lock_guard lock(m_shared->mutex);
    m_shared->pending = QVideoFrame();
    ++m_shared->generation;
}

void VideoFramePictures::setBounds(const QSize& bounds)
{
    if (bounds == m_bounds)
        return;
    const QSize before = std::exchange(m_bounds, bounds);
    // A frame already made at about this size is not made again for a pixel's
    // change: bounds worked out from a picture's own shape may move by one.
    const bool resized
        = std::abs(bounds.width() - before.width()) > 2 || std::abs(bounds.height() - before.height()) > 2;
    if (resized && m_taking && m_last.isValid())
        hand(m_last);
}

VideoFramePictures::Counts VideoFramePictures::counts() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->counts;
}

} // namespace vt
