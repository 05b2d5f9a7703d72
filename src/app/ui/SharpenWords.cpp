/*
 * Shows a one-time style notice that waits for the application to be active and can be switched
 * off for good. present() reads the setting, waits through WhenActive, builds the box with
 * makeAlert() and stores a ticked box back in the same settings.
 */
#include "app/ui/SharpenWords.h"

#include "app/WhenActive.h"
#include "app/ui/AlertEscape.h"
#include "platform/UserDefaults.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

namespace vt::SharpenWords {

namespace {

bool suppressed(const UserDefaults& settings)
{
    return settings.boolValue(QString::fromLatin1(suppressedKey));
}

} // namespace

// The caller owns the box, which in turn owns its button and check box.
std::unique_ptr<QMessageBox> makeAlert()
{
    auto alert = std::make_unique<QMessageBox>();
    alert->setIcon(QMessageBox::Information);
    alert->setText(QStringLiteral("Your catalog is fully ready to use."));
    alert->setInformativeText(
        QStringLiteral("Everything (drag and drop, Find, Sort and more) now works fully. Any "
                       "remaining previews are sharpened in the background; the status bar "
                       "shows progress."));
    QPushButton* ok = alert->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    alert->setDefaultButton(ok);
    alert->setCheckBox(new QCheckBox(QStringLiteral("Do not show this message again")));
    return alert;
}

void present(UserDefaults& settings, const std::function<bool()>& isActive)
{
    if (suppressed(settings))
        return;
    // Only the address of the settings is captured, so they must outlive the wait.
    WhenActive::run(isActive, [settings = &settings] {
        // Read again, since the setting may have changed while waiting.
        if (suppressed(*settings))
            return;
        const std::unique_ptr<QMessageBox> alert = makeAlert();
        // Held only while the box runs, and released before the box is destroyed.
        std::unique_ptr<QObject> escape = AlertEscape::clicks(alert->buttons().value(0), alert.get());
        alert->exec();
        escape.reset();
        // An unticked box writes nothing.
        if (alert->checkBox()->isChecked())
            settings->set(QString::fromLatin1(suppressedKey), PlistValue(true));
    });
}

} // namespace vt::SharpenWords
