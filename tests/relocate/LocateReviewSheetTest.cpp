#include "relocate/ui/LocateReviewSheet.h"
#include "relocate/LocateReviewModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QWidget>

#include <gtest/gtest.h>

namespace vt {
namespace {

using LocateMissing::Match;

LocateRow row(const QString& path, Match match)
{
    return { ImageAsset(QUuid::createUuid(), path, QStringLiteral("jpg")), std::move(match), false, {} };
}

// The sheet shows which row holds a file: another row's pop-up offers it as
// taken and cannot pick it, and a row whose one file is taken cannot be ticked.
TEST(LocateReviewSheet, FilesAnotherRowHoldsShowAsTaken)
{
    const QString q1 = "/Photos/q1.jpg", q2 = "/Photos/q2.jpg", q3 = "/Photos/q3.jpg";
    const LocateRow a = row("/old/a.jpg", Match::renamed({ q1, q2 }));
    const LocateRow b = row("/old/b.jpg", Match::renamed({ q1 }));
    const LocateRow c = row("/old/c.jpg", Match::several({ q1, q3 }));
    auto model = std::make_shared<LocateReviewModel>(
        QList<LocateRow> { a, b, c }, QHash<QString, LocateMissing::Candidate> {}, QStringLiteral("/Photos"));
    QWidget window;
    LocateReviewSheet sheet(model, &window, [](const std::optional<QHash<QUuid, QString>>&) {});
    const QList<QComboBox*> pickers = sheet.findChildren<QComboBox*>(QStringLiteral("picker"));
    const QList<QCheckBox*> boxes = sheet.findChildren<QCheckBox*>(QStringLiteral("tick"));
    const QList<QLabel*> found = sheet.findChildren<QLabel*>(QStringLiteral("found"));
    ASSERT_EQ(pickers.size(), 2);
    ASSERT_EQ(boxes.size(), 3);
    ASSERT_EQ(found.size(), 1);
    auto* reconnect = sheet.findChild<QPushButton*>(QStringLiteral("reconnect"));
    ASSERT_TRUE(reconnect);
    const auto item = [](QComboBox* box, int index) {
        return qobject_cast<QStandardItemModel*>(box->model())->item(index);
    };

    model->selectAll();
    EXPECT_TRUE(boxes[0]->isChecked());
    EXPECT_FALSE(boxes[1]->isEnabled());
    EXPECT_FALSE(boxes[1]->isChecked());
    EXPECT_TRUE(found[0]->toolTip().endsWith(QString::fromUtf8(" (taken by \u201Ca.jpg\u201D)")))
        << qPrintable(found[0]->toolTip());
    EXPECT_TRUE(item(pickers[0], 1)->isEnabled()); // a's own file
    EXPECT_FALSE(item(pickers[1], 1)->isEnabled());
    EXPECT_TRUE(item(pickers[1], 1)->text().endsWith(QString::fromUtf8(" (taken by \u201Ca.jpg\u201D)")));
    EXPECT_TRUE(item(pickers[1], 2)->isEnabled());
    EXPECT_EQ(reconnect->text(), QStringLiteral("Reconnect 1"));

    // a takes its other file: q1 is free again, and ticking b counts.
    pickers[0]->setCurrentIndex(2);
    Q_EMIT pickers[0]->activated(2);
    EXPECT_TRUE(boxes[1]->isEnabled());
    EXPECT_FALSE(found[0]->toolTip().contains(QStringLiteral("taken")));
    EXPECT_TRUE(item(pickers[1], 1)->isEnabled());
    boxes[1]->click();
    EXPECT_TRUE(boxes[1]->isChecked());
    EXPECT_EQ(reconnect->text(), QStringLiteral("Reconnect 2"));
    EXPECT_FALSE(item(pickers[1], 1)->isEnabled());
    EXPECT_TRUE(item(pickers[1], 1)->text().endsWith(QString::fromUtf8(" (taken by \u201Cb.jpg\u201D)")));
}

} // namespace
} // namespace vt
