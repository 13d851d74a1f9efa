#pragma once

#include <QAccessible>
#include <QString>
#include <QWidget>

#include <vector>

namespace orinote::test {

// What a screen reader learns of one control.
struct AccessibleControl {
    QString objectName;
    QAccessible::Role role;
    QString name;
    QString description;
};

// Every control that can take the focus, found by walking the window's
// accessible tree as an assistive tool does.
inline std::vector<AccessibleControl> FocusableControls(QWidget *window)
{
    std::vector<AccessibleControl> found;
    std::vector<QAccessibleInterface *> pending{QAccessible::queryAccessibleInterface(window)};
    while (!pending.empty()) {
        QAccessibleInterface *node = pending.back();
        pending.pop_back();
        if (!node || !node->isValid())
            continue;
        for (int i = 0; i < node->childCount(); ++i)
            pending.push_back(node->child(i));
        if (node->object() == window || !node->state().focusable)
            continue;
        found.push_back({node->object() ? node->object()->objectName() : QStringLiteral("<no object>"),
                         node->role(), node->text(QAccessible::Name),
                         node->text(QAccessible::Description)});
    }
    return found;
}

}  // namespace orinote::test
