#include "relocate/LocateProgress.h"

namespace vt {

LocateProgress::LocateProgress(QString folder, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(folder))
{
}

void LocateProgress::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    Q_EMIT countChanged(count);
}

} // namespace vt
