#pragma once

#include "find/FindIndex.h"
#include "find/FindQuery.h"
#include "find/FindStop.h"
#include "library/EditSnapshot.h"
#include "library/ImageAsset.h"
#include "platform/Published.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace vt {

class ImageLibrary;

// The find runs of one catalog: every change of the query, of Search in or of
// Match Case, and while a find is active every change of the items or their
// unsaved edits, starts a run. A run copies the query text, the items and the
// edit snapshot on the main thread, waits out its debounce there, and on a
// worker reads the query and matches every item's record; back on the main
// thread its set of matches is published only when no newer run has started
// meanwhile. A superseded wait is dropped. A worker whose run was superseded,
// whose find ended or whose catalog closed stops at its next check, before
// each item and each term of an item's query, and delivers nothing: a long
// query typed on would otherwise keep a full matching going per keystroke.
// What the items' records cost to make is kept in a find index between runs,
// made ahead when the catalog has opened; each run brings it up to date with
// what changed. Main thread.
class FindRun : public QObject {
public:
    // Runs `work` on the main thread after `seconds`; tests hand in a fake clock.
    using Wait = std::function<void(double seconds, std::function<void()> work)>;
    // Runs `work` off the main thread; tests may hold it back.
    using Background = std::function<void(std::function<void()> work)>;
    // Reads the query, on the worker; tests may watch where.
    using Read = std::function<FindQuery::Parsed(const QString& text, bool matchCase)>;

    explicit FindRun(ImageLibrary& library);
    ~FindRun() override;

    Wait wait;
    Background background;
    Read read;

    // Makes the find index of the items now in the catalog, in the background,
    // and from then on again whenever the items change, one making at a time
    // and no more often than the pace: the first find makes no record, nor
    // does the first find after an add or a catch-up that changed many items.
    // Called once the catalog has opened.
    void prepare();
    static constexpr double kAheadPaceSeconds = 1.0;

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
    // Workers that stopped because their run was no longer wanted, for tests.
    std::uint64_t stopped() const { return m_stopped->load(); }
    // Items whose texts and capture date the find index made, and capture
    // dates it worked out, since the catalog opened; for tests. Any thread.
    std::uint64_t recordsMade() const { return m_kept->index.entriesMade(); }
    std::uint64_t datesMade() const { return m_kept->index.datesMade(); }

    // What a run copies on the main thread for its worker.
    struct Inputs {
        QString text; // as typed; the worker reads it
        bool matchCase = false;
        QList<int> keys;
        QList<ImageAsset> items;
        EditSnapshot edits;
        QHash<QUuid, int> ratings;
        QSet<QUuid> pending;
        QSet<QUuid> keep;
        bool stickyFromEdit = false;
        // The library's services: the capture dates are worked out with them.
        LibraryServices services;
    };
    // The matching of one run, off the main thread: the ids of the items whose
    // record matches the query, or none once the stop has come. The index is
    // that of the run's items (FindIndex::update); without one, every record
    // is made. Only the records of the entries the index says may match are
    // walked; scan() walks every record, as a reference.
    static std::optional<QSet<QUuid>> match(
        const FindQuery::Node& query, const Inputs& inputs, const FindStop& stop = {});
    static std::optional<QSet<QUuid>> match(const FindQuery::Node& query, const Inputs& inputs,
        const FindIndex& index, const FindStop& stop = {});
    static std::optional<QSet<QUuid>> scan(const FindQuery::Node& query, const Inputs& inputs,
        const FindIndex& index, const FindStop& stop = {});
    // Records walked by the runs, for tests. Any thread.
    std::uint64_t recordsWalked() const { return m_kept->index.recordsWalked(); }

private:
    static std::optional<QSet<QUuid>> matchWith(const FindQuery::Node& query, const Inputs& inputs,
        const FindIndex& index, const FindStop& stop, bool planned);
    void itemsChanged();
    void makeAhead();
    void start(std::uint64_t generation, std::shared_ptr<const Inputs> inputs);
    void publish(
        std::uint64_t generation, const Inputs& inputs, std::optional<QString> hint, QSet<QUuid> matches);
    void endFind();

    // The index and its lock: a run holds it while it brings the index up to
    // date and matches, so runs and the making at opening take turns.
    struct Kept {
        explicit Kept(LibraryServices services)
            : index(std::move(services))
        {
        }
        std::mutex lock;
        FindIndex index;
    };

    QPointer<ImageLibrary> m_library;
    std::shared_ptr<Kept> m_kept;
    std::uint64_t m_generation = 0;
    // The generation workers compare theirs with; the main thread moves it.
    std::shared_ptr<std::atomic<std::uint64_t>> m_latest = std::make_shared<std::atomic<std::uint64_t>>(0);
    std::shared_ptr<std::atomic<std::uint64_t>> m_stopped = std::make_shared<std::atomic<std::uint64_t>>(0);
    std::uint64_t m_published = 0;
    QList<QMetaObject::Connection> m_connections;
    // The making ahead, once prepare() has started it.
    Subscription m_items;
    bool m_aheadWaiting = false;
    bool m_aheadMaking = false;
    bool m_aheadAgain = false;
};

} // namespace vt
