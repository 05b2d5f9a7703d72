/*
 * Opens image files through the metadata library, whose process-wide setup runs once, before the
 * first file is handed to it.
 */
#include "platform/Exiv2Library.h"

#include "platform/RegularFile.h"

#include <mutex>

namespace vt {

namespace {

std::mutex namespaceLock;

// Namespaces that parsing registers later are guarded by this lock.
void lockUnlock(void*, bool lock)
{
    if (lock)
        namespaceLock.lock();
    else
        namespaceLock.unlock();
}

} // namespace

void prepareExiv2()
{
    static std::once_flag once;
    // Threads arriving during the first call wait here until it has finished, so none goes on with
    // a half-ready library.
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(lockUnlock, nullptr);
        Exiv2::enableBMFF(true);
    });
}

Exiv2::Image::AutoPtr openExiv2(const QString& path, RegularFile& file)
{
    file = RegularFile::open(path);
    if (!file)
        return Exiv2::Image::AutoPtr();
    prepareExiv2();
    return Exiv2::ImageFactory::open(file.handOver().toStdString());
}

} // namespace vt
