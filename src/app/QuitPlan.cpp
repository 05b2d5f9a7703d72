/*
 * Turns the answer to a close question into its button text, the ordered steps to carry out, and
 * what the close that follows may skip asking. Each function works from its arguments alone. Where
 * no answer fits, the result is the cautious one: no approval, or a stop.
 */
#include "app/QuitPlan.h"

namespace vt::QuitPlan {

QString text(Answer answer)
{
    switch (answer) {
    case Answer::embedAndSave:
        return QStringLiteral("Embed");
    case Answer::save:
        return QStringLiteral("Save");
    case Answer::dontSave:
        return QStringLiteral("Don’t Save");
    case Answer::cancel:
        return QStringLiteral("Cancel");
    }
    return {};
}

std::optional<Answer> answer(const QString& text)
{
    // Searches through text() so that both directions share one set of words; an answer left out
    // of this list could be shown but not read back.
    for (Answer candidate : { Answer::embedAndSave, Answer::save, Answer::dontSave, Answer::cancel })
        if (QuitPlan::text(candidate) == text)
            return candidate;
    return std::nullopt;
}

Approval approval(std::optional<Question> after, std::optional<Answer> answer)
{
    Approval result;
    if (!after || !answer || *answer == Answer::cancel)
        return result;
    // The two flags are independent: dontSave after the embed question sets both, after the save
    // question only discardAllowed.
    result.pendingAnswered = *after == Question::embed;
    result.discardAllowed = *answer == Answer::dontSave;
    return result;
}

QList<Step> steps(std::optional<Question> question, Answer answer)
{
    switch (answer) {
    case Answer::embedAndSave:
        // After the save question there is nothing left to embed.
        if (question == Question::save)
            return { Step::save, Step::close };
        return { Step::embed, Step::save, Step::close };
    case Answer::save:
        return { Step::save, Step::close };
    case Answer::dontSave:
        return { Step::close };
    case Answer::cancel:
        return { Step::stop };
    }
    return { Step::stop };
}

QString saveQuestionTitle(const QString& name, bool quitting)
{
    return QStringLiteral("Save changes to “") + name + QStringLiteral("” before ")
        + (quitting ? QStringLiteral("quitting") : QStringLiteral("closing")) + QStringLiteral("?");
}

} // namespace vt::QuitPlan
