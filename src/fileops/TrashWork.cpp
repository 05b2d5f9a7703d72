#include "fileops/TrashWork.h"

namespace vt::TrashWork {

namespace {
bool g_running = false;
}

bool running()
{
    return g_running;
}

void setRunning(bool on)
{
    g_running = on;
}

} // namespace vt::TrashWork
