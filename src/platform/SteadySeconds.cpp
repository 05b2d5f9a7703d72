/*
 * One function static holds the timer, so racing first calls share a single start.
 */
#include "platform/SteadySeconds.h"

#include <QElapsedTimer>

namespace vt::SteadySeconds {

double now()
{
    static const QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace vt::SteadySeconds
