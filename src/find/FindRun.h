#pragma once

#include "find/FindQuery.h"
#include "library/EditSnapshot.h"
#include "library/ImageAsset.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <memory>

namespace vt {

class ImageLibrary;

// The find runs of one catalog: every change of the query, of Search in or of
// Match Case, and while a find is active every change of the items or their
// unsaved edits, starts a run. A run waits out its debounce on the main
// thread, reads the query there, copies the items and the edit snapshot, and
// matches every item's record on a worker; back on the main thread its set of
// matches is published only when no newer run has started meanwhile. A
// superseded wait is dropped; a superseded matching runs to its end and its
// result is thrown away. Main thread.
class FindRun : public QObject {
public:
    // Runs `work` on the main thread after `seconds`; tests hand in a fake clock.
    using Wait = std::function<void(double seconds, std::function<void()> work)>;
    // Runs `work` off the main thread; tests may hold it back.
    using Background = std::function<void(std::function<void()> work)>;

    explicit FindRun(ImageLibrary& library);
    ~FindRun() override;

    Wait wait;
    Background background;

    // The find field's text: a run after 0.12 s, or the find ends at once
    // when the text is empty.
    void setFindText(const QString& text);
    // Starts a run; `stickyFromEdit` keeps shown, selected items that an edit
    // made stop matching.
    void runFind(bool stickyFromEdit, double debounceSeconds);
    // The shown list from the matches, the kept items and the scope.
    void applyFindDisplay();

    // Raised at the start of every run; only the run holding the latest value
    // publishes.
    std::uint64_t generation() const { return m_generation; }
    // Runs that published, for tests.
    std::uint64_t published() const { return m_published; }

    // What a run copies on the main thread for its matching.
    struct Inputs {
        FindQuery::Parsed parsed;
        QList<int> keys;
        QList<ImageAsset> items;
        EditSnapshot edits;
        QHash<QUuid, int> ratings;
        QSet<QUuid> pending;
        QSet<QUuid> keep;
        bool stickyFromEdit = false;
    };
    // The matching of one run, off the main thread: the ids of the items whose
    // record matches.
    static QSet<QUuid> match(const Inputs& inputs);

private:
    void start(std::uint64_t generation, std::shared_ptr<const Inputs> inputs);
    void publish(std::uint64_t generation, const Inputs& inputs, QSet<QUuid> matches);
    void endFind();

    QPointer<ImageLibrary> m_library;
    std::uint64_t m_generation = 0;
    std::uint64_t m_published = 0;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace vt
