#include "window/ui/WindowAlerts.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace vt {
namespace {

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
    std::optional<int> answered;
    WindowAlerts::ask(alert, [&](const WindowAlerts::Answer& answer) { answered = answer.index; });
    ASSERT_TRUE(test::waitUntil([] { return shownBox() != nullptr; }));
    QMessageBox* box = shownBox();
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(QApplication::activeModalWidget(), box);
    ASSERT_TRUE(box->defaultButton());
    EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Update"));

    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == box->defaultButton(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return answered.has_value(); }));
    EXPECT_EQ(*answered, 1);
    EXPECT_FALSE(shownBox());
}

} // namespace
} // namespace vt
