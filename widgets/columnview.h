#pragma once

#include <QListView>

namespace orinote {

// The list box of one book column, drawn so that the keyboard's place is
// plain to see: while it has the focus, a frame in the highlight colour runs
// round it, empty or not, and the row the keyboard is on, when not selected,
// gets a dashed outline and no fill, so it never passes for a selection.
// Selecting is left to QListView (a click, Space, an arrow key).
class ColumnView : public QListView {
    Q_OBJECT
public:
    explicit ColumnView(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void paintFocusFrame();
};

}  // namespace orinote
