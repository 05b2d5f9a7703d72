/*
 * Drives the about, licence and help windows as live widgets and checks their texts, scroll
 * positions and the handling of links. Closing one of these windows only hides it, and showing it
 * again brings back the same object. The help window is shared by the whole run, so the order of
 * its tests matters: the missing-guide test needs that none exists yet, while the later ones work
 * with whichever window is there.
 */
#include "help/AcknowledgedComponent.h"
#include "help/HelpMarkdown.h"
#include "help/HelpPage.h"
#include "help/ui/AboutWindow.h"
#include "help/ui/HelpWindow.h"
#include "help/ui/LicenseWindow.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTextFrame>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(AboutWindowTest, OneWindowWhoseCreditsRestartAtTheirFirstLine)
{
    // The handler fills this list by reference, so it has to outlive each link opened below.
    QList<QUrl> internal;
    AboutWindow* about = AboutWindow::show([&](const QUrl& url) { internal.append(url); });
    ASSERT_TRUE(about);
    EXPECT_TRUE(about->autoScrolling());
    EXPECT_EQ(about->width(), 300);
    EXPECT_EQ(about->findChild<QLabel*>(QStringLiteral("aboutVersion"))->text().left(8),
        QStringLiteral("Version "));
    const int start = about->credits()->verticalScrollBar()->value();
    EXPECT_GT(start, 0); // past the blank lines above the credits
    // A scroll bar holds whole numbers, so startY is cut to an int before the two are compared.
    EXPECT_EQ(start, int(about->scroll().startY()));
    EXPECT_GT(about->scroll().outY(), about->scroll().startY());

    // A click on a label leaves the scrolling on; one in the credits stops it.
    QTest::mouseClick(about->findChild<QLabel*>(QStringLiteral("aboutName")), Qt::LeftButton);
    EXPECT_TRUE(about->autoScrolling());
    // Mouse events of a scroll area arrive at its viewport, so the click is sent there and not to
    // the browser itself.
    QTest::mouseClick(about->credits()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(about->autoScrolling());

    // Closing hides; showing again gives the same window, scrolling afresh.
    about->close();
    EXPECT_FALSE(about->isVisible());
    // The empty handler passed here does not displace the first one: the licence link opened below
    // still lands in internal.
    EXPECT_EQ(AboutWindow::show({}), about);
    EXPECT_TRUE(about->autoScrolling());

    // Licence links go to the delegate's handler and stop the scrolling.
    EXPECT_TRUE(about->openLink(QUrl(QStringLiteral("vantorelle://license/tzdb"))));
    EXPECT_EQ(internal, QList<QUrl>({ QUrl(QStringLiteral("vantorelle://license/tzdb")) }));
    EXPECT_FALSE(about->autoScrolling());
    // An empty address is refused, which the caller sees from the return value.
    EXPECT_FALSE(about->openLink(QUrl()));
    about->close();
}

TEST(LicenseWindowTest, OneWindowPerComponentWithItsText)
{
    // An unknown component is reported by the return value, and no window is left behind for it.
    EXPECT_FALSE(LicenseWindow::show(QStringLiteral("no-such-component")));
    EXPECT_FALSE(LicenseWindow::existing(QStringLiteral("no-such-component")));
    ASSERT_TRUE(LicenseWindow::show(QStringLiteral("zonedetect")));
    QWidget* window = LicenseWindow::existing(QStringLiteral("zonedetect"));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ZoneDetect License"));
    EXPECT_EQ(window->minimumSize(), QSize(480, 300));
    // toPlainText puts one newline between paragraphs, so an empty paragraph would show up as two
    // newlines in a row.
    const QString text = window->findChild<QTextBrowser*>(QStringLiteral("licenseText"))->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Redistribution and use in source and binary forms")));
    // Hard-wrapped lines are one paragraph each.
    EXPECT_FALSE(text.contains(QStringLiteral("\n\n")));
    window->close();
    ASSERT_TRUE(LicenseWindow::show(QStringLiteral("zonedetect")));
    EXPECT_EQ(LicenseWindow::existing(QStringLiteral("zonedetect")), window);
    window->close();
}

TEST(HelpWindowTest, LinksMoveWithinThePageOrGoOutside)
{
    using N = HelpWindow::Navigation;
    struct Case {
        const char* url;
        N navigation;
    };
    // A bare fragment moves within the page, while web and mail addresses go outside. Everything
    // else does nothing here: local files, relative names, the empty address and even the
    // program's own licence links. QUrl lowercases the scheme, so HTTP counts as http.
    const Case cases[] = {
        { "#adding-files", N::withinPage },
        { "https://example.org/a", N::outside },
        { "HTTP://example.org", N::outside },
        { "mailto:someone@example.org", N::outside },
        { "file:///etc/passwd", N::nothing },
        { "vantorelle://license/tzdb", N::nothing },
        { "other.html", N::nothing },
        { "", N::nothing },
    };
    for (const Case& c : cases)
        EXPECT_EQ(HelpWindow::decide(QUrl(QString::fromUtf8(c.url))), c.navigation) << c.url;
}

TEST(HelpWindowTest, PageForTheTextBrowserHasNoCustomProperties)
{
    // Qt's rich text knows neither CSS variables nor media queries, so forTextBrowser has to write
    // the final colours into the page. The text colour tells the light result from the dark one.
    const QString page = HelpPage::page(QStringLiteral("## Part\n> box"), QStringLiteral("T"));
    for (bool dark : { false, true }) {
        const QString shown = HelpWindow::forTextBrowser(page, dark);
        EXPECT_FALSE(shown.contains(QStringLiteral("var(")));
        EXPECT_FALSE(shown.contains(QStringLiteral("@media")));
        EXPECT_TRUE(
            shown.contains(dark ? QStringLiteral("color: #f5f5f7") : QStringLiteral("color: #1d1d1f")));
    }
}

TEST(HelpWindowTest, MissingGuideAlertsEveryTimeAndMakesNoWindow)
{
    test::TempFolder folder;
    const QString guide = folder.file(QStringLiteral("USER-GUIDE.md"));
    int alerts = 0;
    for (int i = 0; i < 2; ++i) {
        // The alert keeps show() from returning, so its closing must be queued beforehand; the
        // timer then fires inside the alert's own event loop.
        QTimer::singleShot(0, [&alerts] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                if (box->text() == QStringLiteral("Vantorelle Help cannot be shown."))
                    ++alerts;
                // Accepted whatever its text is, since a box left open would block the test for
                // good. A wrong text shows up as a missing count instead.
                box->accept();
            }
        });
        HelpWindow::show(guide);
    }
    EXPECT_EQ(alerts, 2);
    EXPECT_FALSE(HelpWindow::existing());

    // The same path works as soon as the file exists, so the two failures before leave nothing
    // that stands in the way.
    ASSERT_TRUE(
        folder.write(QStringLiteral("USER-GUIDE.md"), "# Guide\n## Start\n### First [steps](#start)\n"));
    HelpWindow::show(guide);
    HelpWindow* window = HelpWindow::existing();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vantorelle Help"));
    // The guide written above does not hold this word; the list of contents is added on the way to
    // the window.
    EXPECT_TRUE(window->browser()->toPlainText().contains(QStringLiteral("Contents")));
    // A first window fits its screen when the screen is smaller than 760 x 820.
    const QRect room = window->screen()->availableGeometry();
    // A precondition of the check below: on a taller screen the full height could fit anyway and
    // the test would prove nothing.
    ASSERT_LT(room.height(), 820);
    EXPECT_TRUE(room.contains(window->geometry()))
        << window->geometry().y() << " " << window->geometry().height() << " in " << room.height();
    window->close();
}

TEST(HelpWindowTest, ContentsEntriesScrollToTheirHeadings)
{
    QString guide = QStringLiteral("# Guide\n## Start\n");
    // Enough paragraphs to put the last heading more than 1000 pixels down, which the scroll check
    // needs.
    for (int i = 0; i < 200; ++i)
        guide += QStringLiteral("Paragraph %1.\n\n").arg(i);
    guide += QStringLiteral("## The End\nlast\n");
    HelpWindow* window = nullptr;
    test::TempFolder folder;
    ASSERT_TRUE(folder.write(QStringLiteral("USER-GUIDE.md"), guide.toUtf8()));
    const QString guidePath = folder.file(QStringLiteral("USER-GUIDE.md"));
    if (!HelpWindow::existing())
        HelpWindow::show(guidePath);
    window = HelpWindow::existing();
    ASSERT_TRUE(window);
    window->show();
    QTextBrowser* browser = window->browser();
    // A window left by an earlier test still holds that test's guide and does not read a file
    // again, so the long page is set directly.
    browser->setHtml(HelpWindow::forTextBrowser(HelpPage::page(guide, QStringLiteral("T")), false));
    browser->verticalScrollBar()->setValue(0);
    // Emitting the signal runs the link handling without having to find the link on screen. The
    // heading "The End" has the anchor the-end.
    Q_EMIT browser->anchorClicked(QUrl(QStringLiteral("#the-end")));
    EXPECT_GT(browser->verticalScrollBar()->value(), 1000);
    window->close();
    // Shown again without a new read, even though the guide is gone.
    QFile::remove(folder.file(QStringLiteral("USER-GUIDE.md")));
    HelpWindow::show(guidePath);
    EXPECT_EQ(HelpWindow::existing(), window);
    EXPECT_TRUE(window->isVisible());
    window->close();
}

// However wide the window, the text keeps to a column of 46em with room
// beside it, in the middle.
TEST(HelpWindowTest, TheTextStaysInACentredColumn)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write(QStringLiteral("USER-GUIDE.md"), "# Guide\n## Start\ntext\n"));
    const QString guide = folder.file(QStringLiteral("USER-GUIDE.md"));
    // The one window of the run (made by the tests above, or here).
    HelpWindow::show(guide);
    HelpWindow* window = HelpWindow::existing();
    ASSERT_TRUE(window);
    QTextBrowser* browser = window->browser();
    // Reads the margins afresh at each call, because they change with the width of the window.
    const auto margins = [browser] {
        const QTextFrameFormat format = browser->document()->rootFrame()->frameFormat();
        return std::pair(format.leftMargin(), format.rightMargin());
    };
    window->resize(1400, 600);
    // The viewport gets its new size only once the resize has been handled, so the margins are not
    // read before that.
    ASSERT_TRUE(test::waitUntil([&] { return browser->viewport()->width() > 1300; }));
    const int wide = browser->viewport()->width();
    EXPECT_EQ(margins().first, margins().second);
    // The column is 46 * 14 = 644 pixels wide. In a viewport of 1384, for instance, (1384 - 644) /
    // 2 = 370 remain on each side; the tolerance of 2 takes up rounding.
    EXPECT_NEAR(wide - margins().first - margins().second, 46 * 14, 2);
    window->resize(500, 600);
    ASSERT_TRUE(test::waitUntil([&] { return browser->viewport()->width() < 520; }));
    // 500 is less than the 644 of the column, so nothing is left to share out and the margins stop
    // at 32.
    EXPECT_EQ(margins(), std::pair(32.0, 32.0));
    window->close();
}

} // namespace
} // namespace vt
