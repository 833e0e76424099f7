/*
 * Shows two days, each in a calendar and a text field, and passes changes on. The constructor
 * fills the pickers through initCalendars and only then connects all four to pickerChanged. A
 * change copies the sender's day to its twin through showDate with signals blocked, then goes out
 * as a signal and into the settings. The range and the stored days are read from the calendars, so
 * a day typed as text counts once showDate has copied it over.
 */
#include "log/window/DateRangeWindowController.h"

#include "log/window/DateRangeSettings.h"
#include "core/DateTimeHelpers.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QTimeZone>
#include <QVBoxLayout>

DateRangeWindowController::DateRangeWindowController(bool visible, DateRangeSettings *settings, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_settings(settings)
    , m_start(new QCalendarWidget(this))
    , m_finish(new QCalendarWidget(this))
    , m_startText(new QDateEdit(this))
    , m_finishText(new QDateEdit(this))
    , m_problem(new QLabel(this))
{
    setObjectName(QStringLiteral("rangeDatePickerWindow"));
    setWindowTitle(QStringLiteral("Log Date Range"));
    m_start->setObjectName(QStringLiteral("rangeDatePickerStart"));
    m_finish->setObjectName(QStringLiteral("rangeDatePickerFinish"));
    m_startText->setObjectName(QStringLiteral("rangeDatePickerStartText"));
    m_finishText->setObjectName(QStringLiteral("rangeDatePickerFinishText"));
    m_problem->setObjectName(QStringLiteral("rangeDatePickerProblem"));
    m_problem->setWordWrap(true);
    m_problem->setVisible(false);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Start (UTC)"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Finish (UTC)"), this), 0, 1);
    grid->addWidget(m_startText, 1, 0);
    grid->addWidget(m_finishText, 1, 1);
    grid->addWidget(m_start, 2, 0);
    grid->addWidget(m_finish, 2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_problem);

    initCalendars();
    for (QCalendarWidget *calendar : {m_start, m_finish})
        connect(calendar, &QCalendarWidget::selectionChanged, this, [this, calendar] { pickerChanged(calendar); });
    for (QDateEdit *text : {m_startText, m_finishText})
        connect(text, &QDateEdit::dateChanged, this, [this, text] { pickerChanged(text); });
    setVisible(visible);
}

DateRangeWindowController::~DateRangeWindowController()
{
    // The action belongs to the menu, so it would stay listed after the window is gone. If the
    // menu went first, the QPointer is null and the delete does nothing.
    delete m_windowsMenuItem.data();
}

// Today (UTC) in both pairs on a first run, the stored days afterwards.
void DateRangeWindowController::initCalendars()
{
    // Read once, so both ends get the same day even when midnight passes meanwhile.
    const QDate today = QDateTime::currentDateTimeUtc().date();
    for (QDateEdit *text : {m_startText, m_finishText})
        text->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    QDate start = today;
    QDate finish = today;
    if (m_settings) {
        if (const QDate stored = DateRangeSettings::storedDate(m_settings->rangeStart); stored.isValid())
            start = stored;
        if (const QDate stored = DateRangeSettings::storedDate(m_settings->rangeFinish); stored.isValid())
            finish = stored;
    }
    showDate(m_start, m_startText, start);
    showDate(m_finish, m_finishText, finish);
}

void DateRangeWindowController::showDate(QCalendarWidget *calendar, QDateEdit *text, const QDate &date)
{
    // Setting a new day would make the widget emit its change signal and enter pickerChanged
    // again, with a second announcement for one change.
    const QSignalBlocker calendarQuiet(calendar);
    const QSignalBlocker textQuiet(text);
    calendar->setSelectedDate(date);
    calendar->setCurrentPage(date.year(), date.month());
    text->setDate(date);
}

void DateRangeWindowController::pickerChanged(QObject *sender)
{
    // The twin follows quietly: one change is one announcement.
    if (sender == m_start)
        showDate(m_start, m_startText, m_start->selectedDate());
    else if (sender == m_finish)
        showDate(m_finish, m_finishText, m_finish->selectedDate());
    else if (sender == m_startText)
        showDate(m_start, m_startText, m_startText->date());
    else if (sender == m_finishText)
        showDate(m_finish, m_finishText, m_finishText->date());
    emit VLMR_LogPanelDateRangeChanged(this);
    if (m_settings) {
        // Both days are stored even when one changed: a first change of the start also stores
        // today as the finish, and later runs show that day, not their own today.
        DateRangeSettings::storeDate(m_settings->rangeStart, m_start->selectedDate());
        DateRangeSettings::storeDate(m_settings->rangeFinish, m_finish->selectedDate());
    }
}

QDateTime DateRangeWindowController::rangeStart() const
{
    // The calendar gives a day without a time; noon UTC makes it a moment inside that day for the
    // helper to work from.
    return DateTimeHelpers::dateAtStartOfDayUTC(QDateTime(m_start->selectedDate(), QTime(12, 0), QTimeZone::utc()));
}

QDateTime DateRangeWindowController::rangeFinish() const
{
    return DateTimeHelpers::dateAtEndOfDayUTC(QDateTime(m_finish->selectedDate(), QTime(12, 0), QTimeZone::utc()));
}

void DateRangeWindowController::setProblemText(const QString &text)
{
    m_problem->setText(text);
    m_problem->setVisible(!text.isEmpty());
}

QString DateRangeWindowController::problemText() const
{
    return m_problem->text();
}

void DateRangeWindowController::listInWindowsMenu(QMenu *menu)
{
    // A second call adds nothing while the item lives; once its menu is deleted the QPointer
    // clears and the window can be listed again.
    if (!menu || m_windowsMenuItem)
        return;
    m_windowsMenuItem = menu->addAction(QStringLiteral("Log Date Range"), this, [this] {
        show();
        raise();
        activateWindow();
    });
}

void DateRangeWindowController::closeEvent(QCloseEvent *event)
{
    // The base class goes first, and closed follows only for an event still accepted, so a refused
    // close sends no signal.
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}
