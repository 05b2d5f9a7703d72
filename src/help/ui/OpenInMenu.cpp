#include "help/ui/OpenInMenu.h"

#include "help/HelpWords.h"
#include "help/OpenIn.h"
#include "library/ImageLibrary.h"
#include "library/LibraryRemoval.h"
#include "platform/MenuText.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>

namespace vt::OpenInMenu {

QList<QAction*> items(const QStringList& paths, bool enabled, QObject* parent, const OpenIn::Places& where)
{
    const OpenInApps apps = OpenIn::apps(paths, where);
    const bool live = enabled && !apps.isEmpty();
    auto* first = new QAction(parent);
    first->setText(MenuText::escaped(
        apps.defaultApp ? HelpWords::openIn(OpenIn::name(*apps.defaultApp)) : HelpWords::openInNone()));
    first->setEnabled(live && apps.defaultApp);
    QWidget* window = qobject_cast<QWidget*>(parent) ? qobject_cast<QWidget*>(parent)->window() : nullptr;
    QPointer<QWidget> guard(window);
    if (live && apps.defaultApp) {
        const QString app = *apps.defaultApp;
        QObject::connect(first, &QAction::triggered, first, [paths, app, guard] { open(paths, app, guard); });
    }
    auto* second = new QAction(MenuText::escaped(HelpWords::openWith()), parent);
    second->setEnabled(live);
    if (live) {
        // A menu of no window pops up nowhere where windows get no position (Wayland).
        auto* submenu = new QMenu(qobject_cast<QWidget*>(parent));
        QObject::connect(second, &QObject::destroyed, submenu, &QObject::deleteLater);
        auto add = [&](const QString& app, const QString& title) {
            QAction* item = submenu->addAction(MenuText::escaped(title));
            QObject::connect(
                item, &QAction::triggered, item, [paths, app, guard] { open(paths, app, guard); });
        };
        if (apps.defaultApp)
            add(*apps.defaultApp, HelpWords::defaultApp(OpenIn::name(*apps.defaultApp)));
        if (apps.defaultApp && !apps.others.isEmpty())
            submenu->addSeparator();
        for (const QString& app : apps.others)
            add(app, OpenIn::name(app));
        second->setMenu(submenu);
    }
    return { first, second };
}

void addItems(QMenu& menu, const QStringList& paths, bool enabled)
{
    menu.addActions(items(paths, enabled, &menu));
}

void open(const QStringList& paths, const QString& app, QWidget* window)
{
    if (paths.isEmpty() || app.isEmpty())
        return;
    switch (OpenIn::open(paths, app)) {
    case OpenIn::Opened::opened:
        return;
    case OpenIn::Opened::nothingReachable:
        QApplication::beep();
        return;
    case OpenIn::Opened::failed:
        break;
    }
    QMessageBox box(
        QMessageBox::Warning, QString(), HelpWords::openFailed(OpenIn::name(app)), QMessageBox::Ok, window);
    box.setInformativeText(HelpWords::openFailedDetail());
    box.exec();
}

QStringList usableSelection(const ImageLibrary& library)
{
    const auto usable = LibraryRemoval::usableCheck(library);
    QStringList paths;
    for (const ImageAsset& asset : library.assets.get()) {
        if (library.selectedIDs->contains(asset.id()) && usable(asset.id()))
            paths.append(asset.path());
    }
    return paths;
}

} // namespace vt::OpenInMenu
