#include "slideshow/SlideshowDecodes.h"

#include "platform/MainDelivery.h"

#include <QPointer>
#include <QThreadPool>

namespace vt::SlideshowDecodes {
namespace {

QThreadPool& pool()
{
    static QThreadPool* shared = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(kThreads);
        p->setObjectName(QStringLiteral("Vantorelle.slideshow.decodes"));
        return p;
    }();
    return *shared;
}

} // namespace

void run(QObject* context, std::function<std::function<void()>()> work)
{
    QPointer<QObject> guard(context);
    pool().start([guard, work = std::move(work)] {
        std::function<void()> apply = work();
        MainDelivery::post([guard, apply = std::move(apply)] {
            if (guard)
                apply();
        });
    });
}

void waitForDone()
{
    pool().waitForDone();
}

} // namespace vt::SlideshowDecodes
