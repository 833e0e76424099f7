#pragma once

#include <QWidget>

class CallStack;
class QComboBox;
class QPushButton;

// The call stack on screen: the pop-up stackListPopup, whose entries show
// their frequency in bold, and the button that pushes the entry panel's
// station. It shows the stack's items and hands the operator's choice back;
// the pop-up keeps showing "Stacking" after a choice.
class CallStackControls : public QWidget
{
    Q_OBJECT

public:
    explicit CallStackControls(CallStack *stack, QWidget *parent = nullptr);

    QComboBox *stackListPopup() const { return m_popup; }
    QPushButton *addToStackButton() const { return m_addButton; }

private:
    void showItems();

    CallStack *m_stack;
    QComboBox *m_popup;
    QPushButton *m_addButton;
};
