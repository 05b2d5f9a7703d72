#pragma once

#include "TestSupport.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSize>
#include <QTransform>

#include <array>
#include <optional>

namespace vt::test {

// A two-second clip of 320 × 180 stored pixels in four coloured quarters, so
// that a picture of it tells how it was turned; made with the packaged encoder.
// The quarters in clockwise order from the top left: red, lime, white, blue.
struct QuarterClip {
    static constexpr QSize stored { 320, 180 };
    static constexpr double seconds = 2;

    // Ring positions clockwise from the top left.
    enum Quarter { topLeft = 0, topRight = 1, bottomRight = 2, bottomLeft = 3 };

    static const std::array<QColor, 4>& colours()
    {
        static const std::array<QColor, 4> c { QColor(255, 0, 0), QColor(0, 255, 0), QColor(255, 255, 255),
            QColor(0, 0, 255) };
        return c;
    }

    // The stored quarter whose colour this is; none for another colour.
    static std::optional<int> quarterOf(QColor colour)
    {
        for (int i = 0; i < 4; ++i) {
            const QColor& c = colours()[std::size_t(i)];
            if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40
                && std::abs(c.blue() - colour.blue()) < 40)
                return i;
        }
        return std::nullopt;
    }

    // The stored quarter seen at a place of the picture shown after `turns`
    // clockwise quarter turns.
    static int quarterShownAt(int place, int turns) { return ((place - turns) % 4 + 4) % 4; }

    // The stored quarter that a transform of the stored picture puts at the top
    // left of the picture shown, of size `shown`.
    static std::optional<int> quarterAtTopLeft(const QTransform& transform, QSizeF shown)
    {
        const double w = stored.width(), h = stored.height();
        const QPointF centres[4]
            = { { w / 4, h / 4 }, { 3 * w / 4, h / 4 }, { 3 * w / 4, 3 * h / 4 }, { w / 4, 3 * h / 4 } };
        for (int q = 0; q < 4; ++q) {
            const QPointF at = transform.map(centres[q]);
            if (at.x() > 0 && at.y() > 0 && at.x() < shown.width() / 2 && at.y() < shown.height() / 2)
                return q;
        }
        return std::nullopt;
    }

    static bool run(const QStringList& arguments)
    {
        const QString ffmpeg = findTool(QStringLiteral("ffmpeg"));
        if (ffmpeg.isEmpty())
            return false;
        QProcess process;
        process.start(ffmpeg,
            QStringList { QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error") }
                + arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    // The clip, with the display rotation this FFmpeg writes for the "rotate"
    // tag of a copied stream (none for 0); empty when it could not be made.
    static QString make(const TempFolder& folder, int rotate)
    {
        const QString plain = folder.file(QStringLiteral("quarters.mp4"));
        if (!QFile::exists(plain)
            && !run({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("color=c=red:s=320x180:r=25:d=%1,"
                               "drawbox=x=160:y=0:w=160:h=90:c=lime:t=fill,"
                               "drawbox=x=160:y=90:w=160:h=90:c=white:t=fill,"
                               "drawbox=x=0:y=90:w=160:h=90:c=blue:t=fill")
                    .arg(seconds),
                QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:v"),
                QStringLiteral("libx264"), plain }))
            return {};
        if (rotate == 0)
            return plain;
        const QString turned = folder.file(QStringLiteral("quarters-%1.mp4").arg(rotate));
        if (!run({ QStringLiteral("-i"), plain, QStringLiteral("-c"), QStringLiteral("copy"),
                QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=%1").arg(rotate), turned }))
            return {};
        return turned;
    }

    // The clockwise quarter turns FFmpeg gives the clip when it shows it: the
    // reference, read from its first frame as FFmpeg turns it for display.
    static std::optional<int> turnsShownByFFmpeg(const TempFolder& folder, const QString& clip)
    {
        const QString still = folder.file(QFileInfo(clip).completeBaseName() + QStringLiteral("-shown.png"));
        if (!run({ QStringLiteral("-i"), clip, QStringLiteral("-frames:v"), QStringLiteral("1"), still }))
            return std::nullopt;
        const QImage shown(still);
        if (shown.isNull())
            return std::nullopt;
        const std::optional<int> atTopLeft
            = quarterOf(shown.pixelColor(shown.width() / 4, shown.height() / 4));
        if (!atTopLeft)
            return std::nullopt;
        // After k turns the stored quarter (0 − k) mod 4 shows at the top left.
        return (4 - *atTopLeft) % 4;
    }
};

} // namespace vt::test
