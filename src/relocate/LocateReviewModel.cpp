#include "relocate/LocateReviewModel.h"

#include "capture/DateText.h"
#include "library/FieldTexts.h"
#include "relocate/LocateWords.h"

namespace vt {

using Kind = LocateMissing::Match::Kind;

namespace {

QString lastComponent(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.sliced(slash + 1);
}

} // namespace

LocateReviewModel::LocateReviewModel(
    QList<LocateRow> rows, QHash<QString, LocateMissing::Candidate> candidates, QString root, QObject* parent)
    : QObject(parent)
    , m_rows(std::move(rows))
    , m_candidates(std::move(candidates))
    , m_root(std::move(root))
{
    for (const LocateRow& row : std::as_const(m_rows)) {
        const QUuid id = row.asset.id();
        if (row.match.kind == Kind::byName) {
            m_ticked.insert(id);
            m_choice.insert(id, row.match.paths.first());
        } else if (row.match.kind == Kind::renamed && !row.match.paths.isEmpty()) {
            m_choice.insert(id, row.match.paths.first());
        }
    }
}

std::optional<QString> LocateReviewModel::choice(const QUuid& id) const
{
    const auto found = m_choice.constFind(id);
    return found == m_choice.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

bool LocateReviewModel::reconnectable(const LocateRow& row) const
{
    const Kind kind = row.match.kind;
    return (kind == Kind::byName || kind == Kind::several || kind == Kind::renamed)
        && m_choice.contains(row.asset.id());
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
    for (const LocateRow& row : std::as_const(m_rows))
        if (reconnectable(row))
            m_ticked.insert(row.asset.id());
    Q_EMIT changed();
}

void LocateReviewModel::deselectAll()
{
    m_ticked.clear();
    Q_EMIT changed();
}

void LocateReviewModel::setTicked(const QUuid& id, bool on)
{
    if (on)
        m_ticked.insert(id);
    else
        m_ticked.remove(id);
    Q_EMIT changed();
}

void LocateReviewModel::choose(const QUuid& id, const std::optional<QString>& path)
{
    if (path) {
        m_choice.insert(id, *path);
        m_ticked.insert(id);
    } else {
        m_choice.remove(id);
    }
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
    const QString rootName = m_root == QLatin1String("/") ? m_root : lastComponent(m_root);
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

QString LocateReviewModel::label(const QString& path) const
{
    QString text = lastComponent(path) + QStringLiteral(" - ") + shortPath(path);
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
