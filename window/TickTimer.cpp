#include "window/TickTimer.h"

namespace tandolo {

TickTimer::TickTimer(const QString& name, bool enabled, QObject* parent)
    : QObject(parent), enabled_(enabled) {
    setObjectName(name);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &TickTimer::tick);
}

void TickTimer::SetInterval(std::int32_t milliseconds) {
    interval_ = milliseconds;
    Apply();
}

void TickTimer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Apply();
}

// Starting anew also restarts the count, so the first tick comes one whole
// interval after the timer was switched on or given a new interval.
void TickTimer::Apply() {
    if (enabled_ && interval_ > 0) {
        timer_.start(interval_);
    } else {
        timer_.stop();
    }
}

} // namespace tandolo
