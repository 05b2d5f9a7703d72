#include "support/AudioClips.h"

#include <QImage>
#include <QProcess>

namespace vt::test {

namespace {

QString runFfmpeg(const QString& ffmpeg, const QStringList& arguments)
{
    QProcess run;
    run.start(ffmpeg,
        QStringList { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y") } + arguments);
    if (!run.waitForFinished(60000))
        return QStringLiteral("ffmpeg did not finish");
    if (run.exitCode() != 0)
        return QString::fromLocal8Bit(run.readAllStandardError());
    return {};
}

} // namespace

AudioClips AudioClips::make(const TempFolder& folder, QString* why)
{
    AudioClips clips;
    const QString ffmpeg = findTool(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        *why = QStringLiteral("ffmpeg is not installed");
        return clips;
    }
    const QString bare = folder.file(QStringLiteral("a.mp3"));
    const QString covered = folder.file(QStringLiteral("b.mp3"));
    const QString coverFile = folder.file(QStringLiteral("cover.png"));
    QImage cover(96, 96, QImage::Format_RGB32);
    cover.fill(clips.coverColour);
    if (!cover.save(coverFile)) {
        *why = QStringLiteral("the cover could not be saved");
        return clips;
    }
    *why = runFfmpeg(ffmpeg,
        { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine"),
            QStringLiteral("-t"), QStringLiteral("1"), bare });
    if (why->isEmpty())
        *why = runFfmpeg(ffmpeg,
            { QStringLiteral("-i"), bare, QStringLiteral("-i"), coverFile, QStringLiteral("-map"),
                QStringLiteral("0"), QStringLiteral("-map"), QStringLiteral("1"), QStringLiteral("-c"),
                QStringLiteral("copy"), QStringLiteral("-id3v2_version"), QStringLiteral("3"),
                QStringLiteral("-metadata:s:v"), QStringLiteral("comment=Cover (front)"), covered });
    if (!why->isEmpty())
        return clips;
    clips.bare = bare;
    clips.covered = covered;
    return clips;
}

} // namespace vt::test
