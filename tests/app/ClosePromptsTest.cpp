/*
 * Checks which answer each button and key of the closing alerts gives. The first tests call the
 * plain functions that turn a response number into an answer or a count into text; the others
 * build real message boxes, click or press keys, and read which button was taken. Both rest on the
 * same numbering, in which responses count up from firstButton in the order of the alert's
 * buttons.
 */
#include "app/ui/ClosePrompts.h"
#include "app/ui/BusyWordsAlert.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace vt;

namespace {

// Button n, counted from zero, responds with first + n.
constexpr int first = ClosePrompts::firstButton;

QAbstractButton* buttonTitled(QMessageBox& box, const QString& title)
{
    // The title must match exactly, down to the curly apostrophe in “Don’t Save”.
    for (QAbstractButton* button : box.buttons())
        if (button->text() == title)
            return button;
    return nullptr;
}

QMessageBox* shownBox(QWidget* parent)
{
    // Looks only among the parent's children, so a box it finds also proves that the alert was
    // attached to that window.
    for (QMessageBox* box : parent->findChildren<QMessageBox*>())
        if (box->isVisible())
            return box;
    return nullptr;
}

} // namespace

TEST(ClosePromptsTest, AnswersOfEachResponse)
{
    EXPECT_EQ(ClosePrompts::saveAnswer(first), QuitPlan::Answer::save);
    EXPECT_EQ(ClosePrompts::saveAnswer(first + 1), QuitPlan::Answer::dontSave);
    EXPECT_EQ(ClosePrompts::saveAnswer(first + 2), QuitPlan::Answer::cancel);
    // A number that belongs to no button counts as Cancel, so an alert that ends without a choice
    // does not close anything.
    EXPECT_EQ(ClosePrompts::saveAnswer(0), QuitPlan::Answer::cancel);

    using ClosePrompts::CloseDecision;
    // This prompt has one more button in front, which shifts the numbers: first + 1 means Don’t
    // Save above but Save here.
    EXPECT_EQ(ClosePrompts::pendingDecision(first), CloseDecision::embedAndSave);
    EXPECT_EQ(ClosePrompts::pendingDecision(first + 1), CloseDecision::save);
    EXPECT_EQ(ClosePrompts::pendingDecision(first + 2), CloseDecision::dontSave);
    EXPECT_EQ(ClosePrompts::pendingDecision(first + 3), CloseDecision::cancel);
    EXPECT_EQ(ClosePrompts::pendingDecision(-1), CloseDecision::cancel);
    EXPECT_EQ(ClosePrompts::answer(CloseDecision::embedAndSave), QuitPlan::Answer::embedAndSave);
    EXPECT_EQ(ClosePrompts::answer(CloseDecision::cancel), QuitPlan::Answer::cancel);

    // The flag tells whether the alert has a Save button. If so, Save takes first + 1 and Stop
    // moves to first + 2.
    EXPECT_EQ(ClosePrompts::busyAnswer(first, false), BusyWords::Answer::keep);
    EXPECT_EQ(ClosePrompts::busyAnswer(first + 1, false), BusyWords::Answer::stop);
    EXPECT_EQ(ClosePrompts::busyAnswer(first + 1, true), BusyWords::Answer::save);
    EXPECT_EQ(ClosePrompts::busyAnswer(first + 2, true), BusyWords::Answer::stop);
    // Unlike the two prompts above, an unknown response here means Stop, not the choice that
    // leaves everything as it was.
    EXPECT_EQ(ClosePrompts::busyAnswer(0, true), BusyWords::Answer::stop);
}

TEST(ClosePromptsTest, PendingCountsUseTheUsersGrouping)
{
    // The default locale belongs to the whole process, so it is put back for later tests. The
    // check between is an EXPECT, which lets the last line run even when it fails.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(ClosePrompts::pendingClosePrompt(QStringLiteral("Untitled"), 1234)
                    .info.startsWith(QStringLiteral("1,234 changes are not yet embedded. Embedding")));
    QLocale::setDefault(before);
}

TEST(ClosePromptsTest, TheRealSaveQuestionIsASheetWithItsKeys)
{
    QWidget window;
    window.show();
    // Empty until the alert is answered, which keeps “no answer yet” apart from any number.
    std::optional<int> response;
    ClosePrompts::ask(ClosePrompts::saveQuestion(QStringLiteral("Trips"), false), &window,
        [&](int answer) { response = answer; });
    // ask() must return with the box already up, without waiting for the answer; the box is looked
    // for straight away.
    QMessageBox* box = shownBox(&window);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->text(), QStringLiteral("Save changes to “Trips” before closing?"));
    EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Save"));
    ASSERT_TRUE(box->escapeButton());
    EXPECT_EQ(box->escapeButton()->text(), QStringLiteral("Cancel"));
    QAbstractButton* dontSave = buttonTitled(*box, QStringLiteral("Don’t Save"));
    ASSERT_TRUE(dontSave);
    EXPECT_EQ(dontSave->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
    dontSave->click();
    ASSERT_TRUE(test::waitUntil([&] { return response.has_value(); }));
    // Don’t Save is the second of the three buttons, hence first + 1.
    EXPECT_EQ(*response, first + 1);
}

TEST(ClosePromptsTest, ThePendingPromptsKeys)
{
    const struct {
        const char* name;
        Qt::Key key;
        QString pressed;
    } cases[] = {
        // The close prompt makes Embed and Save the first button, which Return presses.
        { "Return", Qt::Key_Return, QStringLiteral("Embed and Save") },
        { "Escape", Qt::Key_Escape, QStringLiteral("Cancel") },
    };
    for (const auto& c : cases) {
        // A new box for each key, because a key press ends the box and clickedButton() belongs to
        // that one showing.
        std::unique_ptr<QMessageBox> box
            = ClosePrompts::makeBox(ClosePrompts::pendingClosePrompt(QStringLiteral("Trips"), 3));
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        QApplication::setActiveWindow(box.get());
        // Keys reach the default and escape buttons only in an active window, and windowHandle()
        // is there only once the box has been shown.
        ASSERT_TRUE(QTest::qWaitForWindowActive(box.get()));
        QTest::keyClick(box->windowHandle(), c.key);
        const QAbstractButton* pressed = box->clickedButton();
        // With no button pressed the text is empty, so the case fails under its name and the next
        // one still runs.
        EXPECT_EQ(pressed ? pressed->text() : QString(), c.pressed) << c.name;
    }
    // Never shown: the shortcut has to be set when the box is made.
    const std::unique_ptr<QMessageBox> box
        = ClosePrompts::makeBox(ClosePrompts::pendingClosePrompt(QStringLiteral("Trips"), 3));
    QAbstractButton* dontSave = buttonTitled(*box, QStringLiteral("Don’t Save"));
    ASSERT_TRUE(dontSave);
    EXPECT_EQ(dontSave->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
}

TEST(ClosePromptsTest, EscapePressesKeepAddingOfAnUnsavedAdd)
{
    BusyWords::Question question { QStringLiteral("Stop adding and save “Trips”?"), QStringLiteral("info"),
        QStringLiteral("Keep Adding"), QStringLiteral("Don’t Save"), QStringLiteral("Save…") };
    std::unique_ptr<QMessageBox> box = BusyWords::alert(question);
    QStringList titles;
    // buttons() promises no order, so the titles are gathered by response number. Save… is the
    // last label of the question but must come second, which agrees with busyAnswer() when there
    // is a Save button.
    for (int i = 0; i < 3; ++i)
        for (QAbstractButton* button : box->buttons())
            if (button->property("vtResponse").toInt() == first + i)
                titles << button->text();
    EXPECT_EQ(titles,
        (QStringList {
            QStringLiteral("Keep Adding"), QStringLiteral("Save…"), QStringLiteral("Don’t Save") }));
    // The returned object is held through the key press below and let go while the box still
    // exists.
    std::unique_ptr<QObject> monitor = BusyWords::escKeeps(*box);
    ASSERT_TRUE(monitor);
    // Keep Adding is the default too, so Return and Escape both leave the adding running.
    EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Keep Adding"));
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(box->clickedButton());
    EXPECT_EQ(box->clickedButton()->text(), QStringLiteral("Keep Adding"));
    monitor.reset();
}
