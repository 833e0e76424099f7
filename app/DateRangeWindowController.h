#pragma once

#include <QDateTime>
#include <QWidget>

class QDateEdit;
class QLabel;

// The date-range window of the log search: a small window with a start and
// a finish date picker. Changing either tells the log window to search again
// (rangeChanged, the "VLMR_LogPanelDateRangeChanged" notice); closing it
// ends the date filter (closed). The range runs from the start of the start
// day to the end of the finish day, both in UTC.
class DateRangeWindowController : public QWidget
{
    Q_OBJECT

public:
    explicit DateRangeWindowController(bool visible, QWidget *parent = nullptr);

    QWidget *rangeDatePickerWindow() { return this; }
    QDateEdit *rangeDatePickerStart() const { return m_start; }
    QDateEdit *rangeDatePickerFinish() const { return m_finish; }
    QDateTime rangeStart() const;
    QDateTime rangeFinish() const;
    // A line under the pickers (why no contact can match); empty hides it.
    void setProblemText(const QString &text);
    QString problemText() const;

signals:
    void rangeChanged();
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QDateEdit *m_start;
    QDateEdit *m_finish;
    QLabel *m_problem;
};
