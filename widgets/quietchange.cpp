#include "quietchange.h"

#include <QAccessible>
#include <QLineEdit>

namespace orinote {
namespace {

void Drop(QAccessibleEvent *) {}

}  // namespace

void SetTextQuietly(QLineEdit *box, const QString &text)
{
    // The box raises its events while the text is set, on this thread.
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(&Drop);
    box->setText(text);
    QAccessible::installUpdateHandler(previous);
}

}  // namespace orinote
