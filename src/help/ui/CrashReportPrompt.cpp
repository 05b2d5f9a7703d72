#include "help/ui/CrashReportPrompt.h"

#include "help/HelpWords.h"
#include "help/MailLink.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#ifndef VT_CRASH_REPORT_RECIPIENT
#define VT_CRASH_REPORT_RECIPIENT ""
#endif

namespace vt::CrashReportPrompt {
namespace {

constexpr int kWaitMs = 2000;

bool anyModal()
{
    if (QApplication::activeModalWidget())
        return true;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->isModal())
            return true;
    }
    return false;
}

bool askUser(CrashReport::Kind kind)
{
    QMessageBox box(QMessageBox::Warning, QString(), HelpWords::crashQuestion(kind));
    box.setInformativeText(HelpWords::crashDetail());
    QPushButton* send = box.addButton(HelpWords::send(), QMessageBox::AcceptRole);
    QPushButton* dont = box.addButton(HelpWords::dontSend(), QMessageBox::RejectRole);
    box.setDefaultButton(send);
    box.setEscapeButton(dont);
    box.exec();
    return box.clickedButton() == send;
}

// xdg-email with the link as one argument (no shell), else the desktop's
// handler of mailto: links.
bool mailThroughDesktop(const QUrl& link)
{
    const QString xdgEmail = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (!xdgEmail.isEmpty() && QProcess::startDetached(xdgEmail, { link.toString(QUrl::FullyEncoded) }))
        return true;
    return QDesktopServices::openUrl(link);
}

void tellNoMail()
{
    QMessageBox box(QMessageBox::Warning, QString(), HelpWords::noMailApp(), QMessageBox::Ok);
    box.setInformativeText(HelpWords::notSent());
    box.exec();
}

} // namespace

Desktop Desktop::system()
{
    return { &anyModal, &askUser, &mailThroughDesktop, &tellNoMail };
}

QString recipient()
{
    return QString::fromUtf8(VT_CRASH_REPORT_RECIPIENT);
}

QUrl mailto(const QString& subject, const QString& body)
{
    return MailLink::make(recipient(), subject, body);
}

void checkAtLaunch(UserDefaults& defaults, const QStringList& folders, const QDateTime& now, QObject* context,
    Desktop desktop)
{
    QPointer<QObject> guard(context);
    UserDefaults* store = &defaults;
    CrashReportOffer::checkAtLaunch(
        defaults, folders, now, context, [store, guard, desktop](const CrashReportOffer::Offer& offer) {
            if (guard)
                ask(offer, *store, guard, desktop);
        });
}

void ask(const CrashReportOffer::Offer& offer, UserDefaults& defaults, QObject* context, Desktop desktop)
{
    if (desktop.busy && desktop.busy()) {
        QPointer<QObject> guard(context);
        UserDefaults* store = &defaults;
        QTimer::singleShot(kWaitMs, context, [offer, store, guard, desktop] {
            if (guard)
                ask(offer, *store, guard, desktop);
        });
        return;
    }
    // Noted before the question, whatever the answer: a report is offered once.
    CrashReportOffer::recordOffered(defaults, QFileInfo(offer.found.path).fileName());
    if (!desktop.question || !desktop.question(offer.found.kind))
        return;
    const QUrl link = mailto(CrashReport::subject(offer.found.kind), offer.summary);
    if (desktop.mail && desktop.mail(link))
        return;
    if (desktop.noMail)
        desktop.noMail();
}

} // namespace vt::CrashReportPrompt
