#pragma once

#include "relocate/LocateMissing.h"
#include "relocate/StopFlag.h"

#include <QObject>
#include <QString>

#include <memory>

namespace vt {

// What the flow, the folder scan and the progress sheet share for one scan.
// Main thread, but for the stop flag, which the scan reads under its lock.
class LocateProgress : public QObject {
    Q_OBJECT
public:
    explicit LocateProgress(QString folder, QObject* parent = nullptr);

    const QString& folder() const { return m_folder; }
    int count() const { return m_count; }
    void setCount(int count);
    // The scan's result, stored once when it returns.
    QList<LocateMissing::Candidate> found;
    int unreadableFolders = 0;
    const std::shared_ptr<StopFlag>& stopFlag() const { return m_stop; }

Q_SIGNALS:
    void countChanged(int count);

private:
    QString m_folder;
    int m_count = 0;
    std::shared_ptr<StopFlag> m_stop = std::make_shared<StopFlag>();
};

} // namespace vt
