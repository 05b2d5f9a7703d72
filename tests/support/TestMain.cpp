// One main for every test executable: a Qt application object exists for the
// whole run, so code under test can use timers, queued calls and the event loop.
#include "platform/ReleaseElsewhere.h"
#include "platform/WorkPool.h"
#include "previews/ThumbnailService.h"
#include "slideshow/SlideshowDecodes.h"
#include "support/PrivateHome.h"
#include "support/TestSupport.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#ifdef VT_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <csignal>

int main(int argc, char** argv)
{
    // Before anything reads where the settings, data, caches and Trash live.
    vt::test::PrivateHome::enter();
    // Tests that talk to child processes must see EPIPE, not die of SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    qputenv("QT_QPA_PLATFORM",
        qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Objects a test let go with deleteLater() go now, outside any event loop:
    // a media player left to the end of the process keeps its pipeline
    // loading plug-ins while the process tears its libraries down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Pictures a catalog's passes left under way are made before the process
    // ends: their threads use objects that the end of the process destroys.
    vt::test::waitUntil([] {
        const vt::ThumbnailService& service = vt::ThumbnailService::shared();
        return service.active() == 0 && service.waiting() == 0;
    });
    vt::WorkPool::shared()->waitForDone();
    // So are a slideshow's decodes, on a pool that is never destroyed.
    vt::SlideshowDecodes::waitForDone();
    // And lists let go of on the releasing thread.
    vt::ReleaseElsewhere::waitForDone();
    return result;
}
