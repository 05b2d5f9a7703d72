#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

// Folders an add could not reach, sorted by why, and the alert that says so.
namespace AccessRefusal {

struct Refused {
    QString path;
    std::optional<int> code; // errno
    bool operator==(const Refused&) const = default;
};

struct Sorted {
    QStringList needsFullDiskAccess;
    QStringList protectedPlaces;
    QStringList noPermission;
};

struct Alert {
    QString title;
    QString text;
    bool offerSettings = false;
    bool operator==(const Alert&) const = default;
};

// A place of the system that no permission opens.
bool isProtected(const QString& path);
// Each list keeps the input order.
Sorted sort(const QList<Refused>& refused, bool fullDiskAccessOn);
// "“a”", "“a” and 2 more". Not for an empty list.
QString names(const QStringList& folders);
QString protectedWords(const QStringList& folders);
QString noPermissionWords(const QStringList& folders);
// None when there is nothing to say.
std::optional<Alert> addAlert(const QStringList& refused, const QStringList& disconnected,
    const QStringList& protectedPlaces, const QStringList& noPermission);

} // namespace AccessRefusal
} // namespace vt
