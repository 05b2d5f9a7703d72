#pragma once

#include "help/CrashReportOffer.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QObject;

namespace vt {

class UserDefaults;

// The question at launch about a report found since the last launch: asked
// once per report, never over a modal window; "Send" opens an e-mail to the
// crash-report address with the scrubbed summary for the user to review and
// send. Nothing leaves the computer without the user. Main thread.
namespace CrashReportPrompt {

struct Desktop {
    // Whether a modal window or dialog is up, so the question waits.
    std::function<bool()> busy;
    // Asks the question; true for "Send".
    std::function<bool(CrashReport::Kind kind)> question;
    // Hands the mail to the desktop's mail program; false when none took it.
    std::function<bool(const QUrl& mailto)> mail;
    // Tells the user no mail program is set up.
    std::function<void()> noMail;

    static Desktop system();
};

void checkAtLaunch(UserDefaults& defaults, const QStringList& folders, const QDateTime& now, QObject* context,
    Desktop desktop = Desktop::system());
void ask(const CrashReportOffer::Offer& offer, UserDefaults& defaults, QObject* context, Desktop desktop);
// The mailto: link of a report, to the crash-report address, shortened to fit (MailLink).
QUrl mailto(const QString& subject, const QString& body);
QString recipient();

} // namespace CrashReportPrompt
} // namespace vt
