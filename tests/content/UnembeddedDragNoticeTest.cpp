/*
 * Checks the notice about annotations that did not travel with dragged files: its words for
 * photos, videos or both, and the checkbox that stops it from coming back. The alert runs through
 * a replaceable function and the choice is stored in a file in a temporary folder, so no dialog
 * has to be clicked.
 */
#include "content/ui/UnembeddedDragNotice.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(UnembeddedDragNoticeTest, WordsFollowWhatTravelled)
{
    const QString photos = UnembeddedDragNotice::informative(true, false);
    EXPECT_TRUE(photos.startsWith("The copied photos have annotations saved in this catalog"));
    EXPECT_TRUE(photos.endsWith("(Ctrl+Shift+B)."));
    EXPECT_EQ(
        UnembeddedDragNotice::informative(false, true), "Changes to videos are stored only in the catalog.");
    // With both kinds the photo text comes first, then an empty line, then the video text.
    EXPECT_EQ(UnembeddedDragNotice::informative(true, true),
        photos + "\n\nChanges to videos are stored only in the catalog.");
    const std::unique_ptr<QMessageBox> box = UnembeddedDragNotice::makeAlert(true, true);
    EXPECT_EQ(box->text(), "Annotations not yet embedded");
    ASSERT_TRUE(box->checkBox());
    EXPECT_EQ(box->checkBox()->text(), "Do not show this message again");
}

TEST(UnembeddedDragNoticeTest, TickingTheBoxSuppressesItForGood)
{
    test::TempFolder temp;
    UserDefaults defaults(temp.file("defaults.json"));
    QStringList shown;
    UnembeddedDragNotice::Presenting presenting;
    presenting.settings = &defaults;
    // Plays the user: it ticks the box and returns, and show() stores the choice afterwards.
    presenting.runAlert = [&](QMessageBox& alert) {
        shown << alert.informativeText();
        alert.checkBox()->setChecked(true);
    };
    UnembeddedDragNotice::show(false, true, presenting);
    EXPECT_EQ(shown, QStringList { "Changes to videos are stored only in the catalog." });
    EXPECT_TRUE(defaults.boolValue(QString::fromLatin1(UnembeddedDragNotice::suppressedKey)));
    // Other arguments than before, so the choice holds for the whole notice and not for one
    // wording.
    UnembeddedDragNotice::show(true, true, presenting);
    EXPECT_EQ(shown.size(), 1);
}

} // namespace
} // namespace vt
