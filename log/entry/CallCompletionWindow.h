#pragma once

#include <QWidget>

class CallCompletionDataSource;
class QCheckBox;
class QLabel;
class QTableView;

// The call completion list's tool window: the call being completed, the
// file's release line, the list and its two check boxes. It tells the data
// source when it is shown or hidden; a double click looks the call up.
class CallCompletionWindow : public QWidget
{
    Q_OBJECT

public:
    explicit CallCompletionWindow(CallCompletionDataSource *source, QWidget *parent = nullptr);

    QTableView *callCompletionTable() const { return m_table; }
    QLabel *callTextField() const { return m_callText; }
    QLabel *scpVersionTextField() const { return m_version; }
    QCheckBox *lookupButton() const { return m_lookupButton; }
    QCheckBox *floatingButton() const { return m_floatingButton; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setFloating(bool on);

    CallCompletionDataSource *m_source;
    QTableView *m_table;
    QLabel *m_callText;
    QLabel *m_version;
    QCheckBox *m_lookupButton;
    QCheckBox *m_floatingButton;
};
