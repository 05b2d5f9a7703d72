#include "relocate/LocateReviewModel.h"

#include "capture/DateText.h"
#include "library/FieldTexts.h"
#include "platform/PathText.h"
#include "relocate/LocateWords.h"

namespace vt {

using Kind = LocateMissing::Match::Kind;

namespace {

} // namespace

LocateReviewModel::LocateReviewModel(
    QList<LocateRow> rows, QHash<QString, LocateMissing::Candidate> candidates, QString root, QObject* parent)
    : QObject(parent)
    , m_rows(std::move(rows))
    , m_candidates(std::move(candidates))
    , m_root(std::move(root))
{
    // A file another row has found by name or on its drive is that row's:
    // it is not offered to the rows that could only guess at it.
    QSet<QString> found;
    for (const LocateRow& row : std::as_const(m_rows))
        if (row.match.kind == Kind::byName)
            found.insert(row.match.paths.first());
    for (LocateRow& row : m_rows) {
        if (row.match.kind != Kind::renamed && row.match.kind != Kind::several)
            continue;
        QStringList offered;
        for (const QString& path : std::as_const(row.match.paths))
            if (!found.contains(path))
                offered.append(path);
        if (offered.isEmpty())
            row.match = LocateMissing::Match::notFound();
        else
            row.match.paths = offered;
    }
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_index.insert(m_rows.at(i).asset.id(), i);
    for (const LocateRow& row : std::as_const(m_rows)) {
        const QUuid id = row.asset.id();
        if (row.match.kind == Kind::byName) {
            m_ticked.insert(id);
            m_choice.insert(id, row.match.paths.first());
        } else if (row.match.kind == Kind::renamed && !row.match.paths.isEmpty()) {
            m_choice.insert(id, row.match.paths.first());
        }
    }
    noteHolders();
}

std::optional<QString> LocateReviewModel::choice(const QUuid& id) const
{
    const auto found = m_choice.constFind(id);
    return found == m_choice.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

const LocateRow* LocateReviewModel::row(const QUuid& id) const
{
    const auto at = m_index.constFind(id);
    return at == m_index.constEnd() ? nullptr : &m_rows.at(*at);
}

bool LocateReviewModel::reconnectable(const LocateRow& row) const
{
    const Kind kind = row.match.kind;
    const QUuid id = row.asset.id();
    const auto path = m_choice.constFind(id);
    return (kind == Kind::byName || kind == Kind::several || kind == Kind::renamed)
        && path != m_choice.constEnd() && !takenBy(id, *path);
}

std::optional<QUuid> LocateReviewModel::takenBy(const QUuid& id, const QString& path) const
{
    const auto holder = m_holders.constFind(path);
    if (holder == m_holders.constEnd() || *holder == id)
        return std::nullopt;
    return *holder;
}

void LocateReviewModel::noteHolders()
{
    m_holders.clear();
    for (const LocateRow& r : std::as_const(m_rows)) {
        const QUuid id = r.asset.id();
        const auto path = m_choice.constFind(id);
        if (m_ticked.contains(id) && path != m_choice.constEnd() && !m_holders.contains(*path))
            m_holders.insert(*path, id);
    }
}

QStringList LocateReviewModel::pickerPaths(const LocateRow& row)
{
    const Kind kind = row.match.kind;
    if (kind == Kind::several || (kind == Kind::renamed && row.match.paths.size() > 1))
        return row.match.paths;
    return {};
}

void LocateReviewModel::selectAll()
{
    // Row by row: a file ticked for a row above is no longer free below.
    for (const LocateRow& row : std::as_const(m_rows)) {
        if (reconnectable(row)) {
            m_ticked.insert(row.asset.id());
            m_holders.insert(m_choice.value(row.asset.id()), row.asset.id());
        }
    }
    Q_EMIT changed();
}

void LocateReviewModel::deselectAll()
{
    m_ticked.clear();
    m_holders.clear();
    Q_EMIT changed();
}

void LocateReviewModel::setTicked(const QUuid& id, bool on)
{
    const LocateRow* r = row(id);
    if (!on)
        m_ticked.remove(id);
    else if (r && reconnectable(*r))
        m_ticked.insert(id);
    noteHolders();
    // The view shows the model's state again, also when nothing changed.
    Q_EMIT changed();
}

void LocateReviewModel::choose(const QUuid& id, const std::optional<QString>& path)
{
    if (!path) {
        m_choice.remove(id);
    } else if (!takenBy(id, *path)) {
        m_choice.insert(id, *path);
        m_ticked.insert(id);
    }
    // A file another row holds leaves the row as it was; the view shows it again.
    noteHolders();
    Q_EMIT changed();
}

QHash<QUuid, QString> LocateReviewModel::chosen() const
{
    QHash<QUuid, QString> map;
    QSet<QString> used;
    for (const LocateRow& row : m_rows) {
        const QUuid id = row.asset.id();
        const auto path = m_choice.constFind(id);
        if (!m_ticked.contains(id) || path == m_choice.constEnd() || used.contains(*path))
            continue;
        used.insert(*path);
        map.insert(id, *path);
    }
    return map;
}

QString LocateReviewModel::shortPath(const QString& path) const
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash <= 0 ? (slash == 0 ? QStringLiteral("/") : QString()) : path.left(slash);
    // The chosen folder "/" has no last component: it is shown as itself.
    const QString rootName = m_root == QLatin1String("/") ? m_root : PathText::lastComponent(m_root);
    if (folder == m_root)
        return rootName;
    const QString prefix = m_root == QLatin1String("/") ? m_root : m_root + QLatin1Char('/');
    if (folder.startsWith(prefix)) {
        const QString rest = folder.sliced(prefix.size());
        return m_root == QLatin1String("/") ? QStringLiteral("/") + rest : rootName + QLatin1Char('/') + rest;
    }
    return folder;
}

QString LocateReviewModel::status(const LocateRow& row) const
{
    switch (row.match.kind) {
    case Kind::byName:
        return row.sameDrive ? LocateWords::foundSameDrive() : LocateWords::sameNameAndSize();
    case Kind::several:
        return LocateWords::possibleFiles(row.match.paths.size());
    case Kind::renamed:
        return row.match.paths.size() == 1 ? LocateWords::probablyRenamed()
                                           : LocateWords::probablyRenamedChoose();
    case Kind::alreadyInCatalog:
        return LocateWords::alreadyInCatalog();
    case Kind::notFound:
        break;
    }
    return LocateWords::notFoundStatus();
}

QString LocateReviewModel::offer(const QUuid& id, const QString& path) const
{
    const std::optional<QUuid> holder = takenBy(id, path);
    const LocateRow* other = holder ? row(*holder) : nullptr;
    return other ? label(path) + LocateWords::takenBy(PathText::lastComponent(other->asset.path()))
                 : label(path);
}

QString LocateReviewModel::label(const QString& path) const
{
    QString text = PathText::lastComponent(path) + QStringLiteral(" - ") + shortPath(path);
    const auto candidate = m_candidates.constFind(path);
    if (candidate == m_candidates.constEnd())
        return text;
    if (candidate->size)
        text += QStringLiteral(" \u00B7 ")
            + FieldTexts::byteText(*candidate->size, FieldTexts::ByteStyle::list);
    if (const auto& date = candidate->modified ? candidate->modified : candidate->created)
        text += QStringLiteral(" \u00B7 ") + DateText::localDayTime().string(date->toDateTime());
    return text;
}

} // namespace vt
