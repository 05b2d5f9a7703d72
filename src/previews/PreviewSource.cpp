/*
 * Keeps two sets of figures about preview making: the time spent per kind of work, and where
 * first-pass pictures came from. In PreviewWork a job goes through begin(), kind() and end(),
 * while takeSecond() charges the jobs still running, names the costliest kind and starts a new
 * period at m_lastTake. FirstPassTally collects outcomes through note() and turns them into
 * diagnostic text in lines(). PreviewWork locks around its shared state; FirstPassTally has no
 * lock, so its users must not call it from several threads at once.
 */
#include "previews/PreviewSource.h"

#include "platform/SteadySeconds.h"

#include <algorithm>

namespace vt {

// FirstPassTally::note() builds its keys from these words, so they must match the spelling in
// FirstPassTally::keys(), or lines() would leave the outcome out of its lists.
QString refusalName(PreviewRefusal reason)
{
    switch (reason) {
    case PreviewRefusal::orientation:
        return QStringLiteral("orientation");
    case PreviewRefusal::crop:
        return QStringLiteral("crop");
    case PreviewRefusal::unreadable:
        return QStringLiteral("unreadable");
    case PreviewRefusal::other:
        break;
    }
    return QStringLiteral("other");
}

// m_lastTake is set by calling m_clock, which works because m_clock is declared first and so
// initialised first.
PreviewWork::PreviewWork(Clock clock)
    : m_clock(clock ? clock : &SteadySeconds::now)
    , m_lastTake(m_clock())
{
}

// Never destroyed: picture jobs may still run while the process exits.
PreviewWork& PreviewWork::shared()
{
    static PreviewWork* work = new PreviewWork;
    return *work;
}

double PreviewWork::now() const
{
    return m_clock();
}

// Numbers start at 1. The job has no kind yet, and its time is charged to nothing until kind()
// gives it one.
int PreviewWork::begin()
{
    std::lock_guard guard(m_lock);
    ++m_next;
    m_running.insert(m_next, Job { now(), std::nullopt });
    return m_next;
}

// The whole time since the job's start, or since the last take if later, goes to this kind,
// including the part before the kind was known. Unknown job numbers are ignored.
void PreviewWork::kind(int job, PreviewKind kind)
{
    std::lock_guard guard(m_lock);
    const auto it = m_running.find(job);
    if (it != m_running.end() && !it->kind)
        it->kind = kind;
}

void PreviewWork::end(int job)
{
    std::lock_guard guard(m_lock);
    const auto it = m_running.constFind(job);
    if (it == m_running.constEnd())
        return;
    if (it->kind) {
        // Time before the last take was already charged by takeSecond(). A job begun at 2 and
        // ended at 9, with a take at 5, adds 4 here, not 7.
        const double spent = now() - std::max(it->start, m_lastTake);
        if (spent > 0)
            m_spent[std::size_t(*it->kind)] += spent;
    }
    m_running.erase(it);
}

// Jobs running side by side add up: two of one kind over the same second count as 2 seconds. The
// kind's value is the index into m_spent, so a new kind needs a slot there.
std::optional<PreviewKind> PreviewWork::takeSecond()
{
    std::lock_guard guard(m_lock);
    const double t = now();
    for (const Job& job : std::as_const(m_running))
        if (job.kind)
            m_spent[std::size_t(*job.kind)] += std::max(0.0, t - std::max(job.start, m_lastTake));
    std::size_t best = 0;
    for (std::size_t i = 1; i < m_spent.size(); ++i)
        if (m_spent[i] > m_spent[best])
            best = i;
    const double value = m_spent[best];
    m_spent.fill(0);
    m_lastTake = t;
    // Nothing was charged in this period, so there is no kind to name, although `best` is 0.
    if (!(value > 0))
        return std::nullopt;
    return PreviewKind(best);
}

// Running jobs are kept, but only their time from now on will count.
void PreviewWork::reset()
{
    std::lock_guard guard(m_lock);
    m_spent.fill(0);
    m_lastTake = now();
}

const QStringList& FirstPassTally::keys()
{
    static const QStringList list { QStringLiteral("stored preview used"), QStringLiteral("enlarged"),
        QStringLiteral("none stored"), QStringLiteral("refused (orientation)"),
        QStringLiteral("refused (crop)"), QStringLiteral("refused (unreadable)"),
        QStringLiteral("refused (other)") };
    return list;
}

// Sources that were not tried are left out altogether, totals included.
void FirstPassTally::note(const QString& fileName, const PreviewSource& source)
{
    QString key;
    switch (source.outcome) {
    case PreviewSource::Outcome::notTried:
        return;
    case PreviewSource::Outcome::used:
        key = keys().at(0);
        break;
    case PreviewSource::Outcome::enlarged:
        key = keys().at(1);
        break;
    case PreviewSource::Outcome::noneStored:
        key = keys().at(2);
        break;
    case PreviewSource::Outcome::refused:
        key = QStringLiteral("refused (") + refusalName(source.refusal) + QLatin1Char(')');
        break;
    }
    counts[key] += 1;
    QStringList& samples = names[key];
    // Names stop at ten per outcome, while the counts go on.
    if (samples.size() < 10)
        samples.append(
            source.detail.isEmpty() ? fileName : fileName + QLatin1String(" (") + source.detail + u')');
    if (source.outcome != PreviewSource::Outcome::enlarged)
        return;
    // Takes the size from the first word holding a multiplication sign to the end of the text:
    // "from 160×120 px" gives "160×120 px". A detail without the sign adds no size.
    const QStringList pieces = source.detail.split(u' ', Qt::SkipEmptyParts);
    const auto first = std::find_if(
        pieces.cbegin(), pieces.cend(), [](const QString& piece) { return piece.contains(QChar(0x00D7)); });
    if (first == pieces.cend())
        return;
    const QString size = QStringList(first, pieces.cend()).join(u' ');
    if (!size.isEmpty())
        enlargedSizes[size] += 1;
}

QStringList FirstPassTally::lines() const
{
    QStringList result;
    int total = 0;
    for (int count : counts)
        total += count;
    QStringList parts;
    // Goes through keys() rather than the hash, whose order is not fixed, so the line reads the
    // same way each time.
    for (const QString& key : keys())
        if (counts.contains(key))
            parts << key + u' ' + QString::number(counts.value(key));
    result << QStringLiteral("VT-FIRSTPASS ") + QString::number(total)
            + QStringLiteral(" photo(s) on network drives: ") + parts.join(QStringLiteral(", "));
    if (!enlargedSizes.isEmpty()) {
        QList<std::pair<QString, int>> sizes;
        for (auto it = enlargedSizes.cbegin(); it != enlargedSizes.cend(); ++it)
            sizes.append({ it.key(), it.value() });
        // The most frequent sizes come first, as only ten are shown. A size seen seven times reads
        // "160×120 ×7".
        std::stable_sort(
            sizes.begin(), sizes.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        QStringList shown;
        for (qsizetype i = 0; i < sizes.size() && i < 10; ++i)
            shown << sizes[i].first + QStringLiteral(" ") + QChar(0x00D7) + QString::number(sizes[i].second);
        result << QStringLiteral("VT-FIRSTPASS enlarged sizes: ") + shown.join(QStringLiteral("; "));
    }
    for (const QString& key : keys()) {
        const QStringList samples = names.value(key);
        if (samples.isEmpty())
            continue;
        result << QStringLiteral("VT-FIRSTPASS ") + key + QStringLiteral(", first ")
                + QString::number(samples.size()) + QStringLiteral(": ") + samples.join(QStringLiteral("; "));
    }
    return result;
}

} // namespace vt
