#include "datepicker.h"

namespace orinote {

bool DatePicker::focusNextPrevChild(bool next)
{
    // QDateEdit spends Tab on its next section first.
    return QWidget::focusNextPrevChild(next);
}

}  // namespace orinote
