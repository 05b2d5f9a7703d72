#include "filestate/ShareDropRule.h"

namespace vt::ShareDropRule {

Outcome confirm(const QHash<QUuid, QString>& group, const std::function<bool()>& answers,
    const std::function<bool(const QString& path)>& exists, const std::function<void(double seconds)>& wait)
{
    Outcome outcome;
    if (group.isEmpty())
        return outcome;
    const auto all = [&group](QSet<QUuid>& into) {
        for (auto it = group.cbegin(); it != group.cend(); ++it)
            into.insert(it.key());
    };
    if (!answers()) {
        all(outcome.offline);
        return outcome;
    }
    if (group.size() < kConfirmFrom) {
        all(outcome.missing);
        return outcome;
    }
    // Many files gone at once from a share that answers: often the share is
    // dropping out. Ask again after a pause.
    wait(kPauseSeconds);
    if (!answers()) {
        all(outcome.offline);
        return outcome;
    }
    for (auto it = group.cbegin(); it != group.cend(); ++it)
        (exists(*it) ? outcome.present : outcome.missing).insert(it.key());
    return outcome;
}

} // namespace vt::ShareDropRule
