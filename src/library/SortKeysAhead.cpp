#include "library/SortKeysAhead.h"

#include "library/ImageLibrary.h"
#include "library/SortKeys.h"
#include "platform/InParts.h"
#include "platform/WorkPool.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace vt::SortKeysAhead {

namespace {

// Below the sorts and the order checks.
constexpr int kAheadPriority = -1;

// One per library, owned by it.
class Scheduler : public QObject {
public:
    explicit Scheduler(ImageLibrary& library)
        : QObject(&library)
        , m_library(library)
    {
        setObjectName(QStringLiteral("vt.sortKeysAhead"));
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { start(); });
    }

    void changed()
    {
        // Not pushed back by later changes: a list that keeps changing still
        // gets its keys at this pace, and a list that changes after a quiet
        // while gets them at once.
        if (m_running)
            m_again = true;
        else if (!m_timer.isActive())
            startTimer();
    }

private:
    void startTimer()
    {
        const qint64 since = m_lastStart.isValid() ? m_lastStart.elapsed() : kPaceMs;
        m_timer.start(int(std::max<qint64>(0, kPaceMs - since)));
    }

    void start()
    {
        const QList<ImageAsset> items = m_library.assets.get();
        if (items.size() < kFewestItems)
            return;
        m_running = true;
        m_lastStart.start();
        // The job works with a copy: the library's services may be set again meanwhile.
        auto services = std::make_shared<LibraryServices>(m_library.services);
        QPointer<Scheduler> self(this);
        WorkPool::start(
            [items, services, self] {
                make(items, *services);
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [self] {
                        if (self)
                            self->finished();
                    },
                    Qt::QueuedConnection);
            },
            kAheadPriority);
    }

    void finished()
    {
        m_running = false;
        if (m_again) {
            m_again = false;
            startTimer();
        }
    }

    ImageLibrary& m_library;
    QTimer m_timer;
    QElapsedTimer m_lastStart;
    bool m_running = false;
    bool m_again = false;
};

} // namespace

void soon(ImageLibrary& library)
{
    // Only this file makes children of this name.
    QObject* child
        = library.findChild<QObject*>(QStringLiteral("vt.sortKeysAhead"), Qt::FindDirectChildrenOnly);
    auto* scheduler = child ? static_cast<Scheduler*>(child) : new Scheduler(library);
    scheduler->changed();
}

void make(const QList<ImageAsset>& items, const LibraryServices& services)
{
    // The name keys are kept with the items themselves.
    inParts(items.size(), 4096, [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i)
            items[i].nameSortKey();
    });
    if (services.captureMomentsVersion)
        SortKeys::momentKeys(items, services);
}

} // namespace vt::SortKeysAhead
