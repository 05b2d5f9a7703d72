#include "library/AddPhaseRecord.h"

#include <QLocale>
#include <QStringList>

namespace vt {

namespace {

QString nameOf(AddPhaseRecord::Phase phase)
{
    switch (phase) {
    case AddPhaseRecord::Phase::finding:
        return QStringLiteral("finding");
    case AddPhaseRecord::Phase::previews:
        return QStringLiteral("previews");
    case AddPhaseRecord::Phase::details:
        return QStringLiteral("details");
    case AddPhaseRecord::Phase::sharpening:
        return QStringLiteral("sharpening");
    }
    return {};
}

QString countWord(AddPhaseRecord::Phase phase)
{
    switch (phase) {
    case AddPhaseRecord::Phase::finding:
        return QStringLiteral("found");
    case AddPhaseRecord::Phase::previews:
        return QStringLiteral("previews");
    case AddPhaseRecord::Phase::details:
        return QStringLiteral("read");
    case AddPhaseRecord::Phase::sharpening:
        return QStringLiteral("sharpened");
    }
    return {};
}

QString seconds(double value)
{
    return QString::number(value, 'f', 1);
}

} // namespace

std::optional<AddPhaseRecord::Phase> AddPhaseRecord::phase(int raw)
{
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return Phase(raw);
}

void AddPhaseRecord::end(Phase phase, qint64 count, double now, const std::optional<QString>& note)
{
    if (!began.contains(phase))
        began.insert(phase, now);
    ended.insert(phase, now);
    counts.insert(phase, count);
    if (note)
        notes.insert(phase, *note);
}

QString AddPhaseRecord::line(qint64 items, bool stopped, double now) const
{
    const QLocale locale;
    QStringList parts;
    for (Phase phase : allPhases) {
        const QString name = nameOf(phase);
        if (!began.contains(phase)) {
            parts << name + QStringLiteral(" none");
        } else if (ended.contains(phase)) {
            const QString note = notes.contains(phase) ? QStringLiteral("; ") + notes.value(phase) : QString();
            parts << QStringLiteral("%1 %2 s (%3 %4%5)")
                         .arg(name, seconds(ended.value(phase) - began.value(phase)),
                             locale.toString(counts.value(phase, 0)), countWord(phase), note);
        } else {
            parts << QStringLiteral("%1 %2 s (stopped)").arg(name, seconds(now - began.value(phase)));
        }
    }
    QString ending;
    if (stoppedByUser)
        ending = QStringLiteral(" (stopped by the user — Stop / Ctrl+.)");
    else if (stopped)
        ending = QStringLiteral(" (closed before the end)");
    return QStringLiteral("VT-PHASES add (%1 item(s) in the catalog): %2 — %3 s in all%4")
        .arg(locale.toString(items), parts.join(QStringLiteral(" · ")), seconds(now - start), ending);
}

} // namespace vt
