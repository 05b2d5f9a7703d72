#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace vt {

// The texts and choices of the grid's alerts about files that cannot be used.
namespace GridAlertTexts {

// A file name of at most 40 characters whole, else 19 characters, "…" and the last 20.
QString shortName(const QString& fileName);

QString missingMessage();
QString missingInformative(const QString& fileName);

enum class ReplacedChoice { update, remove };
QString replacedMessage(std::optional<ReplacedChoice> only, const QString& fileName);
QString replacedInformative(std::optional<ReplacedChoice> only, const QString& fileName);

// One dragged item as the refused-drag alert sees it.
struct DraggedItem {
    QUuid id;
    QString fileName;
    bool missing = false;
    bool replaced = false;
    bool refused = false; // missing, replaced, in the Trash or offline
    QString reason; // why it cannot be used; empty when usable
};

struct RefusedDrag {
    QString message;
    QString suppressKey;
    enum class Second { none, selectMovable, locateMissing };
    Second second = Second::none;
    QList<QUuid> movable;
    QList<QUuid> refusedMissing;
};

// None when nothing was found or nothing is refused.
std::optional<RefusedDrag> refusedDrag(const QList<DraggedItem>& items);

QString suppressionTitle();

} // namespace GridAlertTexts
} // namespace vt
