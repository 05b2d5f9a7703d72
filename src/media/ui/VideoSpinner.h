#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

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

    explicit VideoSpinner(QObject* parent = nullptr);
    ~VideoSpinner() override;

    // Ends an earlier watch and starts a new one; with no player only ends it.
    void watch(QWidget* host, QMediaPlayer* player);
    void stop();

    bool isShowing() const { return m_indicator != nullptr; }
    bool isPending() const { return m_pending.isActive(); }
    bool isDone() const { return m_done; }

private:
    void finish();
    void look();
    void statusChanged();

    QPointer<QWidget> m_host;
    QPointer<QMediaPlayer> m_player;
    QProgressBar* m_indicator = nullptr;
    QTimer m_pending;
    QList<QMetaObject::Connection> m_observations;
    bool m_done = false;
};

} // namespace vt
