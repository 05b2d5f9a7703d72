#pragma once

#include "../library/LibraryFixtures.h"
#include "../support/TestSupport.h"
#include "library/ImageLibrary.h"
#include "media/MediaCoordinator.h"
#include "media/MediaSurface.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <deque>
#include <map>

namespace vt::mediatest {

// A surface that records what it was told.
struct FakeSurface : MediaSurface {
    std::optional<MediaPicture> picture;
    int pictures = 0;
    int turned = 0;
    bool subject = false;
    bool resetPan = false;
    std::optional<QString> notice;
    bool video = false;
    bool audio = false;
    bool playing = false;
    std::optional<QString> source;
    int sourceTurns = 0;
    std::optional<VideoLayout> layout;
    std::optional<double> duration;
    std::optional<QImage> art;
    int side = 1600;

    void setFullImage(std::optional<MediaPicture> p) override
    {
        picture = std::move(p);
        ++pictures;
        notice.reset();
    }
    bool hasPicture() const override { return picture.has_value(); }
    void turnPicture(int q) override { turned += q; }
    void setHasSubject(bool s) override { subject = s; }
    void setResetPanOnArrival(bool r) override { resetPan = r; }
    void setNotice(const std::optional<QString>& text) override { notice = text; }
    void showPlayer(bool a, bool play) override
    {
        video = true;
        audio = a;
        playing = play;
        source.reset();
    }
    void setPlayerSource(const PlayerSource& s) override
    {
        source = s.path;
        sourceTurns = s.turns;
        layout = s.layout;
        duration = s.duration;
    }
    void setVideoTurns(int turns, const std::optional<VideoLayout>& l) override
    {
        sourceTurns = turns;
        layout = l;
    }
    void setAudioArt(const std::optional<QImage>& a) override { art = a; }
    void hideVideo() override
    {
        video = false;
        source.reset();
        layout.reset();
        duration.reset();
    }
    bool showingVideo() const override { return video; }
    int decodeSide() const override { return side; }
};

// Decoders, workers and the clock under the test's hand: jobs wait until the
// test runs them, timers until the clock passes their time.
struct FakeWorld {
    double clock = 1000;
    std::deque<std::function<void()>> jobs;
    std::multimap<double, std::function<void()>> timers;
    QStringList fullDecodes;
    QList<QPair<QString, int>> displayDecodes;
    QSet<QString> undecodable;
    bool hot = false;
    QList<int> thumbnailsAsked;
    std::optional<QImage> thumbnail;

    // A picture whose width tells which file it came from.
    static MediaPicture pictureOf(const QString& path, int maxPixel = 0)
    {
        QImage image(8 + int(qHash(path) % 50), 6, QImage::Format_RGB32);
        image.fill(Qt::gray);
        image.setText(QStringLiteral("path"), path);
        image.setText(QStringLiteral("max"), QString::number(maxPixel));
        return { image, QSizeF(4000, 3000) };
    }

    MediaCoordinator::Services services()
    {
        MediaCoordinator::Services s;
        s.decodeFull = [this](const QString& path, int) -> std::optional<MediaPicture> {
            fullDecodes << path;
            if (undecodable.contains(path))
                return std::nullopt;
            return pictureOf(path);
        };
        s.decodeDisplay = [this](const QString& path, int maxPixel, int) -> std::optional<MediaPicture> {
            displayDecodes << qMakePair(path, maxPixel);
            if (undecodable.contains(path))
                return std::nullopt;
            return pictureOf(path, maxPixel);
        };
        s.background = [this](std::function<void()> job, bool) { jobs.push_back(std::move(job)); };
        s.now = [this] { return clock; };
        s.after = [this](int ms, std::function<void()> work) {
            timers.emplace(clock + ms / 1000.0, std::move(work));
        };
        s.throttled = [this] { return hot; };
        s.thumbnail = [this](const ImageAsset&, int pixel, std::function<void(std::optional<QImage>)> done) {
            thumbnailsAsked << pixel;
            done(thumbnail);
        };
        s.kindCanvas = [](const QString& symbol) -> std::optional<QImage> {
            QImage canvas(12, 12, QImage::Format_RGB32);
            canvas.setText(QStringLiteral("symbol"), symbol);
            return canvas;
        };
        s.openVideo = [](const QString& path, QObject*, std::function<void(VideoOpen::LoadedAsset)> done) {
            VideoOpen::LoadedAsset loaded;
            loaded.asset.path = path;
            done(loaded);
        };
        s.refusesOpen = [](const QString&) { return std::optional<QString>(); };
        return s;
    }

    // Runs the waiting jobs and what they hand back to the main thread.
    void runJobs()
    {
        while (!jobs.empty()) {
            auto job = std::move(jobs.front());
            jobs.pop_front();
            job();
        }
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // Moves the clock on and fires the timers that are due.
    void advance(double seconds)
    {
        clock += seconds;
        while (!timers.empty() && timers.begin()->first <= clock) {
            auto work = std::move(timers.begin()->second);
            timers.erase(timers.begin());
            work();
        }
    }
};

inline QString pathOf(const std::optional<MediaPicture>& picture)
{
    return picture ? picture->image.text(QStringLiteral("path")) : QString();
}

inline QList<ImageAsset> photos(int n)
{
    QList<ImageAsset> list;
    for (int i = 0; i < n; ++i)
        list << test::picture(QStringLiteral("IMG_%1.JPG").arg(i));
    return list;
}

} // namespace vt::mediatest
