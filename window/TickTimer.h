#pragma once

#include <QTimer>
#include <cstdint>

namespace tandolo {

// A timer with separate enabled state and interval: it ticks once per
// interval while enabled and its interval is not 0. (A running QTimer with
// interval 0 would fire on every pass of the event loop instead.)
class TickTimer final : public QObject {
    Q_OBJECT

public:
    TickTimer(const QString& name, bool enabled, QObject* parent);

    void SetInterval(std::int32_t milliseconds);
    void SetEnabled(bool enabled);
    std::int32_t Interval() const { return interval_; }
    bool Enabled() const { return enabled_; }
    // True while ticks are actually coming.
    bool Running() const { return timer_.isActive(); }

signals:
    void tick();

private:
    void Apply();

    QTimer timer_;
    bool enabled_;
    std::int32_t interval_ = 0;
};

} // namespace tandolo
