#pragma once

#include "filestate/FileNote.h"
#include "platform/Published.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <functional>
#include <vector>

namespace vt {

class ImageLibrary;

// The items whose files became usable again: the catalog's file state said
// their file was missing, replaced, in the Trash or on a drive that is not
// connected, and says so no longer. A check sets its values one after
// another; they are compared together a turn later, off the main thread, and
// each burst of changes is told once. Main thread.
class ReturnedFiles : public QObject {
    Q_OBJECT
public:
    using IDSet = QSet<QUuid>;
    struct State {
        IDSet missing;
        IDSet changed;
        QHash<QUuid, FileNote> notes;
    };

    ReturnedFiles(ImageLibrary& library, std::function<void(const IDSet& back)> told);

    // The items unusable in `before` that are usable in `now`. Any thread.
    static IDSet cameBack(const State& before, const State& now);

private:
    State current() const;
    void noticed();
    void compare();

    ImageLibrary& m_library;
    std::function<void(const IDSet& back)> m_told;
    // The state as last compared.
    State m_known;
    bool m_comparing = false;
    std::vector<Subscription> m_subscriptions;
};

} // namespace vt
