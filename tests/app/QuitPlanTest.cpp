/*
 * Feeds tables of questions and answers to the QuitPlan functions and compares what comes back,
 * without showing an alert or opening a catalog. A question and an answer lead both to an approval
 * and to a list of steps, and the two results are checked apart from each other. Button titles are
 * checked in both directions, from answer to text and back.
 */
#include "app/QuitPlan.h"

#include <gtest/gtest.h>

using namespace vt;
using namespace vt::QuitPlan;

namespace {

struct ApprovalCase {
    std::optional<Question> question;
    std::optional<Answer> answer;
    // Filled by position, so the order of the two flags in Approval is part of what each row says.
    Approval expected;
};

struct StepsCase {
    std::optional<Question> question;
    Answer answer;
    // Lists compare element by element, so order counts: { save, close } would not match { close,
    // save }.
    QList<Step> expected;
};

} // namespace

TEST(QuitPlanTest, AnswersAreStoredByTheirButtonTitles)
{
    const QList<std::pair<Answer, QString>> table = {
        { Answer::embedAndSave, QStringLiteral("Embed") },
        { Answer::save, QStringLiteral("Save") },
        { Answer::dontSave, QStringLiteral("Don’t Save") },
        { Answer::cancel, QStringLiteral("Cancel") },
    };
    for (const auto& [answer, title] : table) {
        EXPECT_EQ(text(answer), title);
        // The qualified name is needed because the loop's own `answer` hides the function.
        EXPECT_EQ(QuitPlan::answer(title), answer) << title.toStdString();
    }
    // The straight apostrophe is another text.
    EXPECT_EQ(QuitPlan::answer(QStringLiteral("Don't Save")), std::nullopt);
    EXPECT_EQ(QuitPlan::answer(QStringLiteral("save")), std::nullopt);
    EXPECT_EQ(QuitPlan::answer(QString()), std::nullopt);
}

TEST(QuitPlanTest, ApprovalAfterEachQuestionAndAnswer)
{
    const std::optional<Question> none;
    // Don't Save gives different flags by question: { true, true } after embed, { false, true }
    // after save and { false, false } without a question.
    const QList<ApprovalCase> table = {
        { Question::embed, Answer::embedAndSave, { true, false } },
        { Question::embed, Answer::save, { true, false } },
        { Question::embed, Answer::dontSave, { true, true } },
        { Question::embed, Answer::cancel, { false, false } },
        { Question::embed, std::nullopt, { false, false } },
        { Question::save, Answer::dontSave, { false, true } },
        { Question::save, Answer::save, { false, false } },
        { Question::save, Answer::embedAndSave, { false, false } },
        { Question::save, Answer::cancel, { false, false } },
        { none, Answer::dontSave, { false, false } },
        { none, Answer::save, { false, false } },
        { none, std::nullopt, { false, false } },
    };
    for (const ApprovalCase& row : table)
        EXPECT_EQ(approval(row.question, row.answer), row.expected)
            << (row.question ? int(*row.question) : -1) << " " << (row.answer ? int(*row.answer) : -1);
}

TEST(QuitPlanTest, StepsAfterEachAnswer)
{
    // Embed and save has no embed step after the save question, but without a question it gets the
    // same three steps as after the embed question. Cancel gives stop alone, never together with
    // close.
    const QList<StepsCase> table = {
        { Question::save, Answer::embedAndSave, { Step::save, Step::close } },
        { Question::embed, Answer::embedAndSave, { Step::embed, Step::save, Step::close } },
        { std::nullopt, Answer::embedAndSave, { Step::embed, Step::save, Step::close } },
        { Question::embed, Answer::save, { Step::save, Step::close } },
        { Question::save, Answer::save, { Step::save, Step::close } },
        { Question::embed, Answer::dontSave, { Step::close } },
        { Question::save, Answer::dontSave, { Step::close } },
        { Question::embed, Answer::cancel, { Step::stop } },
        { std::nullopt, Answer::cancel, { Step::stop } },
    };
    for (const StepsCase& row : table)
        EXPECT_EQ(steps(row.question, row.answer), row.expected)
            << (row.question ? int(*row.question) : -1) << " " << int(row.answer);
}

TEST(QuitPlanTest, SaveQuestionTitleSaysClosingOrQuitting)
{
    EXPECT_EQ(saveQuestionTitle(QStringLiteral("Trips"), false),
        QStringLiteral("Save changes to “Trips” before closing?"));
    EXPECT_EQ(saveQuestionTitle(QStringLiteral("Trips"), true),
        QStringLiteral("Save changes to “Trips” before quitting?"));
}
