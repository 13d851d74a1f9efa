#pragma once

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QStringList>

namespace orinote::test {

// The entries a list shows, top to bottom, as the user reads them.
inline QStringList ShownValues(const QListView *view)
{
    QStringList shown;
    const QAbstractItemModel *const model = view->model();
    for (int row = 0; row < model->rowCount(); ++row)
        shown.append(model->index(row, 0).data().toString());
    return shown;
}

// What a control shows: its caption or text; for a list, whether it has
// entries at all.
inline QString ShownText(const QWidget *widget)
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *picker = qobject_cast<const QDateEdit *>(widget))
        return picker->text();
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return line->text();
    if (const auto *box = qobject_cast<const QPlainTextEdit *>(widget))
        return box->toPlainText();
    if (const auto *view = qobject_cast<const QListView *>(widget))
        return view->model()->rowCount() == 0 ? QString() : QStringLiteral("<entries>");
    return QStringLiteral("<unknown kind>");
}

}  // namespace orinote::test
