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

    // Has a file to go to, so its box can be ticked.
    bool reconnectable(const LocateRow& row) const;
    // The paths a row's pop-up offers; empty for a row without one.
    static QStringList pickerPaths(const LocateRow& row);

    void selectAll();
    void deselectAll();
    void setTicked(const QUuid& id, bool on);
    // A path ticks the row; none takes its choice away and leaves the tick.
    void choose(const QUuid& id, const std::optional<QString>& path);

    // What Reconnect hands back: ticked rows with a file, each file to the
    // first such row only, in row order.
    QHash<QUuid, QString> chosen() const;

    // The folder of a found path, shortened against the chosen folder.
    QString shortPath(const QString& path) const;
    QString status(const LocateRow& row) const;
    // One line about a found path: name, short folder, size, date.
    QString label(const QString& path) const;

Q_SIGNALS:
    void changed();

private:
    QList<LocateRow> m_rows;
    QHash<QString, LocateMissing::Candidate> m_candidates;
    QString m_root;
    QSet<QUuid> m_ticked;
    QHash<QUuid, QString> m_choice;
};

} // namespace vt
