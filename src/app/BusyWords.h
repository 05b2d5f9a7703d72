#pragma once

#include "app/BusyWork.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace vt {

// The question asked once when catalogs that are still adding, embedding or
// rebuilding are closed or quit, in every form; and the counts of the add
// texts. The alert itself is made by BusyWordsAlert.h.
namespace BusyWords {

struct Question {
    QString message;
    QString info;
    QString keep; // the first button
    QString stop; // the last button
    std::optional<QString> save; // the middle button: one new catalog only
    bool operator==(const Question&) const = default;
};

// The first button means keep, the last stop, the middle one save.
enum class Answer { keep, stop, save };

// A catalog's name and its running work.
using CatalogWork = std::pair<QString, QList<BusyWork>>;

// A count with U.S. English grouping in every locale: 12,345.
QString n(qint64 value);
// "1,234 added so far", or "120 of 500 added"; the total shown is never below
// the count added.
QString addCount(qint64 added, std::optional<qint64> total);
// None when no catalog is adding, embedding or rebuilding.
std::optional<Question> question(const QList<CatalogWork>& catalogs, bool quitting);

} // namespace BusyWords
} // namespace vt
