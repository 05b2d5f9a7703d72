#include "help/ui/HelpWindow.h"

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
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace vt {
namespace {

QPointer<HelpWindow>& shared()
{
    static QPointer<HelpWindow> window;
    return window;
}

// The custom colours of the style sheet, light then dark.
struct Colour {
    const char* name;
    const char* light;
    const char* dark;
};
constexpr Colour kColours[] = {
    { "text", "#1d1d1f", "#f5f5f7" },
    { "muted", "#6e6e73", "#a1a1a6" },
    { "rule", "#d2d2d7", "#424245" },
    { "code", "#f2f2f4", "#2c2c2e" },
    { "link", "#0066cc", "#4aa3ff" },
    { "bg", "#ffffff", "#1e1e1e" },
};

} // namespace

QString& HelpWindow::guidePathForTest()
{
    static QString path;
    return path;
}

QString HelpWindow::guidePath()
{
    if (!guidePathForTest().isEmpty())
        return guidePathForTest();
    return AppResources::path(QStringLiteral("USER-GUIDE.md"));
}

HelpWindow* HelpWindow::existing()
{
    return shared().data();
}

void HelpWindow::show()
{
    QPointer<HelpWindow>& window = shared();
    if (!window) {
        std::optional<QString> text;
        if (const QString path = guidePath(); !path.isEmpty()) {
            QFile file(path);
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
    m_browser->setHtml(forTextBrowser(html, dark));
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
    QString html = page;
    // The text browser knows neither media queries nor custom properties.
    static const QRegularExpression media(QStringLiteral("@media[^{]*\\{([^{}]*\\{[^{}]*\\})*[^{}]*\\}\\n?"));
    html.remove(media);
    for (const Colour& c : kColours)
        html.replace(QStringLiteral("var(--") + QLatin1String(c.name) + QLatin1Char(')'),
            QLatin1String(dark ? c.dark : c.light));
    const QString link = QLatin1String(dark ? kColours[4].dark : kColours[4].light);
    const QString text = QLatin1String(dark ? kColours[0].dark : kColours[0].light);
    html.replace(QStringLiteral("var(--band, ") + link + QLatin1Char(')'), link);
    html.replace(QStringLiteral("var(--band)"), link);
    html.replace(QStringLiteral("var(--ink)"), text);
    // Cell borders come from the table's own attributes here.
    html.replace(QStringLiteral("<table>"),
        QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" style=\"border-color: ")
            + QLatin1String(dark ? kColours[2].dark : kColours[2].light) + QStringLiteral("\">"));
    return html;
}

void HelpWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}

} // namespace vt
