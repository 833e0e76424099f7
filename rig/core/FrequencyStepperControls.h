#pragma once

#include <QWidget>

class QToolButton;

// Two arrow buttons that step the radio's frequency. Each click says which
// way and which modifier keys its own event carried, since the keys choose
// the step; the arrow keys do the same while the stepper has the focus.
class FrequencyStepperControls : public QWidget
{
    Q_OBJECT

public:
    explicit FrequencyStepperControls(QWidget *parent = nullptr);

    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }

signals:
    // +1 up, -1 down.
    void stepped(int clicks, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QToolButton *m_up = nullptr;
    QToolButton *m_down = nullptr;
};
