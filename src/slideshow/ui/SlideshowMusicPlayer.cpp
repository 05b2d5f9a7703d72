#include "slideshow/ui/SlideshowMusicPlayer.h"

#include "filestate/FileStateCheck.h"
#include "library/ImageLibrary.h"
#include "platform/UserDefaults.h"
#include "slideshow/SlideshowContentPrefs.h"
#include "slideshow/SlideshowController.h"
#include "slideshow/SlideshowMusicList.h"
#include "slideshow/SlideshowOrder.h"
#include "slideshow/ui/SlideshowQtPlayer.h"

namespace vt {

SlideshowMusicPlayer::SlideshowMusicPlayer(QObject* parent)
    : QObject(parent)
{
    shuffle = [](QStringList& tracks) {
        const SlideshowOrder::RandomBelow random = SlideshowOrder::systemRandom();
        for (qsizetype i = tracks.size() - 1; i > 0; --i)
            tracks.swapItemsAt(i, random(int(i + 1)));
    };
}

SlideshowMusicPlayer::~SlideshowMusicPlayer()
{
    dropObservers();
}

void SlideshowMusicPlayer::dropObservers()
{
    for (const QMetaObject::Connection& c : std::as_const(m_observers))
        disconnect(c);
    m_observers.clear();
}

void SlideshowMusicPlayer::startMusic(SlideshowController& show)
{
    stopMusic(show, QStringLiteral("new show"));
    if (!show.isRunning.get() || !show.library
        || !SlideshowContentPrefs::playAudioAsMusic(show.settings().defaults()))
        return;
    QStringList tracks = SlideshowMusicList::tracks(*show.library);
    if (tracks.isEmpty())
        return;
    if (show.settings().randomOrder.get() && shuffle)
        shuffle(tracks);
    m_list = tracks;
    m_index = 0;
    playMusicTrack(show);
}

void SlideshowMusicPlayer::playMusicTrack(SlideshowController& show)
{
    dropObservers();
    if (!show.isRunning.get() || m_list.isEmpty())
        return;
    const QString path = m_list.at(m_index % m_list.size());
    if (FileStateCheck::refusesOpen(path))
        return;
    const int token = ++m_trackToken;
    const int showNumber = show.showNumber();
    if (!m_player)
        m_player = std::shared_ptr<SlideshowQtPlayer>(new SlideshowQtPlayer(false), [](SlideshowQtPlayer* p) {
            p->pause();
            p->deleteLater();
        });
    QPointer<SlideshowController> weak(&show);
    SlideshowQtPlayer* player = m_player.get();
    m_observers << connect(player, &SlideshowQtPlayer::loaded, this, [this, weak, token, showNumber] {
        if (!weak || !weak->isRunning.get() || weak->showNumber() != showNumber || m_trackToken != token
            || m_list.isEmpty())
            return;
        attach(*weak, showNumber);
    });
    player->pause();
    player->load(path);
}

void SlideshowMusicPlayer::attach(SlideshowController& show, int showNumber)
{
    QPointer<SlideshowController> weak(&show);
    auto next = [this, weak, showNumber] {
        if (!weak || !weak->isRunning.get() || weak->showNumber() != showNumber || m_list.isEmpty())
            return;
        m_index = (m_index + 1) % int(m_list.size());
        // A new source each time: the player ends its current one first.
        m_player.reset();
        playMusicTrack(*weak);
    };
    m_observers << connect(m_player.get(), &SlideshowQtPlayer::ended, this, next, Qt::QueuedConnection);
    m_observers << connect(m_player.get(), &SlideshowQtPlayer::failed, this, next, Qt::QueuedConnection);
    applyMusicState(show);
}

void SlideshowMusicPlayer::applyMusicState(SlideshowController& show)
{
    if (!m_player)
        return;
    const bool quiet = !show.isRunning.get() || show.isPaused.get()
        || (videoWithSoundPlaying && videoWithSoundPlaying(show));
    if (quiet) {
        if (m_player->wantsToPlay())
            m_player->pause();
    } else if (!m_player->wantsToPlay()) {
        m_player->play();
    }
}

void SlideshowMusicPlayer::stopMusic(SlideshowController&, const QString&)
{
    dropObservers();
    ++m_trackToken;
    m_player.reset();
    m_list.clear();
    m_index = 0;
}

void SlideshowMusicPlayer::driveStopped(SlideshowController& show, const QString& prefix)
{
    if (m_list.isEmpty())
        return;
    QStringList kept;
    for (const QString& track : std::as_const(m_list))
        if (!track.startsWith(prefix))
            kept << track;
    if (kept.size() == m_list.size())
        return;
    if (kept.isEmpty()) {
        stopMusic(show, QStringLiteral("drive stopped"));
        return;
    }
    m_list = kept;
    m_index %= int(m_list.size());
    m_player.reset();
    playMusicTrack(show);
}

} // namespace vt
