/*
 * Puts up a small window with a title, the version and a status line, and brings it back to the
 * front on request. The constructor does the whole layout; bringToFront() changes only how the
 * window is shown.
 */
#include "app/ui/StartWindow.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace vt {

StartWindow::StartWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Vantorelle"));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(40, 32, 40, 32);
    layout->setSpacing(10);

    auto* title = new QLabel(QStringLiteral("Vantorelle"), central);
    QFont titleFont = title->font();
    // Scaled from the label's own font, so a 10 pt default gives a 20 pt title.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2.0);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignHCenter);

    // The version is read once, here, so it must be set on the application before this window is
    // built.
    auto* version = new QLabel(QStringLiteral("Version %1").arg(QApplication::applicationVersion()), central);
    version->setAlignment(Qt::AlignHCenter);
    version->setForegroundRole(QPalette::PlaceholderText);

    m_status = new QLabel(QStringLiteral("No catalog is open."), central);
    m_status->setAlignment(Qt::AlignHCenter);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // This stretch and the equal one at the end keep the labels vertically centred when the window
    // grows.
    layout->addStretch(1);
    layout->addWidget(title);
    layout->addWidget(version);
    layout->addSpacing(12);
    layout->addWidget(m_status);
    layout->addStretch(1);
    setCentralWidget(central);
    resize(520, 300);
}

void StartWindow::bringToFront()
{
    // show() alone would leave a minimised window minimised.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

} // namespace vt
