#pragma once

#include "fileops/DragOutSessions.h"
#include "filestate/FileStamp.h"
#include "library/DragOuts.h"
#include "library/ImageLibrary.h"
#include "library/LibraryRelocation.h"
#include "library/MovedFile.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace vt {

// The catalog's drags of files out of its window: opens a session per drag,
// reads the dragged files' bookmarks, sizes and dates in the background, and
// once the drag has ended settles it, every half second, from a step of its
// resolver; applies the outcomes in batches of
// 150 (items follow moved files under one undoable move, items of files
// dropped on the desktop's Trash leave as after Move to Trash, lost files are
// checked again and announced) and at the end tells about files moved to
// another drive. Made, used and destroyed on the main thread; one per catalog.
class DragOutWork : public QObject, public DragOuts {
    Q_OBJECT
public:
    // What is known of one dragged file that was moved.
    struct MovedFacts {
        MovedFile record;
        std::optional<FileStamp> stamp;
        std::optional<QByteArray> mark;
    };
    struct Applied {
        QList<MovedFile> moved;
        QStringList otherDisk;
    };

    static constexpr int kBatch = 150;
    static constexpr int kPassMilliseconds = 500;

    struct Seams {
        // The folders a session follows; none: the likely destinations.
        std::optional<QStringList> roots;
        // Items follow their files to new paths.
        std::function<void(ImageLibrary&, const QHash<QUuid, QString>& moves,
            const QHash<QUuid, LibraryRelocation::KnownFacts>& known)>
            relocate;
        std::function<QDateTime()> now;
        std::function<void(std::function<void()>)> background;
        DragOutResolver::Disk disk = DragOutResolver::Disk::system();
    };

    explicit DragOutWork(ImageLibrary& library);
    DragOutWork(ImageLibrary& library, Seams seams);
    ~DragOutWork() override;

    int beginDragOut(const QList<QUuid>& ids) override;
    void endDragOut(int session, int operation) override;
    QSet<QUuid> shielded() const override { return m_sessions.shielded(); }

    DragOutSessions& sessions() { return m_sessions; }
    // Starts the settling of an ended session whose bookmarks are in.
    void settle(const DragOutSessions::SessionPtr& session);
    bool settling(int session) const { return m_settling.contains(session); }
    // One batch of settled outcomes applied to the catalog.
    Applied apply(const QHash<QUuid, DragOutResolver::Outcome>& outcomes,
        const DragOutSessions::SessionPtr& session, const QHash<QUuid, MovedFacts>& facts);
    // Every move of a session applied so far, until it is settled.
    const QHash<int, QList<MovedFile>>& dragUndo() const { return m_dragUndo; }
    Seams& seams() { return m_seams; }

    // What the drag start and the settling read of a file at a path.
    static MovedFacts factsOf(const QUuid& id, const QString& original, const QString& destination);

Q_SIGNALS:
    // A pass of a settle loop ended; tests wait on it.
    void passed(int session);
    void settled(int session);

private:
    struct Loop {
        DragOutSessions::SessionPtr session;
        QHash<QUuid, QByteArray> bookmarks;
        QStringList sourceDrives;
        QStringList otherDisk;
    };
    void pass(std::shared_ptr<Loop> loop);
    void again(std::shared_ptr<Loop> loop);
    struct Batches {
        std::shared_ptr<Loop> loop;
        QHash<QUuid, DragOutResolver::Outcome> outcomes;
        QHash<QUuid, MovedFacts> facts;
        QList<QUuid> ids;
        std::function<void()> then;
    };
    void applyInBatches(std::shared_ptr<Loop> loop, const QHash<QUuid, DragOutResolver::Outcome>& outcomes,
        const QHash<QUuid, MovedFacts>& facts, std::function<void()> then);
    void applyBatch(const std::shared_ptr<Batches>& batches, qsizetype from);
    void endLoop(const std::shared_ptr<Loop>& loop);

    ImageLibrary& m_library;
    Seams m_seams;
    DragOutSessions m_sessions;
    QSet<int> m_settling;
    QHash<int, QList<MovedFile>> m_dragUndo;
    // Per session: what its drop on the desktop's Trash took so far.
    QHash<int, UndoableAction::MoveToTrash> m_dragTrash;
};

} // namespace vt
