#include "accessibleroles.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace orinote {
namespace {

QAccessibleInterface *WindowRole(const QString &className, QObject *object)
{
    // Asked for the object's own class first, before Qt's answer for QWidget.
    const QMetaObject *type = object->metaObject();
    if (!object->isWidgetType() || className != QLatin1String(type->className())
        || type->superClass() != &QWidget::staticMetaObject)
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    return widget->isWindow() ? new QAccessibleWidget(widget, QAccessible::Window) : nullptr;
}

}  // namespace

void InstallAccessibleRoles()
{
    QAccessible::installFactory(WindowRole);
}

}  // namespace orinote
