/*
 * Puts real JPEG files into a real catalog window, so that tests can follow file checks and folder
 * watching from end to end. photos() writes the files and makes library items of them; open() puts
 * items into a new catalog, shows its window and waits until checks and watches are quiet. From
 * then on perform(), menuTitle() and answerNext() act as a user would, while statuses gathers the
 * status lines. The accessors dereference catalog and window, so open() has to come before them.
 */
#include "CatalogRoad.h"

#include "catalog/Catalog.h"
#include "catalog/CatalogWork.h"
#include "catalog/FolderWatching.h"
#include "filecheck/FileCheckRun.h"
#include "filestate/PhotoFingerprint.h"
#include "platform/CommandResponder.h"
#include "platform/FileIdentity.h"
#include "ui/AppWiring.h"
#include "window/ui/CatalogWindow.h"
#include "window/ui/CatalogWindowController.h"
#include "window/ui/FileRechecks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <sys/stat.h>

namespace vt::test {

void makePhoto(const QString& path, const QColor& color, const char* taken)
{
    QImage picture(48, 32, QImage::Format_RGB32);
    picture.fill(color);
    ASSERT_TRUE(picture.save(path, "JPEG"));
    // exiftool must be installed: execute() gives a value other than 0 when the program cannot
    // start, and the test fails here. Without -overwrite_original a backup copy would stay beside
    // the photo, one more file in the folder.
    ASSERT_EQ(QProcess::execute(QStringLiteral("exiftool"),
                  { QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                      QStringLiteral("-DateTimeOriginal=") + QLatin1String(taken),
                      QStringLiteral("-Make=Canon"), QStringLiteral("-Model=EOS R5"), path }),
        0);
}

ImageAsset catalogued(const QString& path)
{
    ImageAsset item(QUuid::createUuid(), path, QStringLiteral("jpg"));
    const std::optional<PhotoFingerprint> print = PhotoFingerprint::read(path);
    // EXPECT, since ASSERT cannot be used in a function that returns a value; an unreadable file
    // fails the test but still gives an item, with size 0 by 0.
    EXPECT_TRUE(print);
    AssetMetadata record;
    record.pixelWidth = print ? print->width : 0;
    record.pixelHeight = print ? print->height : 0;
    if (print) {
        record.extendedMetadata.edit().setCaptureClock(print->captureClock);
        record.extendedMetadata.edit().setMake(print->make);
        record.extendedMetadata.edit().setModel(print->model);
    }
    item.setMetadata(record);
    // Identity and stamp are taken from the path at this moment, so the file must have its final
    // content before it is catalogued.
    item.setIdentity(FileIdentity::of(path));
    item.setFileStamp(FileStamp::of(path));
    return item;
}

quint64 inodeOf(const QString& path)
{
    struct stat info { };
    // lstat does not follow a symbolic link, so a link gives its own number. 0 means the path
    // could not be looked up.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? quint64(info.st_ino) : 0;
}

bool openHere(const QString& path)
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // Each entry here is a link to what the descriptor has open. The target is compared as text,
    // so the path must be absolute and without symbolic links, as those below folder are.
    for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot))
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == path)
            return true;
    return false;
}

QMessageBox* shownAlert()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

void CatalogRoad::SetUp()
{
    // The canonical path has no symbolic links left, which the comparison in openHere() needs.
    folder = QDir(home.path()).canonicalPath() + QStringLiteral("/Trip");
    ASSERT_TRUE(QDir().mkpath(folder));
}

void CatalogRoad::TearDown()
{
    // An alert left up would be the next test's.
    while (QMessageBox* box = shownAlert())
        delete box;
    // The subscription's callback writes to statuses and listens to the catalog's library, so it
    // ends first. The window was built on the catalog and goes before it.
    m_statusWatch = {};
    window.reset();
    catalog.reset();
    // Objects given to deleteLater() would otherwise wait for an event loop and outlive this test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

ImageLibrary& CatalogRoad::library()
{
    return catalog->library();
}

FileCheckRun& CatalogRoad::checks()
{
    return *catalog->work().fileChecks();
}

CatalogWindow& CatalogRoad::catalogWindow()
{
    return *dynamic_cast<CatalogWindow*>(window.get());
}

const ImageAsset* CatalogRoad::item(const ImageAsset& was)
{
    return library().item(was.id());
}

bool CatalogRoad::settled()
{
    return !checks().running();
}

void CatalogRoad::open(const ImageLibrary::Items& items, const QStringList& roots)
{
    AppWiring::installServices();
    catalog = std::make_unique<Catalog>(AppWiring::libraryServices());
    QList<AccessRoot> access;
    for (const QString& root : roots)
        access << AccessRoot { {}, root };
    library().setAccessRoots(access);
    library().assets.set(items);
    // Subscribed before the window exists, so lines set while it opens are gathered too. A cleared
    // status arrives as an empty optional and is not recorded.
    m_statusWatch = library().transientStatus.subscribe([this](const std::optional<QString>& text) {
        if (text)
            statuses << *text;
    });
    window = AppWiring::catalogWindow(*catalog);
    auto* shown = dynamic_cast<CatalogWindow*>(window.get());
    ASSERT_TRUE(shown);
    shown->show();
    QApplication::setActiveWindow(shown);
    library().checkMissingFiles(std::nullopt, NetworkCheckRule::Mode::always);
    // The check of a window coming to the front has run too: no later one
    // looks at the files unless something happens to them.
    const FileRechecks& rechecks = shown->controller().rechecks();
    // The watched roots are compared as a whole list, so the caller's order must not count: /b, /a
    // is compared as /a, /b.
    QStringList sorted = roots;
    std::sort(sorted.begin(), sorted.end());
    // All of these must hold at the same moment. A finished check alone is not enough, because a
    // focus timer still running can start another.
    ASSERT_TRUE(test::waitUntil([&] {
        return shown->isActiveWindow() && !rechecks.focusDebounce().isActive() && settled()
            && catalog->work().folderWatching().watched() == sorted;
    }));
}

void CatalogRoad::perform(const QString& action)
{
    MenuItemState item;
    item.action = action;
    // A disabled command fails here and is not performed. The assertion leaves only this helper,
    // so the calling test runs on.
    ASSERT_TRUE(catalogWindow().controller().validateMenuItem(item)) << action.toStdString();
    catalogWindow().controller().perform(item);
}

QString CatalogRoad::menuTitle(const QString& action)
{
    MenuItemState item;
    item.action = action;
    // Validation fills in the title, so it has to run before the title is read.
    return catalogWindow().controller().validateMenuItem(item) ? item.title : QString();
}

ImageLibrary::Items CatalogRoad::photos(const QString& folder, const QStringList& names)
{
    ImageLibrary::Items items;
    int minute = 0;
    for (const QString& name : names) {
        const QString path = folder + u'/' + name;
        // The third name gets 10:02:00. Up to 60 names give valid, distinct times.
        const QByteArray taken
            = QStringLiteral("2024:05:01 10:%1:00").arg(minute, 2, 10, QLatin1Char('0')).toLatin1();
        // 37 and 360 share no factor, so the hues differ for the first 360 photos; the eleventh
        // has 370 % 360 = 10.
        makePhoto(path, QColor::fromHsv((minute * 37) % 360, 200, 200), taken.constData());
        items << catalogued(path);
        ++minute;
    }
    return items;
}

void CatalogRoad::answerNext(const QString& button)
{
    // A timer also fires inside an alert's own event loop, where the test's code is held up. The
    // window owns it, so it ends with the window if no alert comes.
    auto* poll = new QTimer(&catalogWindow());
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, button] {
        QMessageBox* box = shownAlert();
        if (!box)
            return;
        for (QAbstractButton* each : box->buttons())
            if (each->text() == button) {
                // Stopped before the click, because the click may bring up another alert, and one
                // call answers only one. An alert without this button is left up and looked at
                // again on the next tick.
                poll->stop();
                poll->deleteLater();
                each->click();
                return;
            }
    });
    poll->start();
}

QStringList CatalogRoad::statusesWith(const QString& text) const
{
    QStringList found;
    for (const QString& status : statuses)
        if (status.contains(text))
            found << status;
    return found;
}

} // namespace vt::test
