/*
 * Checks how the field treats pasted text and how key presses are sorted into tab moves. A single
 * line is inserted with its tabs turned to spaces, while several lines are handed to a callback.
 */
#include "content/ui/NamedTextField.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(NamedTextFieldTest, ANewFieldHasNoNameAndNoHandler)
{
    NamedTextField field;
    EXPECT_EQ(field.fieldName, "?");
    EXPECT_FALSE(field.onMultiLinePaste);
}

TEST(NamedTextFieldTest, TabsPastedBecomeSpaces)
{
    NamedTextField field;
    QApplication::clipboard()->setText("two\twords");
    field.pasteText();
    EXPECT_EQ(field.text(), "two words");
}

TEST(NamedTextFieldTest, SeveralLinesGoToTheHandlerWithTheWholeText)
{
    NamedTextField field;
    field.setText("before[sel]after");
    // Selects the five characters "[sel]". The handler gets the text as it would read after the
    // paste: the selection replaced, the tab a space, the line break kept. The field itself must
    // stay unchanged.
    field.setSelection(6, 5);
    QStringList handed;
    field.onMultiLinePaste = [&](const QString& text) { handed << text; };
    QApplication::clipboard()->setText("one\ttwo\nthree");
    field.pasteText();
    EXPECT_EQ(handed, QStringList { "beforeone two\nthreeafter" });
    EXPECT_EQ(field.text(), "before[sel]after");
}

TEST(NamedTextFieldTest, TabKeysAreMovesButMetaTabIsNot)
{
    EXPECT_TRUE(TabKey::of(Qt::Key_Tab, {}).isMove);
    EXPECT_FALSE(TabKey::of(Qt::Key_Tab, {}).section);
    EXPECT_TRUE(TabKey::of(Qt::Key_Backtab, Qt::ShiftModifier).backward);
    EXPECT_TRUE(TabKey::of(Qt::Key_Tab, Qt::ControlModifier).section);
    EXPECT_FALSE(TabKey::of(Qt::Key_Tab, Qt::MetaModifier).isMove);
    EXPECT_FALSE(TabKey::of(Qt::Key_A, {}).isMove);
}

} // namespace
} // namespace vt
