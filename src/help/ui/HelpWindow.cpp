#include "help/ui/HelpWindow.h"

#include "help/HelpBrowserPage.h"
#include "help/HelpMarkdown.h"
#include "help/HelpPage.h"
#include "help/HelpWords.h"
#include "help/ui/WindowFrameMemory.h"
#include "platform/AppResources.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QTextFrame>
#include <QUrl>
#include <QVBoxLayout>

namespace vt {
namespace {

QPointer<HelpWindow>& shared()
{
    static QPointer<HelpWindow> window;
    return window;
}

} // namespace

QString HelpWindow::guidePath()
{
    return AppResources::path(QStringLiteral("USER-GUIDE.md"));
}

HelpWindow* HelpWindow::existing()
{
    return shared().data();
}

void HelpWindow::show(const QString& guide)
{
    QPointer<HelpWindow>& window = shared();
    if (!window) {
        std::optional<QString> text;
        if (!guide.isEmpty()) {
            QFile file(guide);
            if (file.open(QIODevice::ReadOnly)) {
                QStringDecoder decode(QStringDecoder::Utf8);
                QString read = decode(file.readAll());
                if (!decode.hasError())
                    text = read;
            }
        }
        if (!text) {
            QMessageBox box(QMessageBox::Warning, QString(), HelpWords::helpMissing(), QMessageBox::Ok);
            box.setInformativeText(HelpWords::helpMissingDetail());
            box.exec();
            return;
        }
        window = new HelpWindow(HelpPage::page(*text, HelpWords::helpTitle()));
    }
    window->QWidget::show();
    window->raise();
    window->activateWindow();
}

HelpWindow::HelpWindow(const QString& html)
    : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(HelpWords::helpTitle());
    setMinimumSize(420, 300);
    resize(760, 820);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    m_browser->setFrameShape(QFrame::NoFrame);
    // Links are decided here; the browser itself loads nothing.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    const bool dark = QApplication::palette().color(QPalette::Base).lightness() < 128;
    // Lists indent by 1.6em.
    m_browser->document()->setIndentWidth(22);
    m_browser->setHtml(forTextBrowser(html, dark));
    m_browser->viewport()->installEventFilter(this);
    fitColumn();
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpWindow::follow);
    layout->addWidget(m_browser);
    WindowFrameMemory::attach(this, HelpWords::helpTitle());
}

HelpWindow::Navigation HelpWindow::decide(const QUrl& url)
{
    if (url.isEmpty())
        return Navigation::nothing;
    // The page has no address of its own: its links are bare fragments.
    if (url.scheme().isEmpty() && url.path().isEmpty() && url.hasFragment())
        return Navigation::withinPage;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || scheme == QLatin1String("mailto"))
        return Navigation::outside;
    return Navigation::nothing;
}

void HelpWindow::follow(const QUrl& url)
{
    switch (decide(url)) {
    case Navigation::withinPage:
        m_browser->scrollToAnchor(url.fragment());
        break;
    case Navigation::outside:
        QDesktopServices::openUrl(url);
        break;
    case Navigation::nothing:
        break;
    }
}

QString HelpWindow::forTextBrowser(const QString& page, bool dark)
{
    return HelpBrowserPage::page(page, dark);
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_browser->viewport() && event->type() == QEvent::Resize)
        fitColumn();
    return QWidget::eventFilter(watched, event);
}

void HelpWindow::fitColumn()
{
    // The page's column: at most 46em of text, centred, with 32 px beside it
    // and 24 px above and 64 px below.
    QTextFrame* root = m_browser->document()->rootFrame();
    const int column = 46 * 14 + 2 * 32;
    const int side = 32 + std::max(0, (m_browser->viewport()->width() - column) / 2);
    QTextFrameFormat format = root->frameFormat();
    if (int(format.leftMargin()) == side && int(format.topMargin()) == 24)
        return;
    format.setMargin(0);
    format.setLeftMargin(side);
    format.setRightMargin(side);
    format.setTopMargin(24);
    format.setBottomMargin(64);
    root->setFrameFormat(format);
}

void HelpWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}

} // namespace vt
