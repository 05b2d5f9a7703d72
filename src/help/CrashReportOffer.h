#pragma once

#include "help/CrashReport.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace vt {

class UserDefaults;

// At launch: finds, in the background, the newest report written since the
// previous launch that was never offered, and hands it with its summary to
// the main thread to be offered once. Nothing is sent from here.
namespace CrashReportOffer {

inline constexpr auto kLastLaunchKey = "VT.crashReport.lastLaunch";
inline constexpr auto kAskedAboutKey = "VT.crashReport.askedAbout";
inline constexpr int kAskedAboutLimit = 50;

struct Offer {
    CrashReport::Found found;
    QString summary;
};

// Stores `now` as the launch time (the previous one, or a day back, bounds the
// search), then searches; `offer` runs on the main thread while `context` lives.
void checkAtLaunch(UserDefaults& defaults, const QStringList& folders, const QDateTime& now, QObject* context,
    std::function<void(const Offer&)> offer);
// The search and summary themselves (blocking): none when nothing qualifies.
std::optional<Offer> find(const QStringList& folders, const QDateTime& since, const QSet<QString>& skipping);
// Notes the report's file name as offered, keeping the last 50.
void recordOffered(UserDefaults& defaults, const QString& fileName);

} // namespace CrashReportOffer
} // namespace vt
