#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

namespace orinote {

// Turns controls off for a while and back on afterwards. Several may hold the
// same control at once (a load running while a modal window is open): it
// comes back on only when the last of them lets go, and a control that was
// off for its own reason before is left alone.
class ControlsOff {
public:
    ControlsOff() = default;
    ControlsOff(const ControlsOff &) = delete;
    ControlsOff &operator=(const ControlsOff &) = delete;
    ~ControlsOff() { turnBackOn(); }

    void turnOff(const QList<QWidget *> &controls);
    void turnBackOn();
    bool holdsAny() const { return !held_.empty(); }

private:
    std::vector<QPointer<QWidget>> held_;
};

}  // namespace orinote
