#include "slideshow/ui/MultiScreenSlideshow.h"
#include "library/ImageLibrary.h"
#include "platform/BackgroundWatch.h"
#include "platform/UserDefaults.h"
#include "slideshow/SlideshowController.h"
#include "slideshow/SlideshowPrefs.h"
#include "slideshow/SlideshowScreens.h"
#include "slideshow/ui/SlideshowOverlay.h"
#include "slideshow/ui/SlideshowPrefsPanel.h"
#include "slideshow/ui/SlideshowTileCell.h"
#include "support/ChildRun.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

namespace vt {
namespace {

constexpr const char* kChildMark = "VT_TEST_SEVERAL_SCREENS";

// Screens of different sizes side by side, so that a window on the wrong one shows.
const QList<QRect>& childScreens()
{
    static const QList<QRect> screens { { 0, 0, 800, 600 }, { 800, 0, 1024, 768 }, { 1824, 0, 640, 480 } };
    return screens;
}

// The offscreen display has one screen unless told otherwise when the process
// starts: the running test is run again in a child process whose display has
// childScreens(). True when it ran there and passed.
::testing::AssertionResult passesOnSeveralScreens(const test::TempFolder& folder)
{
    QJsonArray screens;
    for (int i = 0; i < childScreens().size(); ++i) {
        const QRect& r = childScreens().at(i);
        screens.append(QJsonObject { { QStringLiteral("name"), QStringLiteral("screen%1").arg(i) },
            { QStringLiteral("x"), r.x() }, { QStringLiteral("y"), r.y() },
            { QStringLiteral("width"), r.width() }, { QStringLiteral("height"), r.height() },
            { QStringLiteral("logicalDpi"), 96 }, { QStringLiteral("logicalBaseDpi"), 96 },
            { QStringLiteral("dpr"), 1 } });
    }
    const QString config = folder.file(QStringLiteral("screens.json"));
    if (!folder.write(QStringLiteral("screens.json"),
            QJsonDocument(QJsonObject { { QStringLiteral("screens"), screens } }).toJson()))
        return ::testing::AssertionFailure() << "cannot write " << config.toStdString();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QString::fromLatin1(kChildMark), QStringLiteral("1"));
    return test::runCurrentTestIn(env, "on several screens");
}

struct AllScreens : ::testing::Test {
    test::TempFolder folder;
    UserDefaults defaults { folder.file(QStringLiteral("settings.json")) };
    ImageLibrary library;
    std::unique_ptr<MultiScreenSlideshow> all;

    void SetUp() override
    {
        defaults.registerDefaults(SlideshowPrefs::registrationDefaults());
        // Two tiles on each screen, one above the other.
        defaults.set(QString::fromLatin1(SlideshowPrefs::rowsKey), 2);
        defaults.set(QString::fromLatin1(SlideshowPrefs::colsKey), 1);
        QList<ImageAsset> items;
        for (int i = 0; i < 8; ++i) {
            const QString path = folder.file(QStringLiteral("photo%1.jpg").arg(i));
            QImage photo(64, 48, QImage::Format_RGB32);
            photo.fill(QColor::fromHsv(i * 40, 200, 200));
            ASSERT_TRUE(photo.save(path));
            items.append(ImageAsset(QUuid::createUuid(), path, QStringLiteral("jpg")));
        }
        library.assets.set(items);
        all = std::make_unique<MultiScreenSlideshow>(defaults);
        all->currentLibrary = [this] { return &library; };
    }
    void TearDown() override
    {
        all.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Whether this process has the screens to test on; else the test ran in a child.
    bool onSeveralScreens()
    {
        if (QGuiApplication::screens().size() >= 2)
            return true;
        if (qEnvironmentVariableIsSet(kChildMark)) {
            ADD_FAILURE() << "the offscreen display did not take the screens";
            return false;
        }
        EXPECT_TRUE(passesOnSeveralScreens(folder));
        return false;
    }
    static SlideshowOverlay* overlayOf(QWidget* window) { return window->findChild<SlideshowOverlay*>(); }
};

TEST_F(AllScreens, EachScreenGetsAWindowShowingItsOwnBlockOfTiles)
{
    if (!onSeveralScreens())
        return;
    const QList<QScreen*> screens = QGuiApplication::screens();
    const int n = int(screens.size());
    all->playOnAllScreens();
    SlideshowController* brain = all->brain();
    ASSERT_TRUE(brain);
    ASSERT_TRUE(brain->isRunning.get());
    EXPECT_EQ(brain->scope.get(), SlideshowScope::fullScreen);
    // One show for all screens, its tiles spread over them.
    EXPECT_EQ(brain->viewportCount.get(), n);
    EXPECT_EQ(brain->tiles->size(), 2 * n);

    const QList<CoverWindow*> windows = all->windows();
    ASSERT_EQ(windows.size(), n);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(windows.at(i)->screen(), screens.at(i));
        EXPECT_EQ(windows.at(i)->geometry(), screens.at(i)->geometry());
        EXPECT_TRUE(windows.at(i)->isVisible());
        EXPECT_EQ(all->controllerFor(windows.at(i)), brain);
        ASSERT_TRUE(overlayOf(windows.at(i)));
        EXPECT_EQ(overlayOf(windows.at(i))->cells().size(), 2);
    }

    // A key pressed on a screen moves that screen's marker within its own
    // block, and the screen's window marks it.
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const QList<int> before = brain->activeTileIndex.get();
        ASSERT_TRUE(brain->handleKey(Qt::Key_Right, {}, QString(), false, windows.at(i)));
        const QList<int> after = brain->activeTileIndex.get();
        ASSERT_EQ(after.size(), n);
        EXPECT_EQ(after.at(i), 2 * i + 1);
        for (int j = 0; j < n; ++j) {
            if (j != i) {
                EXPECT_EQ(after.at(j), before.at(j)) << "screen " << j;
            }
        }
        SlideshowOverlay* overlay = overlayOf(windows.at(i));
        overlay->refresh();
        EXPECT_FALSE(overlay->cells().at(0)->isActive());
        EXPECT_TRUE(overlay->cells().at(1)->isActive());
    }

    // Out of full screen, each window stands centred on its own screen.
    brain->scope.set(SlideshowScope::window);
    const auto centred = [&] {
        for (int i = 0; i < n; ++i)
            if (windows.at(i)->isFullScreen()
                || windows.at(i)->geometry()
                    != SlideshowScreens::centredFrame(screens.at(i)->availableGeometry()))
                return false;
        return true;
    };
    EXPECT_TRUE(test::waitUntil(centred));

    // Closing one window ends the show and takes every window away.
    QList<QPointer<CoverWindow>> held;
    for (CoverWindow* w : windows)
        held << w;
    windows.last()->close();
    EXPECT_FALSE(brain->isRunning.get());
    EXPECT_TRUE(test::waitUntil([&] { return all->windows().isEmpty(); }));
    for (const QPointer<CoverWindow>& w : held)
        EXPECT_TRUE(!w || !w->isVisible());
}

TEST_F(AllScreens, TheSettingsPanelStaysAboveTheCoverWindows)
{
    SlideshowPrefsPanel panel(defaults);
    panel.coverWindowOf = [this](const SlideshowController& show) -> QWidget* {
        return all->brain() == &show && !all->windows().isEmpty() ? all->windows().last() : nullptr;
    };
    all->equip = [&panel](SlideshowController& brain) {
        brain.panel = std::shared_ptr<SlideshowPanel>(&panel, [](SlideshowPanel*) {});
    };
    all->playOnAllScreens();
    ASSERT_TRUE(all->brain() && all->brain()->isRunning.get());
    ASSERT_TRUE(panel.isVisible());
    QWidget* window = panel.window();
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // It belongs to the key cover window, so the window manager keeps it above that one.
    ASSERT_TRUE(window->windowHandle());
    ASSERT_TRUE(all->windows().last()->windowHandle());
    EXPECT_EQ(window->windowHandle()->transientParent(), all->windows().last()->windowHandle());

    all->brain()->stop(QStringLiteral("test"));
    EXPECT_FALSE(panel.isVisible());
    ASSERT_TRUE(test::waitUntil([&] { return all->windows().isEmpty(); }));
    // Bound to a catalog window's show, it belongs to that window: a tiling
    // desktop (Wayland) would otherwise tile it as a window of its own.
    QWidget catalogWindow;
    catalogWindow.show();
    auto* own = new SlideshowController(defaults, &catalogWindow);
    own->library = &library;
    own->panel = std::shared_ptr<SlideshowPanel>(&panel, [](SlideshowPanel*) {});
    own->start();
    ASSERT_TRUE(panel.isVisible());
    EXPECT_EQ(window->windowHandle()->transientParent(), catalogWindow.windowHandle());
    own->stop(QStringLiteral("test"));
    // A show of no window leaves the panel to no window.
    SlideshowController loose(defaults);
    loose.library = &library;
    loose.panel = std::shared_ptr<SlideshowPanel>(&panel, [](SlideshowPanel*) {});
    loose.start();
    ASSERT_TRUE(panel.isVisible());
    EXPECT_FALSE(window->windowHandle()->transientParent());
    loose.stop(QStringLiteral("test"));
}

// Switching to another application ends the show on every screen: the watch
// of the application's state that the show keeps stops it once the
// application has stayed in the background past the grace.
TEST_F(AllScreens, GoingToTheBackgroundEndsTheShow)
{
    all->playOnAllScreens();
    SlideshowController* brain = all->brain();
    ASSERT_TRUE(brain && brain->isRunning.get());
    auto* watch = all->findChild<BackgroundWatch*>();
    ASSERT_TRUE(watch) << "the show does not follow the application's state";
    // Its cover windows have the focus: the application is in front.
    ASSERT_TRUE(test::waitUntil([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }));
    // The focus passing between the show's own windows is not the background.
    watch->stateChanged(Qt::ApplicationInactive);
    watch->stateChanged(Qt::ApplicationActive);
    watch->check();
    EXPECT_TRUE(brain->isRunning.get());
    watch->stateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(test::waitUntil([&] { return all->windows().isEmpty(); }));
    EXPECT_FALSE(all->brain() && all->brain()->isRunning.get());
}

} // namespace
} // namespace vt
