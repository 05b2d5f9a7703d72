#include "app/ui/ApplicationCommands.h"

#include "app/ui/MainMenu.h"
#include "app/ui/ZoomKeyMainMenu.h"
#include "catalog/PreviousCopies.h"
#include "catalog/ui/CatalogAlerts.h"
#include "filestate/ui/FileStatusLegendWindow.h"
#include "platform/ui/CommandRouter.h"
#include "support/ChildRun.h"
#include "support/TestSupport.h"
#include "support/VirtualDisplay.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>

#include <gtest/gtest.h>

namespace vt {
namespace {

// Show Catalog Backups, chosen from the menu: the folder is made and opened;
// when no file manager answers, an alert names the folder instead.
TEST(ApplicationCommandsTest, ShowCatalogBackupsOpensTheFolderOrSaysWhereItIs)
{
    for (const bool answers : { true, false }) {
        SCOPED_TRACE(answers ? "a file manager answers" : "no file manager answers");
        CommandRouter router;
        ApplicationCommands application { router };
        const auto bar = MainMenu::build(router);
        QStringList opened;
        application.openFolder = [&](const QString& folder) {
            opened << folder;
            return answers;
        };
        QList<CatalogAlerts::Alert> alerts;
        application.alertAsker = [&](const CatalogAlerts::Alert& alert, CatalogAlerts::Answered answered) {
            alerts << alert;
            if (answered)
                answered(0);
        };
        bar->item("showCatalogBackups:")->trigger();

        const QString folder = PreviousCopies::folder();
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_EQ(opened, QStringList { folder });
        if (answers) {
            EXPECT_TRUE(alerts.isEmpty());
        } else {
            ASSERT_EQ(alerts.size(), 1);
            EXPECT_EQ(alerts.first().informative, QStringLiteral("The backups are in ") + folder + u'.');
        }
    }
}

constexpr const char* kDesktopChild = "VT_TEST_DESKTOP_WITHOUT_FILE_MANAGER";

// Show Catalog Backups on a desktop of the test's own, as a fresh system
// without a file manager has it: nothing owns the file manager's name on the
// session bus, no application opens folders, and xdg-open is there (it starts,
// finds nothing and ends with its error). The alert says where the backups
// are; once an application for folders is installed, it opens the folder. Run
// on an X display: there Qt's own launcher is xdg-open, which starts.
TEST(ApplicationCommandsTest, ShowCatalogBackupsWithoutAFileManagerSaysWhereTheBackupsAre)
{
    if (qEnvironmentVariableIsSet(kDesktopChild)) {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        const QString apps = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
        const QString opened = qEnvironmentVariable(kDesktopChild) + QStringLiteral("/opened");
        for (const bool installed : { false, true }) {
            SCOPED_TRACE(installed ? "an application for folders" : "nothing for folders");
            if (installed) {
                ASSERT_TRUE(QDir().mkpath(apps));
                QFile entry(apps + QStringLiteral("/folders.desktop"));
                ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
                entry.write(
                    "[Desktop Entry]\nType=Application\nName=Folders\nMimeType=inode/directory;\nExec="
                    + qEnvironmentVariable(kDesktopChild).toUtf8() + "/bin/folders %f\n");
            }
            CommandRouter router;
            ApplicationCommands application { router };
            const auto bar = MainMenu::build(router);
            QList<CatalogAlerts::Alert> alerts;
            application.alertAsker
                = [&](const CatalogAlerts::Alert& alert, CatalogAlerts::Answered answered) {
                      alerts << alert;
                      if (answered)
                          answered(0);
                  };
            bar->item("showCatalogBackups:")->trigger();
            const QString folder = PreviousCopies::folder();
            if (installed) {
                EXPECT_TRUE(alerts.isEmpty());
                ASSERT_TRUE(test::waitUntil([&] { return QFileInfo::exists(opened); }));
                QFile told(opened);
                ASSERT_TRUE(told.open(QIODevice::ReadOnly));
                EXPECT_EQ(QString::fromUtf8(told.readAll()).trimmed(), folder);
            } else {
                ASSERT_EQ(alerts.size(), 1);
                EXPECT_EQ(alerts.first().informative, QStringLiteral("The backups are in ") + folder + u'.');
            }
        }
        return;
    }
    const QString bus = test::findTool(QStringLiteral("dbus-daemon"));
    test::VirtualDisplay display;
    if (bus.isEmpty() || display.name().isEmpty())
        GTEST_SKIP() << "needs dbus-daemon and Xvfb";
    test::TempFolder desktop;
    for (const char* folder : { "data", "dirs", "config", "bin", "run" })
        ASSERT_TRUE(QDir().mkpath(desktop.file(QLatin1String(folder))));
    // What xdg-open does without an application for folders or a browser.
    QFile launcher(desktop.file(QStringLiteral("bin/xdg-open")));
    ASSERT_TRUE(launcher.open(QIODevice::WriteOnly));
    launcher.write("#!/bin/sh\necho 'xdg-open: no method available for opening' \"$1\" >&2\nexit 3\n");
    launcher.close();
    launcher.setPermissions(launcher.permissions() | QFileDevice::ExeOwner);
    // The application for folders, once installed: it notes what it opened,
    // whole, so that the note is never seen before it is written.
    QFile folders(desktop.file(QStringLiteral("bin/folders")));
    ASSERT_TRUE(folders.open(QIODevice::WriteOnly));
    folders.write("#!/bin/sh\nnote=\"$(dirname \"$0\")/../opened\"\necho \"$1\" > \"$note.part\" && mv "
                  "\"$note.part\" \"$note\"\n");
    folders.close();
    folders.setPermissions(folders.permissions() | QFileDevice::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), desktop.file(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), desktop.file(QStringLiteral("dirs")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), desktop.file(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), desktop.file(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), desktop.file(QStringLiteral("run")));
    env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    env.insert(QStringLiteral("PATH"),
        desktop.file(QStringLiteral("bin")) + u':' + env.value(QStringLiteral("PATH")));
    // A session bus of its own, whose service folders are the empty ones above.
    QProcess daemon;
    daemon.setProcessEnvironment(env);
    daemon.start(bus,
        { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
    ASSERT_TRUE(
        test::waitUntil([&] { return daemon.canReadLine() || daemon.state() == QProcess::NotRunning; }));
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    ASSERT_FALSE(address.isEmpty());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    env.insert(QStringLiteral("DISPLAY"), display.name());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromLatin1(kDesktopChild), desktop.path());
    EXPECT_TRUE(test::runCurrentTestIn(env, "on " + display.name().toStdString()));
    daemon.terminate();
    daemon.waitForFinished();
}

// Help ▸ File Status Legend shows one window with a row per file state; chosen
// again, even after closing, it brings back the same window.
TEST(ApplicationCommandsTest, FileStatusLegendOpensFromTheMenuOnce)
{
    CommandRouter router;
    ApplicationCommands application { router };
    const auto bar = MainMenu::build(router);
    QAction* item = bar->item("showFileStatusLegend:");
    ASSERT_TRUE(item);
    item->trigger();
    QWidget* legend = FileStatusLegendWindow::existing();
    ASSERT_TRUE(legend);
    EXPECT_TRUE(legend->isVisible());
    EXPECT_EQ(legend->windowTitle(), QStringLiteral("File Status Legend"));
    QStringList titles;
    for (const QLabel* label : legend->findChildren<QLabel*>(QStringLiteral("legendWords")))
        titles << label->text();
    EXPECT_EQ(titles,
        (QStringList { "A different file is now at this location", "Changed by another app", "File not found",
            "In the Trash", "Drive not connected: ‹drive name›", "In the cloud, not downloaded",
            "Selected" }));
    legend->close();
    EXPECT_FALSE(legend->isVisible());
    item->trigger();
    EXPECT_EQ(FileStatusLegendWindow::existing(), legend);
    EXPECT_TRUE(legend->isVisible());
    legend->close();
}

} // namespace
} // namespace vt
