/*
 * Builds and shows a message box about annotations that are stored in the catalog but not in the
 * dragged files. showAfterDrop() defers to show(), which first checks the suppression setting,
 * then waits out any modal window, then runs the alert and saves the suppression if the box was
 * ticked.
 */
#include "content/ui/UnembeddedDragNotice.h"

#include "platform/UserDefaults.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QTimer>

namespace vt::UnembeddedDragNotice {

void runModal(QMessageBox& alert)
{
    alert.exec();
}

QString message()
{
    return QStringLiteral("Annotations not yet embedded");
}

QString informative(bool photos, bool videos)
{
    const QString photoText = QString::fromUtf8("The copied photos have annotations saved in this catalog "
                                                "but not yet written into their files. To write "
                                                "them, choose Action ▸ Embed Annotations (Ctrl+Shift+B).");
    const QString videoText = QStringLiteral("Changes to videos are stored only in the catalog.");
    if (photos && videos)
        return photoText + QStringLiteral("\n\n") + videoText;
    if (photos)
        return photoText;
    return videoText;
}

std::unique_ptr<QMessageBox> makeAlert(bool photos, bool videos)
{
    auto box = std::make_unique<QMessageBox>();
    box->setText(message());
    box->setInformativeText(informative(photos, videos));
    box->setStandardButtons(QMessageBox::Ok);
    box->setCheckBox(new QCheckBox(QStringLiteral("Do not show this message again")));
    return box;
}

void show(bool photos, bool videos, const Presenting& presenting)
{
    if (presenting.settings->boolValue(QString::fromLatin1(suppressedKey)))
        return;
    if (QApplication::activeModalWidget()) {
        // Tries again every half second from the top, so a suppression saved in the meantime is
        // honoured.
        QTimer::singleShot(500, qApp, [photos, videos, presenting] { show(photos, videos, presenting); });
        return;
    }
    std::unique_ptr<QMessageBox> box = makeAlert(photos, videos);
    if (QWidget* window = QApplication::activeWindow()) {
        // The flags are passed again because setParent() with a parent alone clears the window
        // flags, which would embed the box in the window instead of leaving it a dialog.
        box->setParent(window, box->windowFlags());
        box->setWindowModality(Qt::WindowModal);
    }
    // runAlert has to block until the box is closed, because the check box is read right after it.
    presenting.runAlert(*box);
    if (box->checkBox()->isChecked())
        presenting.settings->set(QString::fromLatin1(suppressedKey), PlistValue(true));
}

void showAfterDrop(bool photos, bool videos)
{
    QTimer::singleShot(0, qApp, [photos, videos] { show(photos, videos); });
}

} // namespace vt::UnembeddedDragNotice
