#pragma once

#include <QDateTime>
#include <QString>

namespace vt {

// The words that name the state of an item's file.
namespace FileStateWords {

QString notFound();
QString replaced();
QString inTrash();
QString driveNotConnected(const QString& driveName);
// Which drive does not answer and since when: the time alone for today.
QString driveNotAnswering(const QString& driveName, const QDateTime& since, const QDateTime& now);
QString cloudOnly();
QString changedByApp();
QString available();
// The start-up disk's name when its file system has no label.
QString thisComputersDisk();
// The shorter words of the list's file-status column.
QString replacedShort();
QString cloudOnlyShort();

} // namespace FileStateWords
} // namespace vt
