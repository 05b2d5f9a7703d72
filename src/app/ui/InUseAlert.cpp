/*
 * Builds the three-way alert for a catalog held elsewhere and reports the choice through a
 * callback. make sets up the buttons and stores a response number on each; show opens the alert
 * and reads the number back from the clicked button when it finishes.
 */
#include "app/ui/InUseAlert.h"

#include "app/InUseWords.h"
#include "platform/ui/SignalAnswer.h"

#include <QMessageBox>
#include <QPushButton>

namespace vt::InUseAlert {

// The caller owns the returned alert, which is not yet open; show hands that duty to
// WA_DeleteOnClose.
QMessageBox* make(
    QWidget* window, const QString& displayName, const CatalogInUse::Marker& marker, bool sameMachine)
{
    auto* alert = new QMessageBox(window);
    alert->setIcon(QMessageBox::Warning);
    alert->setText(InUseWords::message(InUseWords::catalogTitle(displayName), marker, sameMachine));
    alert->setInformativeText(InUseWords::informative(sameMachine));
    // Action roles throughout; Escape answers Close, the answer that opens nothing.
    QPushButton* readOnly = alert->addButton(InUseWords::openReadOnly(), QMessageBox::ActionRole);
    QPushButton* anyway = alert->addButton(InUseWords::openAnyway(), QMessageBox::ActionRole);
    QPushButton* close = alert->addButton(InUseWords::close(), QMessageBox::ActionRole);
    readOnly->setProperty("vtResponse", int(openReadOnly));
    anyway->setProperty("vtResponse", int(openAnyway));
    // Qualified because the local button named close hides the enumerator.
    close->setProperty("vtResponse", int(Response::close));
    alert->setDefaultButton(readOnly);
    alert->setEscapeButton(close);
    // Nothing of the catalog is open for changes yet: closing it loses nothing.
    SignalAnswer::mark(*close, SignalAnswer::When::afterGrace);
    alert->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    return alert;
}

void show(QWidget* window, const QString& displayName, const CatalogInUse::Marker& marker, bool sameMachine,
    std::function<void(int response)> done)
{
    QMessageBox* alert = make(window, displayName, marker, sameMachine);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(alert, &QMessageBox::finished, alert, [alert, done = std::move(done)] {
        const QAbstractButton* clicked = alert->clickedButton();
        // No clicked button means the alert ended some other way, which counts as Close.
        const int response = clicked ? clicked->property("vtResponse").toInt() : int(Response::close);
        // A button without the property would read as 0, which is not a Response, so that becomes
        // Close too.
        if (done)
            done(response ? response : int(Response::close));
    });
    alert->open();
}

} // namespace vt::InUseAlert
