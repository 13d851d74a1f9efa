#pragma once

#include <QAbstractItemModel>
#include <QListView>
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

}  // namespace orinote::test
