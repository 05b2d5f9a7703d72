#include "app/ui/ApplicationCommands.h"

#include "app/ui/MainMenu.h"
#include "app/ui/ZoomKeyMainMenu.h"
#include "catalog/PreviousCopies.h"
#include "catalog/ui/CatalogAlerts.h"
#include "filestate/ui/FileStatusLegendWindow.h"
#include "platform/ui/CommandRouter.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>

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
