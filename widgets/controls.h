#pragma once

#include "pictures.h"

#include <QColor>
#include <QLineEdit>
#include <QListView>
#include <QRect>
#include <QString>
#include <QAbstractItemModel>
#include <QToolButton>

class QLabel;
class QPushButton;

namespace orinote {

// Helpers that build the controls both book windows share. Every control gets
// its objectName, so tests and accessibility tools can find it.

// A graphical button: 32 x 32 picture above the caption.
QToolButton *MakeBarButton(QWidget *parent, const QString &name, const QString &caption,
                           BarPicture picture, const QRect &geometry);

// A single-line entry field that never holds a line break: pasted breaks turn
// into spaces, because a value with a break would shift the rows of its file.
// It takes text of any length.
QLineEdit *MakeEntryField(QWidget *parent, const QString &name, const QString &text,
                          const QRect &geometry);

// A label that sizes itself to its caption and lets the window colour through.
QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &caption,
                  const QPoint &topLeft);

// A plain button that Enter never clicks, even in a dialog.
QPushButton *MakePlainButton(QWidget *parent, const QString &name, const QString &caption,
                             const QRect &geometry);

// A single-selection, read-only view of one book column.
QListView *MakeColumnView(QWidget *parent, const QString &name, QAbstractItemModel *model,
                          const QRect &geometry);

// The text of the view's selected entry, or the empty text.
QString SelectedText(const QListView *view);

// The colour behind a window or a button; a window's children keep their own.
void SetBackground(QWidget *widget, const QColor &color);

}  // namespace orinote
