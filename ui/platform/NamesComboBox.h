#pragma once

// A drop-down of names that its list shows whole, however narrow the closed
// drop-down: the layout gives the drop-down a fixed width that long names do
// not fit in.

#include <QComboBox>

class NamesComboBox : public QComboBox
{
public:
    explicit NamesComboBox(QWidget *parent = nullptr);

    // Opens the list as wide as its longest name, within the screen that
    // shows the drop-down, and never narrower than the drop-down; the closed
    // drop-down keeps its size.
    void showPopup() override;

    // The width the list needs to show every name whole (its frame and scroll
    // bar included).
    int fullListWidth() const;

protected:
    // Each name of the open list has its full name as tooltip; the closed
    // drop-down has none.
    bool eventFilter(QObject *watched, QEvent *event) override;
};
