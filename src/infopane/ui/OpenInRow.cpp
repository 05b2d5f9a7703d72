#include "infopane/ui/OpenInRow.h"

#include "platform/MenuText.h"

#include <QApplication>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QtConcurrent>

namespace vt {
namespace {

constexpr qsizetype kTypesAtOnce = 100;

} // namespace

OpenInRow::OpenInRow(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_open = new QPushButton(this);
    m_menu = new QToolButton(this);
    m_menu->setText(QStringLiteral("Open With"));
    m_menu->setPopupMode(QToolButton::InstantPopup);
    m_menu->setMenu(new QMenu(m_menu));
    layout->addWidget(m_open);
    layout->addWidget(m_menu);
    layout->addStretch(1);
    connect(m_open, &QPushButton::clicked, this, [this] {
        if (m_apps && m_apps->defaultApp)
            openWith(*m_apps->defaultApp);
    });
    show(std::nullopt);
}

void OpenInRow::setPaths(const QStringList& paths)
{
    m_paths = paths;
    const quint64 generation = ++m_generation;
    // The types of many files take long to work out: unless they are known,
    // they are found in the background together with the applications.
    std::optional<OpenInApps> known;
    if (paths.size() <= kTypesAtOnce) {
        const std::optional<QString> key = OpenIn::key(paths);
        known = key ? OpenIn::cached(*key) : std::optional<OpenInApps>(OpenInApps {});
    } else {
        known = OpenIn::cachedForLast(paths);
    }
    show(known);
    if (known)
        return;
    auto* watcher = new QFutureWatcher<OpenInApps>(this);
    QPointer<OpenInRow> self(this);
    connect(watcher, &QFutureWatcher<OpenInApps>::finished, this, [self, watcher, generation] {
        watcher->deleteLater();
        if (!self || self->m_generation != generation)
            return;
        self->show(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run([paths] { return OpenIn::apps(paths); }));
}

void OpenInRow::show(const std::optional<OpenInApps>& apps)
{
    m_apps = apps;
    const bool hasDefault = apps && apps->defaultApp;
    m_open->setText(hasDefault
            ? MenuText::escaped(QStringLiteral("Open in ") + OpenIn::name(*apps->defaultApp))
            : QStringLiteral("Open in\u2026"));
    m_open->setEnabled(hasDefault);
    QMenu* menu = m_menu->menu();
    menu->clear();
    if (apps) {
        if (apps->defaultApp) {
            const QString app = *apps->defaultApp;
            menu->addAction(MenuText::escaped(OpenIn::name(app) + QStringLiteral(" (default)")), this,
                [this, app] { openWith(app); });
        }
        for (const QString& app : apps->others)
            menu->addAction(MenuText::escaped(OpenIn::name(app)), this, [this, app] { openWith(app); });
    }
    m_menu->setEnabled(apps && !apps->isEmpty());
    Q_EMIT appsChanged();
}

void OpenInRow::openWith(const QString& app)
{
    const OpenIn::Opened opened = OpenIn::open(m_paths, app);
    if (opened == OpenIn::Opened::opened)
        return;
    if (opened == OpenIn::Opened::nothingReachable) {
        QApplication::beep();
        return;
    }
    QMessageBox::warning(window(), QString(),
        QStringLiteral("Could not open the files with \u201C") + OpenIn::name(app)
            + QStringLiteral("\u201D."));
}

} // namespace vt
