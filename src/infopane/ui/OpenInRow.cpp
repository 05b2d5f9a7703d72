/*
 * Offers the applications that can open the current paths, as one button for the default and a
 * menu for all of them. A new path list is answered at once from the cache when possible;
 * otherwise a pooled worker does the search and its result comes back to the widget's thread
 * through a future watcher. Both routes end in the same display step, which stores the answer,
 * rebuilds the menu and signals the change.
 */
#include "infopane/ui/OpenInRow.h"

#include "help/ui/OpenInMenu.h"

#include "platform/MenuText.h"
#include "platform/WorkPool.h"
#include "platform/ui/ElidedPushButton.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QtConcurrent>

namespace vt {

OpenInRow::OpenInRow(QWidget* parent, OpenIn::Places places)
    : QWidget(parent)
    , m_places(std::move(places))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The menu keeps its whole title; a long application name shortens the button instead.
    m_open = new ElidedPushButton(this);
    m_menu = new QPushButton(this);
    m_menu->setText(QStringLiteral("Open With"));
    m_menu->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_menu->setMenu(new QMenu(m_menu));
    layout->addWidget(m_open);
    layout->addWidget(m_menu);
    layout->addStretch(1);
    connect(m_open, &QPushButton::clicked, this, [this] {
        if (m_apps && m_apps->defaultApp)
            openWith(*m_apps->defaultApp);
    });
    // Puts both buttons into their disabled state until paths are set.
    show(std::nullopt);
}

void OpenInRow::setPaths(const QStringList& paths)
{
    setPaths(paths, OpenIn::key(paths));
}

void OpenInRow::setPaths(const QStringList& paths, const std::optional<OpenIn::Key>& key)
{
    // Stored before any answer arrives, since opening always uses the current list.
    m_paths = paths;
    const quint64 generation = ++m_generation;
    // Without a key the answer is an empty set, so no search starts; with a key that is not cached
    // it stays nullopt and the search below runs.
    const std::optional<OpenInApps> known
        = key ? OpenIn::cached(*key) : std::optional<OpenInApps>(OpenInApps {});
    show(known);
    if (known)
        return;
    auto* watcher = new QFutureWatcher<OpenInApps>(this);
    QPointer<OpenInRow> self(this);
    // Connected before the future is set, so that a search finishing quickly is not missed.
    connect(watcher, &QFutureWatcher<OpenInApps>::finished, this, [self, watcher, generation] {
        watcher->deleteLater();
        // If paths were set twice, the first search carries generation 1 while the member is 2, so
        // its result is discarded.
        if (!self || self->m_generation != generation)
            return;
        self->show(watcher->result());
    });
    // Paths and places are captured by value, so the worker never touches the widget.
    watcher->setFuture(QtConcurrent::run(WorkPool::shared(), [paths, where = m_places] {
        WorkPool::lowerThisThread();
        return OpenIn::apps(paths, where);
    }));
}

// Nullopt means the search is still running, an empty set that nothing was found; both disable the
// two buttons, but apps() tells them apart.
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
    OpenInMenu::open(m_paths, app, window());
}

} // namespace vt
