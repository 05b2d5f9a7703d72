/*
 * Asks the user what to do about items left without details, and passes them to a callback if they
 * are to be selected. present() waits through WhenActive, then decides from the source's state at
 * that moment, builds the box with makeAlert() and runs it modally. The source's asking flag is
 * cleared on each way out on which the library still lives.
 */
#include "app/ui/UnreadDetailsAlert.h"

#include "app/WhenActive.h"
#include "app/ui/AlertEscape.h"
#include "library/UnreadDetailsOff.h"
#include "platform/UserDefaults.h"

#include <QCheckBox>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace vt::UnreadDetailsAlert {

QString title(int count)
{
    if (count == 1)
        return QStringLiteral("1 item has unread details.");
    return QLocale().toString(count) + QStringLiteral(" items have unread details.");
}

std::unique_ptr<QMessageBox> makeAlert(int count)
{
    auto alert = std::make_unique<QMessageBox>();
    alert->setIcon(QMessageBox::Information);
    alert->setText(title(count));
    alert->setInformativeText(count == 1
            ? QStringLiteral(
                "Actions such as Find and Sort will not include it properly. Rebuild the item for full "
                "functionality.")
            : QStringLiteral(
                "Actions such as Find and Sort will not include them properly. Rebuild the items for "
                "full functionality."));
    // present() finds the buttons by position: Continue at 0 and the selecting one at 1.
    QPushButton* proceed = alert->addButton(QStringLiteral("Continue"), QMessageBox::AcceptRole);
    QPushButton* select = alert->addButton(QStringLiteral("Select Those Items"), QMessageBox::ActionRole);
    // Otherwise the button would become the default on gaining focus, and Return would trigger it.
    select->setAutoDefault(false);
    alert->setDefaultButton(proceed);
    alert->setCheckBox(new QCheckBox(QStringLiteral("Do not show this message again for this catalog")));
    return alert;
}

void present(QObject* library, UnreadDetailsSource* source, std::function<void(const QList<QUuid>&)> select,
    const UserDefaults& settings, const std::function<bool()>& isActive)
{
    // The source is a plain pointer that lives as long as the library, so this guard is tested
    // before the source is touched. The settings are held by address and must outlive the wait.
    QPointer<QObject> alive(library);
    WhenActive::run(isActive, [alive, source, select = std::move(select), settings = &settings] {
        if (!alive || !source)
            return;
        // Read when the alert is due, not when it was requested, so items finished during the wait
        // no longer count.
        const QList<QUuid> ids = source->unreadStoppedIDs();
        if (ids.isEmpty()
            || UnreadDetailsOff::isSuppressed(
                source->unreadAlertOffAt(), UnreadDetailsOff::resetAt(*settings))) {
            source->setUnreadAlertAsking(false);
            return;
        }
        const std::unique_ptr<QMessageBox> alert = makeAlert(int(ids.size()));
        QAbstractButton* proceed = alert->buttons().value(0);
        QAbstractButton* selectButton = alert->buttons().value(1);
        std::unique_ptr<QObject> escape = AlertEscape::clicks(proceed, alert.get());
        alert->exec();
        escape.reset();
        // The alert may outlive the catalog while it runs.
        if (!alive)
            return;
        // The tick counts with either button.
        if (alert->checkBox()->isChecked())
            source->setUnreadAlertOffAt(QDateTime::currentDateTimeUtc());
        // The callback gets the list taken before the box opened, the same one the count in its
        // title came from.
        if (alert->clickedButton() == selectButton && select)
            select(ids);
        source->setUnreadAlertAsking(false);
    });
}

} // namespace vt::UnreadDetailsAlert
