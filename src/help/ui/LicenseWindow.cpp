#include "help/ui/LicenseWindow.h"

#include "help/AcknowledgedComponent.h"
#include "help/LicenseText.h"
#include "help/ui/WindowFrameMemory.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QTextBlockFormat>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextFrame>
#include <QVBoxLayout>

namespace vt::LicenseWindow {
namespace {

QHash<QString, QPointer<QWidget>>& windows()
{
    static QHash<QString, QPointer<QWidget>> made;
    return made;
}

} // namespace

QWidget* make(const AcknowledgedComponent& component)
{
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("licenseWindow-") + component.id);
    window->setWindowTitle(component.licenseWindowTitle);
    window->setMinimumSize(480, 300);
    window->resize(780, 560);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* text = new QTextBrowser(window);
    text->setObjectName(QStringLiteral("licenseText"));
    text->setFrameShape(QFrame::NoFrame);
    text->setOpenLinks(false);
    QFont font = text->font();
    font.setPointSizeF(std::max(7.0, font.pointSizeF() - 1));
    text->document()->setDefaultFont(font);
    QPalette palette = text->palette();
    palette.setColor(QPalette::Text, QApplication::palette().color(QPalette::PlaceholderText));
    text->setPalette(palette);
    // One paragraph per line, 2 points apart; the view wraps them to its width.
    QTextCursor cursor(text->document());
    QTextBlockFormat block;
    block.setBottomMargin(2);
    const QStringList paragraphs = LicenseText::dense(component.licenseText()).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        if (i == 0)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        cursor.insertText(paragraphs[i]);
    }
    // 20 points of inset at the sides, 18 above and below.
    QTextFrameFormat inset = text->document()->rootFrame()->frameFormat();
    inset.setLeftMargin(20);
    inset.setRightMargin(20);
    inset.setTopMargin(18);
    inset.setBottomMargin(18);
    text->document()->rootFrame()->setFrameFormat(inset);
    text->moveCursor(QTextCursor::Start);
    layout->addWidget(text);
    WindowFrameMemory::attach(window, QStringLiteral("VTLicense-") + component.id);
    return window;
}

QWidget* existing(const QString& id)
{
    return windows().value(id).data();
}

bool show(const QString& id)
{
    const AcknowledgedComponent* component = AcknowledgedComponent::find(id);
    if (!component)
        return false;
    QPointer<QWidget>& window = windows()[id];
    if (!window)
        window = make(*component);
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

} // namespace vt::LicenseWindow
