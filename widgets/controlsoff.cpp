/*
 * Keeps a count of holders on each control as a dynamic property, so several ControlsOff objects
 * agree on one count. turnOff raises the count, turning the control off at the first hold;
 * turnBackOn lowers it, turning the control on again at zero.
 */
#include "controlsoff.h"

#include <QVariant>

namespace orinote {
namespace {

// How many holders keep a control off, kept on the control itself.
constexpr char kHolds[] = "orinoteOffHolds";

int Holds(const QWidget *control)
{
    return control->property(kHolds).toInt();
}

}  // namespace

void ControlsOff::turnOff(const QList<QWidget *> &controls)
{
    for (QWidget *const control : controls) {
        const int holds = Holds(control);
        // A control already off with no holds is not counted, so turnBackOn never turns it on.
        if (holds == 0 && !control->isEnabled())
            continue;
        if (holds == 0)
            control->setEnabled(false);
        control->setProperty(kHolds, holds + 1);
        held_.emplace_back(control);
    }
}

void ControlsOff::turnBackOn()
{
    for (const QPointer<QWidget> &control : held_) {
        if (!control)
            continue;
        const int holds = Holds(control) - 1;
        // An empty QVariant removes the dynamic property, so the count is gone at zero.
        control->setProperty(kHolds, holds > 0 ? QVariant(holds) : QVariant());
        if (holds <= 0)
            control->setEnabled(true);
    }
    held_.clear();
}

}  // namespace orinote
