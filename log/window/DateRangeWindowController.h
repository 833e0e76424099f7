#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>

class DateRangeSettings;
class QAction;
class QCalendarWidget;
class QDateEdit;
class QLabel;
class QMenu;

// The date-range window of the log search: the start and the finish day,
// each shown twice, as a calendar and as a text date field that stay in
// step, all in UTC. Every change by the operator is announced
// (VLMR_LogPanelDateRangeChanged, delivered to the log window before the
// dates are stored, so it reads the new dates) and both days are stored;
// the first start shows today in both pairs, later starts the stored days.
// A finish before the start is kept as chosen. Closing the window ends the
// date filter (closed). The range runs from the start of the start day to
// the end of the finish day.
class DateRangeWindowController : public QWidget
{
    Q_OBJECT

public:
    // The settings are borrowed and must outlive the window; without them
    // the window keeps its days for the run only.
    DateRangeWindowController(bool visible, DateRangeSettings *settings, QWidget *parent = nullptr);
    ~DateRangeWindowController() override;

    QWidget *rangeDatePickerWindow() { return this; }
    QCalendarWidget *rangeDatePickerStart() const { return m_start; }
    QCalendarWidget *rangeDatePickerFinish() const { return m_finish; }
    QDateEdit *rangeDatePickerStartText() const { return m_startText; }
    QDateEdit *rangeDatePickerFinishText() const { return m_finishText; }
    QDateTime rangeStart() const;
    QDateTime rangeFinish() const;
    // A line under the pickers (why no contact can match); empty hides it.
    void setProblemText(const QString &text);
    QString problemText() const;
    // Lists the window under "Log Date Range" in the menu (once).
    void listInWindowsMenu(QMenu *menu);

    // The action of all four pickers: the twin takes the sender's day, the
    // change is announced, then both days are stored.
    void pickerChanged(QObject *sender);

signals:
    void VLMR_LogPanelDateRangeChanged(DateRangeWindowController *controller);
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void initCalendars();
    void showDate(QCalendarWidget *calendar, QDateEdit *text, const QDate &date);

    DateRangeSettings *m_settings;
    QCalendarWidget *m_start;
    QCalendarWidget *m_finish;
    QDateEdit *m_startText;
    QDateEdit *m_finishText;
    QLabel *m_problem;
    QPointer<QAction> m_windowsMenuItem;
};
