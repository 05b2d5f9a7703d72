#pragma once

#include "help/CrashReport.h"

#include <QString>

namespace vt {

// The user texts of help and reports: the help window, the crash report
// question and the Open With menus and their failure.
namespace HelpWords {

QString helpTitle(); // "Vantorelle Help"
QString helpMissing();
QString helpMissingDetail();

QString crashQuestion(CrashReport::Kind kind);
QString crashDetail();
QString send();
QString dontSend();
QString noMailApp();
QString notSent();
QString reportShortened();

QString openIn(const QString& appName); // "Open in X"
QString openInNone(); // "Open in…"
QString openWith(); // "Open With"
QString defaultApp(const QString& appName); // "X (default)"
QString openFailed(const QString& appName);
QString openFailedDetail();

QString version(const QString& shortVersion, const QString& build);

} // namespace HelpWords
} // namespace vt
