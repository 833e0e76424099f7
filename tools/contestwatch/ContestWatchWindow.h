#pragma once

#include <QWidget>

class QPlainTextEdit;

// contestwatch's one window: the status text in which every datagram shows.
class ContestWatchWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ContestWatchWindow(QWidget *parent = nullptr);

    void setStatus(const QString &text);

private:
    QPlainTextEdit *m_statusField = nullptr;
};
