#pragma once

#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// Entry of any split offset in kHz (negative: down), opened from the split
// pop-up's last item. OK with a number closes it and hands the offset over;
// anything else keeps the window and the text and says what is wrong.
class RigSplitWindow : public QWidget
{
    Q_OBJECT

public:
    explicit RigSplitWindow(QWidget *parent = nullptr);

    QLineEdit *splitkHzTextField() const { return m_kilohertz; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *messageTextField() const { return m_message; }
    // The offset the field holds; none for text that is not a number.
    static std::optional<double> kilohertzOf(const QString &text);

    void splitkHzOK();
    void splitkHzCancel();

signals:
    void splitChosen(double kilohertz);

private:
    QLineEdit *m_kilohertz = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
