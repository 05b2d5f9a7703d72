// Shows a running slideshow for a look under a virtual display:
//   tests/slideshow/slideshow_look grid    a 2 × 2 grid of photos with the marker and stars
//   tests/slideshow/slideshow_look panel   the same with the settings panel
//   tests/slideshow/slideshow_look video   a one-tile show of a 2 s clip made by ffmpeg
#include "library/ImageLibrary.h"
#include "platform/UserDefaults.h"
#include "slideshow/SlideshowController.h"
#include "slideshow/SlideshowPrefs.h"
#include "slideshow/ui/SlideshowMusicPlayer.h"
#include "slideshow/ui/SlideshowOverlay.h"
#include "slideshow/ui/SlideshowPrefsPanel.h"
#include "slideshow/ui/SlideshowVideoPlayers.h"

#include <QApplication>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace vt;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("grid");
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(QStringLiteral("defaults.json")));
    defaults.registerDefaults(SlideshowPrefs::registrationDefaults());
    const bool video = mode == QLatin1String("video");
    defaults.set(QString::fromLatin1(SlideshowPrefs::rowsKey), PlistValue(qint64(video ? 1 : 2)));
    defaults.set(QString::fromLatin1(SlideshowPrefs::colsKey), PlistValue(qint64(video ? 1 : 2)));
    defaults.set(QString::fromLatin1(SlideshowPrefs::overlayShowKey), PlistValue(true));
    defaults.set(QString::fromLatin1(SlideshowPrefs::overlayFieldsKey), PlistValue(qint64(1 | 16 | 128)));
    defaults.set(QString::fromLatin1(SlideshowPrefs::durationSecondsKey), PlistValue(30.0));

    ImageLibrary library;
    QList<ImageAsset> items;
    if (video) {
        const QString clip = folder.filePath(QStringLiteral("clip.mp4"));
        QProcess::execute(QStringLiteral("ffmpeg"),
            { QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
                QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("testsrc=duration=2:size=640x360:rate=25"), QStringLiteral("-pix_fmt"),
                QStringLiteral("yuv420p"), clip });
        ImageAsset item(
            QUuid::createUuid(), clip, QStringLiteral("mp4"), std::nullopt, std::nullopt, MediaKind::video);
        AssetMetadata record;
        record.typeDescription = QStringLiteral("MPEG-4 movie");
        record.pixelWidth = 640;
        record.pixelHeight = 360;
        ExtendedMetadata ext;
        ext.setDuration(2.0);
        ext.setHasAudio(false);
        record.extendedMetadata = ext;
        item.setMetadata(record);
        items << item;
    } else {
        const QList<QColor> colours { QColor(200, 80, 60), QColor(60, 140, 200), QColor(90, 170, 90),
            QColor(220, 180, 60), QColor(150, 90, 190) };
        for (int i = 0; i < colours.size(); ++i) {
            QImage image(1500, 1000, QImage::Format_RGB32);
            image.fill(colours.at(i));
            QPainter painter(&image);
            painter.setPen(Qt::white);
            QFont font = painter.font();
            font.setPixelSize(160);
            painter.setFont(font);
            painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Photo %1").arg(i + 1));
            painter.end();
            const QString path = folder.filePath(QStringLiteral("IMG_%1.jpg").arg(2040 + i));
            image.save(path, "JPEG");
            ImageAsset item(QUuid::createUuid(), path, QStringLiteral("jpg"));
            AssetMetadata record;
            record.typeDescription = QStringLiteral("JPEG image");
            record.pixelWidth = 1500;
            record.pixelHeight = 1000;
            record.sizeBytes = 123456 * (i + 1);
            ExtendedMetadata ext;
            ext.setRating(i == 3 ? -1 : i + 2);
            record.extendedMetadata = ext;
            item.setMetadata(record);
            if (i == 1)
                item.setLabel(LabelColor::yellow);
            items << item;
        }
    }
    library.assets.set(items);

    SlideshowController show(defaults);
    show.library = &library;
    auto videos = std::make_shared<SlideshowVideoPlayers>();
    auto music = std::make_shared<SlideshowMusicPlayer>();
    show.videos = videos;
    show.music = music;
    SlideshowPrefsPanel panel(defaults);
    if (mode == QLatin1String("panel"))
        show.panel = std::shared_ptr<SlideshowPanel>(&panel, [](SlideshowPanel*) {});

    QWidget window;
    window.setWindowTitle(QStringLiteral("Slideshow"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SlideshowOverlay(show));
    window.resize(1000, 700);
    window.move(20, 20);
    window.show();
    show.start();
    return app.exec();
}
