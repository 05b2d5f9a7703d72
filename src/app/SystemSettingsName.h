#pragma once

#include <QString>

namespace vt {

// Texts naming the system settings application and its Full Disk Access page.
// The name and the page layout changed with system version 13; every function
// takes the system's major version.
namespace SystemSettingsName {

// Full Disk Access is no setting of this system; the newer wording is used.
constexpr int kRunningVersion = 13;

QString applicationName(int version = kRunningVersion);
QString fullDiskAccessPath(int version = kRunningVersion);
QString turnOnFullDiskAccess(const QString& then, int version = kRunningVersion);
QString oneTimeSetup(int version = kRunningVersion);
QString stillNotOn(int version = kRunningVersion);

} // namespace SystemSettingsName
} // namespace vt
