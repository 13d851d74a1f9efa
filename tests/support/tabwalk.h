#pragma once

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace orinote::test {

// Shows the window, puts the focus on first and presses the real Tab key
// presses times; returns the name of every control the focus lands on,
// first included.
inline QStringList TabWalk(QWidget *window, QWidget *first, qsizetype presses)
{
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return {QStringLiteral("<window never became active>")};
    first->setFocus(Qt::TabFocusReason);
    QStringList visited{QApplication::focusWidget()->objectName()};
    for (qsizetype i = 0; i < presses; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget()->objectName());
    }
    return visited;
}

}  // namespace orinote::test
