#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace vt {

// When each phase of an add began and ended and how much it handled, summed up
// in one diagnostic line when the add is over. Times are seconds of one clock.
struct AddPhaseRecord {
    enum class Phase { finding = 0, previews = 1, details = 2, sharpening = 3 };
    static std::optional<Phase> phase(int raw);
    static constexpr Phase allPhases[] = { Phase::finding, Phase::previews, Phase::details, Phase::sharpening };

    explicit AddPhaseRecord(double start)
        : start(start)
    {
    }

    QHash<Phase, double> began;
    QHash<Phase, double> ended;
    QHash<Phase, qint64> counts;
    QHash<Phase, QString> notes;
    bool stoppedByUser = false;
    double start = 0;

    // Begins the phase now when it has not begun; ending twice keeps the later end.
    void end(Phase phase, qint64 count, double now, const std::optional<QString>& note = std::nullopt);
    // "VT-PHASES add (… item(s) in the catalog): … — … s in all", numbers in the
    // user's format.
    QString line(qint64 items, bool stopped, double now) const;
};

} // namespace vt
