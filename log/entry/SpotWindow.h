#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class SpotComposer;

// The spot window (spotWindow): the spot line the cluster gets
// (spotTextField), its comment (spotCommentTextField) and the send and
// cancel buttons. It shows what the composer composes and hands the
// operator's typing and clicks to it.
class SpotWindow : public QWidget
{
    Q_OBJECT

public:
    explicit SpotWindow(SpotComposer *composer, QWidget *parent = nullptr);

    QLineEdit *spotTextField() const { return m_line; }
    QLineEdit *spotCommentTextField() const { return m_comment; }
    QPushButton *spotSendButton() const { return m_send; }
    QPushButton *spotCancelButton() const { return m_cancel; }

private:
    void commentEdited(const QString &text);
    void bringToFront();

    SpotComposer *m_composer;
    QLineEdit *m_line;
    QLineEdit *m_comment;
    QPushButton *m_send;
    QPushButton *m_cancel;
};
