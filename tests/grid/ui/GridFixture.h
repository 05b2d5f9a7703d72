#pragma once

#include "../../library/LibraryFixtures.h"
#include "../../support/TestSupport.h"
#include "catalog/CatalogWork.h"
#include "grid/ui/CollectionGridView.h"
#include "library/ImageLibrary.h"
#include "library/LibraryViewSettings.h"
#include "previews/CatalogPictures.h"
#include "previews/ThumbnailService.h"
#include "platform/WorkPool.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

namespace vt::gridtest {

using vt::test::waitUntil;

// Pictures are drawn, not decoded: every file gives a small coloured picture at
// once, with its JPEG bytes as a real maker gives them.
inline void drawPictures()
{
    static const bool installed = [] {
        // The image plugins are loaded here, once, before workers use them.
        QImageReader::supportedImageFormats();
        ThumbnailService::shared().maker = [](const ThumbnailService::Request& request, bool*) {
            const QString& path = request.path;
            ThumbnailService::Result result;
            result.image = QImage(64, 48, QImage::Format_RGB32);
            result.image.fill(QColor::fromHsv(int(qHash(path) % 360), 160, 220));
            QBuffer buffer(&result.data);
            buffer.open(QIODevice::WriteOnly);
            result.image.save(&buffer, "JPG");
            result.ext = QStringLiteral("jpg");
            return std::optional<ThumbnailService::Result>(result);
        };
        QImage warm(8, 8, QImage::Format_RGB32);
        warm.fill(Qt::gray);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        warm.save(&buffer, "JPG");
        QImage::fromData(bytes);
        return true;
    }();
    Q_UNUSED(installed);
}

// Items in a folder of their own, so that no picture is in the memory cache yet.
inline QList<ImageAsset> pictures(int n)
{
    QList<ImageAsset> list;
    list.reserve(n);
    const QString folder
        = QStringLiteral("/grid-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('/');
    for (int i = 0; i < n; ++i) {
        const QString path = folder + QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
        ImageAsset asset(QUuid::createUuid(), path, QStringLiteral("jpg"));
        AssetMetadata record;
        record.pixelWidth = 4000;
        record.pixelHeight = 3000;
        record.extendedMetadata = ExtendedMetadata();
        asset.setMetadata(record);
        list << asset;
    }
    return list;
}

// Lets picture work still running end before the test does: the process must
// not exit while a picture is being made.
inline void settle()
{
    waitUntil(
        [] { return ThumbnailService::shared().active() == 0 && ThumbnailService::shared().waiting() == 0; });
    vt::WorkPool::shared()->waitForDone();
    QCoreApplication::processEvents();
}

// A grid in a plain window: tiles of 172 points, four to a row at a width of 768.
struct GridFixture : ::testing::Test {
    ImageLibrary library;
    // The catalog's work, whose pictures the grid asks.
    CatalogWork work { library };
    CatalogPictures& catalogPictures = work.pictures();
    std::unique_ptr<CollectionGridView> view;

    void TearDown() override
    {
        if (view)
            waitUntil([&] { return view->picturesInFlight() == 0; });
        view.reset();
        settle();
    }

    void make(int count, QSize size = QSize(768, 500))
    {
        drawPictures();
        library.tileDetails.set(TileDetails::fileName);
        LibraryViewSettings::setThumbnailSize(library, 160);
        library.assets.set(pictures(count));
        view = std::make_unique<CollectionGridView>(library, catalogPictures);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->move(16, 50);
        view->resize(size);
        view->show();
        view->setFocus();
        QCoreApplication::processEvents();
    }
    const ImageAsset& at(int i) const { return library.cachedDisplayedAssets().at(i); }
    QUuid id(int i) const { return at(i).id(); }
    QSet<QUuid> ids(std::initializer_list<int> indexes) const
    {
        QSet<QUuid> set;
        for (int i : indexes)
            set.insert(id(i));
        return set;
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(view.get(), Qt::Key(k), mods);
        QCoreApplication::processEvents();
    }
    QPoint centre(int i) const { return view->tileRect(i).center(); }
    QWidget* vp() const { return view->viewport(); }
    void move(QPoint to)
    {
        QMouseEvent event(QEvent::MouseMove, QPointF(to), QPointF(vp()->mapToGlobal(to)), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp(), &event);
    }
};

inline QMessageBox* openAlert()
{
    QMessageBox* found = nullptr;
    waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                found = box;
        return found != nullptr;
    });
    return found;
}

inline QAbstractButton* button(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* b : box->buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace vt::gridtest
