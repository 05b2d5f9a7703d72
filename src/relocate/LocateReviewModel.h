#pragma once

#include "library/ImageAsset.h"
#include "relocate/LocateMissing.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <optional>

namespace vt {

// One item of the review: what was looked for and what was found for it.
struct LocateRow {
    ImageAsset asset;
    LocateMissing::Match match;
    bool sameDrive = false; // found by file identity; always a name match
    QImage thumbnail; // null without one
};

// The rows of the Locate Missing review with the user's ticks and chosen
// files; the view draws it. Main thread.
class LocateReviewModel : public QObject {
    Q_OBJECT
public:
    LocateReviewModel(QList<LocateRow> rows, QHash<QString, LocateMissing::Candidate> candidates,
        QString root, QObject* parent = nullptr);

    const QList<LocateRow>& rows() const { return m_rows; }
    const QString& root() const { return m_root; }
    const QSet<QUuid>& ticked() const { return m_ticked; }
    std::optional<QString> choice(const QUuid& id) const;

    // Has a file to go to that no other ticked row holds, so its box can be
    // ticked and it counts in Reconnect.
    bool reconnectable(const LocateRow& row) const;
    // The other ticked row that the path goes to; none when it is free for this row.
    std::optional<QUuid> takenBy(const QUuid& id, const QString& path) const;
    // The paths a row's pop-up offers; empty for a row without one.
    static QStringList pickerPaths(const LocateRow& row);

    // Ticks, in row order, every row that can be ticked then.
    void selectAll();
    void deselectAll();
    // A row that cannot be reconnected is not ticked.
    void setTicked(const QUuid& id, bool on);
    // A path ticks the row; none takes its choice away and leaves the tick.
    // A path another ticked row holds changes nothing.
    void choose(const QUuid& id, const std::optional<QString>& path);

    // What Reconnect hands back: ticked rows with a file, each file to the
    // first such row only, in row order. A file is never held by two ticked
    // rows, so every reconnectable ticked row is in it.
    QHash<QUuid, QString> chosen() const;

    // The folder of a found path, shortened against the chosen folder.
    QString shortPath(const QString& path) const;
    QString status(const LocateRow& row) const;
    // One line about a found path: name, short folder, size, date.
    QString label(const QString& path) const;
    // The label of a path offered to a row, saying which other row holds it.
    QString offer(const QUuid& id, const QString& path) const;

Q_SIGNALS:
    void changed();

private:
    const LocateRow* row(const QUuid& id) const;
    // Who holds each file: the first ticked row in row order that chose it.
    void noteHolders();

    QList<LocateRow> m_rows;
    QHash<QUuid, qsizetype> m_index;
    QHash<QString, LocateMissing::Candidate> m_candidates;
    QString m_root;
    QSet<QUuid> m_ticked;
    QHash<QUuid, QString> m_choice;
    QHash<QString, QUuid> m_holders;
};

} // namespace vt
