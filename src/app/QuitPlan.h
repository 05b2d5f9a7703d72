#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace vt {

// The vocabulary of a catalog's close questions: which question was asked,
// how it was answered, the steps that follow, and what the answer approves so
// that the close that follows need not ask again. No state of its own.
namespace QuitPlan {

enum class Question { embed, save };

// Stored by its text, which is also the button title.
enum class Answer { embedAndSave, save, dontSave, cancel };

enum class Step { embed, save, close, stop };

struct Approval {
    // The question about annotations not yet embedded was answered.
    bool pendingAnswered = false;
    // The user chose to discard unsaved changes.
    bool discardAllowed = false;
    bool operator==(const Approval&) const = default;
};

QString text(Answer answer);
// None for any other text, also one that differs only in its apostrophe.
std::optional<Answer> answer(const QString& text);

Approval approval(std::optional<Question> after, std::optional<Answer> answer);
QList<Step> steps(std::optional<Question> question, Answer answer);
// "Save changes to “Trips” before closing?"
QString saveQuestionTitle(const QString& name, bool quitting);

} // namespace QuitPlan
} // namespace vt
