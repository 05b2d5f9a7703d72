/*
 * Puts real message boxes on screen and checks their modality, focus, keys and layout. The alert
 * is described in a plain struct and handed over to be asked; the box is then looked up among the
 * application's windows, and the answer comes back through a callback. Showing and focus changes
 * may take some turns of the event loop, so the tests wait for them.
 */
#include "window/ui/WindowAlerts.h"

#include "support/TestSupport.h"
#include "window/RefusalNotice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace vt {
namespace {

// Gives the first visible message box, or null when there is none. A box left open by one test
// would be found by the next.
QMessageBox* shownBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

// An alert that must not be a sheet blocks every window, and keeps the
// keyboard from the window it was asked from: Escape gives its own answer.
TEST(WindowAlertsTest, AnAlertThatIsNoSheetIsApplicationModalAndKeepsTheKeys)
{
    QWidget window;
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == &window; }));

    WindowAlerts::Alert alert;
    alert.window = &window;
    alert.modalOnly = true;
    alert.message = QStringLiteral("Found 2 moved files.");
    alert.buttons = { QStringLiteral("Update"), QStringLiteral("Keep as Missing") };
    alert.escapeIndex = 1;
    // Stays empty until the callback runs, so no answer yet can be told from an answer of 0.
    std::optional<int> answered;
    WindowAlerts::ask(alert, [&](const WindowAlerts::Answer& answer) { answered = answer.index; });
    ASSERT_TRUE(test::waitUntil([] { return shownBox() != nullptr; }));
    QMessageBox* box = shownBox();
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(QApplication::activeModalWidget(), box);
    ASSERT_TRUE(box->defaultButton());
    EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Update"));

    // Makes the asking window active again, as a window manager might. The focus has to come back
    // to the box's default button before the key is typed.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == box->defaultButton(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return answered.has_value(); }));
    // Escape gives index 1, "Keep as Missing", although the default button is "Update" at index 0.
    EXPECT_EQ(*answered, 1);
    EXPECT_FALSE(shownBox());
}

// A result that can be silenced shows its choice once, whole, under the
// buttons: each of its two scopes drawn one time inside the box.
TEST(WindowAlertsTest, TheDoNotShowAgainChoiceLiesOnceInsideTheBoxUnderItsButtons)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    WindowAlerts::Alert alert;
    alert.window = &window;
    alert.message = QStringLiteral("Embed Annotations");
    alert.informative = QStringLiteral("1 file embedded.\n\nCould not embed 1 file: the file cannot be found. "
                                       "Its changes are kept in the catalog.");
    alert.buttons = { QStringLiteral("OK"), QStringLiteral("Select Failed Files") };
    alert.refusalChoice = true;
    WindowAlerts::ask(alert, {});
    ASSERT_TRUE(test::waitUntil([] { return shownBox() != nullptr; }));
    QMessageBox* box = shownBox();
    ASSERT_TRUE(test::waitUntil([&] { return box->isVisible() && !box->size().isEmpty(); }));
    const QWidget* buttons = box->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(buttons);
    // The bottom of the button row in the box's own coordinates. The choices are mapped to the box
    // as well, so the places can be compared whatever their parents are.
    const int buttonsBottom = buttons->mapTo(box, QPoint(0, buttons->height())).y();
    // Exactly one visible button per title catches a choice that is missing as well as one drawn
    // twice; the two checks on its place catch one cut off by the box or lying beside the buttons.
    for (const QString& title : { RefusalNotice::boxTitle, RefusalNotice::forNowTitle, RefusalNotice::alwaysTitle }) {
        QList<QAbstractButton*> shown;
        for (QAbstractButton* choice : box->findChildren<QAbstractButton*>())
            if (choice->text() == title && choice->isVisible())
                shown << choice;
        ASSERT_EQ(shown.size(), 1) << title.toStdString();
        const QRect where(shown.first()->mapTo(box, QPoint(0, 0)), shown.first()->size());
        EXPECT_TRUE(box->rect().contains(where)) << title.toStdString();
        EXPECT_GE(where.top(), buttonsBottom) << title.toStdString();
    }
    // Nobody answers this alert, so the test closes it itself.
    box->done(0);
}

} // namespace
} // namespace vt
