#pragma once

#include "slideshow/SlideshowVideos.h"

#include "slideshow/SlideshowController.h"
#include <QHash>
#include <QList>
#include <QMetaObject>

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class QTimer;

namespace vt {

class SlideshowQtPlayer;

// The videos of one show's tiles. A one-tile show plays its video with sound
// to its end, reports its progress every 0.2 s and then moves on at once. A
// grid plays its videos muted, at most the video cap at once (the setting,
// lowered by the thermal tier); the others wait showing a still taken from
// the video, and a video that ends keeps its last picture until the cadence
// changes the tile. A video the player cannot play counts as one that ended.
// Late players and stills of an earlier item or show are dropped by the
// tile's tokens. Main thread.
class SlideshowVideoPlayers : public QObject, public SlideshowVideos {
    Q_OBJECT
public:
    explicit SlideshowVideoPlayers(QObject* parent = nullptr);
    ~SlideshowVideoPlayers() override;

    void showStarted(SlideshowController& show) override;
    void showVideo(
        SlideshowController& show, const QString& path, std::optional<double> duration, int slot) override;
    void releaseSlot(SlideshowController& show, int slot) override;
    void rotatePlayback(SlideshowController& show) override;

    // The cap of playing videos now: the show's.
    int effectiveMaxVideos(const SlideshowController& show) const;
    int playingVideoCount(const SlideshowController& show) const;
    // Whether a video that may be heard plays: the music gives way to it.
    bool videoWithSoundPlaying(const SlideshowController& show) const;
    // The tile's player, for the tile view.
    static SlideshowQtPlayer* playerOf(const SlideshowController& show, int slot);

private:
    void beginHoldFrameGrab(
        SlideshowController& show, const QString& path, std::optional<double> known, int slot);
    void startSlotPlayback(SlideshowController& show, const QString& path, int slot);
    // Loads `path` into a new player of the slot: a tile among several plays
    // muted and is watched only while it still plays; the only tile is heard.
    void loadPlayer(SlideshowController& show, const QString& path, int slot, bool amongSeveral);
    void watchSoloPlayer(SlideshowController& show, SlideshowQtPlayer* player, int slot);
    void watchTilePlayer(SlideshowController& show, SlideshowQtPlayer* player, int slot);
    void forget(int slot);

    int m_nextPlayRotation = 0;
    QHash<int, QList<QMetaObject::Connection>> m_watches;
    QHash<int, QTimer*> m_progressTimers;
};

} // namespace vt
