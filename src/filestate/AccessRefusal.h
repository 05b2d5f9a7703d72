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

// The class of a failure met while reading a folder or a file.
enum class Kind {
    refused, // the system refused access
    driveGone, // the drive or network share is gone or not answering
    other,
};
// From the failure's errno; none counts as another failure.
Kind kind(std::optional<int> errorNumber);

// The system refuses to let us read the path (as opposed to: it is not there).
bool readRefused(const QString& path);

// A place of the system that no permission opens: /proc, /sys, /dev, /run,
// /boot, /etc and the system's own programs and libraries (/usr, /bin, /sbin,
// /lib…), but not /usr/local, /run/media or /run/user, where the user's own
// files and drives live.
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
