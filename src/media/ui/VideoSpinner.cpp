#include "media/ui/VideoSpinner.h"

#include "platform/MainDelivery.h"

#include <QEvent>
#include <QMediaPlayer>
#include <QProgressBar>

namespace vt {
namespace {

bool ready(QMediaPlayer::MediaStatus status)
{
    return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia
        || status == QMediaPlayer::BufferingMedia || status == QMediaPlayer::EndOfMedia;
}

bool failed(const QMediaPlayer& player)
{
    return player.mediaStatus() == QMediaPlayer::InvalidMedia || player.error() != QMediaPlayer::NoError;
}

// Keeps the indicator centred on its host.
class Centring : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            if (auto* bar = qobject_cast<QWidget*>(parent()); bar && watched == bar->parentWidget())
                bar->move((bar->parentWidget()->width() - bar->width()) / 2,
                    (bar->parentWidget()->height() - bar->height()) / 2);
        return false;
    }
};

} // namespace

VideoSpinner::VideoSpinner(QObject* parent, After after)
    : QObject(parent)
    , m_after(std::move(after))
{
    if (!m_after)
        m_after = [this](std::chrono::milliseconds delay, std::function<void()> work) {
            MainDelivery::after(delay, this, std::move(work));
        };
}

VideoSpinner::~VideoSpinner()
{
    stop();
}

void VideoSpinner::watch(QWidget* host, QMediaPlayer* player)
{
    stop();
    if (!player)
        return;
    m_host = host;
    m_player = player;
    m_done = false;
    m_observations << connect(player, &QMediaPlayer::mediaStatusChanged, this, &VideoSpinner::statusChanged);
    m_observations << connect(player, &QMediaPlayer::errorOccurred, this, &VideoSpinner::statusChanged);
    const quint64 token = ++m_pendingToken;
    m_pending = true;
    m_after(std::chrono::milliseconds(kDelayMilliseconds), [this, token] {
        if (token != m_pendingToken)
            return;
        m_pending = false;
        look();
    });
    // A player that is ready already ends the watch at once.
    statusChanged();
}

void VideoSpinner::statusChanged()
{
    if (!m_player)
        return;
    if (failed(*m_player) || (!m_player->source().isEmpty() && ready(m_player->mediaStatus())))
        finish();
}

void VideoSpinner::look()
{
    if (m_player) {
        if (failed(*m_player) || (!m_player->source().isEmpty() && ready(m_player->mediaStatus()))) {
            finish();
            return;
        }
    }
    if (m_done || !m_host || m_indicator)
        return;
    m_indicator = new QProgressBar(m_host);
    m_indicator->setRange(0, 0);
    m_indicator->setTextVisible(false);
    m_indicator->setFixedSize(96, 12);
    m_indicator->move(
        (m_host->width() - m_indicator->width()) / 2, (m_host->height() - m_indicator->height()) / 2);
    m_host->installEventFilter(new Centring(m_indicator));
    m_indicator->show();
    m_indicator->raise();
}

void VideoSpinner::finish()
{
    m_done = true;
    ++m_pendingToken;
    m_pending = false;
    if (m_indicator) {
        delete m_indicator;
        m_indicator = nullptr;
    }
}

void VideoSpinner::stop()
{
    finish();
    for (const QMetaObject::Connection& c : std::as_const(m_observations))
        disconnect(c);
    m_observations.clear();
}

} // namespace vt
