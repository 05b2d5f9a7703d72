#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

class QMediaPlayer;
class QProgressBar;

namespace vt {

// The loading indicator of a view that plays a video: shown over the host
// when the video is still not ready half a second after it was given to the
// player, removed as soon as it can be shown or has failed. A fast video
// never shows it. Main thread.
class VideoSpinner : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayMilliseconds = 500;

    // Runs work on the main thread after the delay; tests hand in their own clock.
    using After = std::function<void(std::chrono::milliseconds delay, std::function<void()> work)>;

    // Without `after` the delay runs on the main loop's timers.
    explicit VideoSpinner(QObject* parent = nullptr, After after = {});
    ~VideoSpinner() override;

    // Ends an earlier watch and starts a new one; with no player only ends it.
    void watch(QWidget* host, QMediaPlayer* player);
    void stop();

    bool isShowing() const { return m_indicator != nullptr; }
    bool isPending() const { return m_pending; }
    bool isDone() const { return m_done; }

private:
    void finish();
    void look();
    void statusChanged();

    QPointer<QWidget> m_host;
    QPointer<QMediaPlayer> m_player;
    QProgressBar* m_indicator = nullptr;
    After m_after;
    // Calls off a delay already handed to `after`.
    quint64 m_pendingToken = 0;
    bool m_pending = false;
    QList<QMetaObject::Connection> m_observations;
    bool m_done = false;
};

} // namespace vt
