#include "help/ui/AboutWindow.h"

#include "help/AppInfo.h"
#include "help/Credits.h"
#include "help/HelpWords.h"
#include "platform/AppResources.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

namespace vt {
namespace {

QPointer<AboutWindow>& shared()
{
    static QPointer<AboutWindow> window;
    return window;
}

QLabel* centred(const QString& text, QFont font, QPalette::ColorRole role, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignHCenter);
    label->setFont(font);
    label->setForegroundRole(role);
    label->setWordWrap(true);
    return label;
}

QColor secondary()
{
    return QApplication::palette().color(QPalette::PlaceholderText);
}

} // namespace

AboutWindow::AboutWindow()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("aboutWindow"));
    setWindowTitle(QString());
    const QFont base = QApplication::font();
    QFont small = base;
    small.setPointSizeF(std::max(7.0, base.pointSizeF() - 1));

    auto* icon = new QLabel(this);
    icon->setFixedSize(64, 64);
    icon->setAlignment(Qt::AlignCenter);
    // The icon theme's when installed, else the one drawn into the build's resources.
    QIcon appIcon = QIcon::fromTheme(QStringLiteral("vantorelle"));
    if (appIcon.isNull()) {
        for (const char* size : { "64x64", "128x128" }) {
            const QString png
                = AppResources::path(QStringLiteral("icons/%1/apps/vantorelle.png").arg(QLatin1String(size)));
            if (!png.isEmpty())
                appIcon.addFile(png);
        }
    }
    icon->setPixmap(appIcon.pixmap(64, 64));

    QFont bold = base;
    bold.setBold(true);
    bold.setPointSize(14);
    QLabel* name = centred(AppInfo::name(), bold, QPalette::WindowText, this);
    name->setObjectName(QStringLiteral("aboutName"));
    QLabel* version = centred(
        HelpWords::version(AppInfo::version(), AppInfo::build()), small, QPalette::PlaceholderText, this);
    version->setObjectName(QStringLiteral("aboutVersion"));

    m_credits = new QTextBrowser(this);
    m_credits->setObjectName(QStringLiteral("aboutCredits"));
    m_credits->setFixedSize(260, int(CreditsScroll::kVisibleHeight));
    m_credits->setFrameShape(QFrame::NoFrame);
    m_credits->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_credits->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_credits->setOpenLinks(false);
    m_credits->viewport()->setAutoFillBackground(false);
    m_credits->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    m_credits->document()->setDocumentMargin(0);
    m_credits->document()->setDefaultFont(small);
    m_credits->document()->setDefaultStyleSheet(
        QStringLiteral(".secondary { color: %1; } a { text-decoration: none; }").arg(secondary().name()));
    // Blank lines around the credits: they scroll out of an empty area and in again.
    const double lineHeight = std::max(1.0, QFontMetricsF(small).height());
    const int n = int(std::ceil(CreditsScroll::kVisibleHeight / lineHeight)) + 1;
    const QString spacer = QStringLiteral("<p style=\"margin:0\">") + QStringLiteral("<br>").repeated(n - 1)
        + QStringLiteral("&nbsp;</p>");
    m_credits->setHtml(spacer + Credits::html() + spacer);
    connect(m_credits, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { openLink(url); });
    m_credits->viewport()->installEventFilter(this);

    QFont smaller = small;
    smaller.setPointSizeF(std::max(6.0, small.pointSizeF() - 1));
    QLabel* copyright = centred(AppInfo::copyright(), smaller, QPalette::PlaceholderText, this);
    copyright->setObjectName(QStringLiteral("aboutCopyright"));

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 18);
    stack->setSpacing(6);
    stack->addWidget(icon, 0, Qt::AlignHCenter);
    stack->addSpacing(6);
    stack->addWidget(name);
    stack->addWidget(version);
    stack->addWidget(m_credits, 0, Qt::AlignHCenter);
    stack->addSpacing(4);
    stack->addWidget(copyright);
    setFixedWidth(300);
    adjustSize();
    setFixedSize(300, sizeHint().height());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    m_tick.setInterval(1000 / 60);
    connect(&m_tick, &QTimer::timeout, this, [this] { step(); });
    m_clock.start();
}

AboutWindow* AboutWindow::existing()
{
    return shared().data();
}

AboutWindow* AboutWindow::show(std::function<void(const QUrl&)> onOpenInternalLink)
{
    QPointer<AboutWindow>& window = shared();
    if (!window) {
        window = new AboutWindow();
        window->onOpenInternalLink = std::move(onOpenInternalLink);
    }
    window->QWidget::show();
    window->raise();
    window->activateWindow();
    window->restartAutoScroll();
    return window;
}

void AboutWindow::measureCredits()
{
    QTextDocument* doc = m_credits->document();
    doc->setTextWidth(m_credits->viewport()->width());
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    // The credits are every block between the two spacers.
    const QTextBlock first = doc->firstBlock().next();
    const QTextBlock last = doc->lastBlock().previous();
    if (!first.isValid() || !last.isValid())
        return;
    const double start = layout->blockBoundingRect(first).top();
    const double out = layout->blockBoundingRect(last).bottom();
    m_scroll.restart(start, out, m_clock.elapsed() / 1000.0);
}

void AboutWindow::restartAutoScroll()
{
    stopAutoScroll();
    measureCredits();
    scrollTo(m_scroll.startY());
    m_scroll.restart(m_scroll.startY(), m_scroll.outY(), m_clock.elapsed() / 1000.0);
    m_tick.start();
}

void AboutWindow::stopAutoScroll()
{
    m_tick.stop();
}

void AboutWindow::step()
{
    if (const std::optional<double> y = m_scroll.step(m_clock.elapsed() / 1000.0))
        scrollTo(*y);
}

void AboutWindow::scrollTo(double y)
{
    QScrollBar* bar = m_credits->verticalScrollBar();
    bar->setValue(int(std::lround(y)));
}

bool AboutWindow::openLink(const QUrl& url)
{
    stopAutoScroll();
    if (!url.isValid() || url.isEmpty())
        return false;
    if (url.scheme() == QLatin1String("vantorelle")) {
        if (onOpenInternalLink)
            onOpenInternalLink(url);
    } else {
        QDesktopServices::openUrl(url);
    }
    return true;
}

bool AboutWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Stopping leaves the click or turn of the wheel to act as usual.
    if (watched == m_credits->viewport()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel))
        stopAutoScroll();
    return QWidget::eventFilter(watched, event);
}

void AboutWindow::closeEvent(QCloseEvent* event)
{
    stopAutoScroll();
    event->ignore();
    hide();
}

} // namespace vt
