/*
 * Lets the user pick two calendar days and turns them into a UTC range. Each change of a picker
 * emits rangeChanged without any values, so the receiver reads rangeStart and rangeFinish back,
 * and may answer through setProblemText.
 */
#include "app/DateRangeWindowController.h"

#include "core/DateTimeHelpers.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QTimeZone>
#include <QVBoxLayout>

DateRangeWindowController::DateRangeWindowController(bool visible, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_start(new QDateEdit(this))
    , m_finish(new QDateEdit(this))
    , m_problem(new QLabel(this))
{
    setObjectName(QStringLiteral("rangeDatePickerWindow"));
    setWindowTitle(QStringLiteral("Date Range"));
    // Today by UTC, which can differ from the local date around midnight.
    const QDate today = QDateTime::currentDateTimeUtc().date();
    for (QDateEdit *picker : {m_start, m_finish}) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        picker->setDate(today);
        // Connected after setDate, so filling in the first date sends no rangeChanged.
        connect(picker, &QDateEdit::dateChanged, this, &DateRangeWindowController::rangeChanged);
    }
    m_start->setObjectName(QStringLiteral("rangeDatePickerStart"));
    m_finish->setObjectName(QStringLiteral("rangeDatePickerFinish"));
    m_problem->setObjectName(QStringLiteral("rangeDatePickerProblem"));
    m_problem->setWordWrap(true);
    m_problem->setVisible(false);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Start (UTC)"), m_start);
    form->addRow(QStringLiteral("Finish (UTC)"), m_finish);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_problem);
    setVisible(visible);
}

QDateTime DateRangeWindowController::rangeStart() const
{
    // The helper takes a moment, not a day. Noon UTC on the picked date gives it one that clearly
    // belongs to that day.
    return DateTimeHelpers::dateAtStartOfDayUTC(QDateTime(m_start->date(), QTime(12, 0), QTimeZone::utc()));
}

QDateTime DateRangeWindowController::rangeFinish() const
{
    // The two pickers are not tied together, so the finish can lie before the start.
    return DateTimeHelpers::dateAtEndOfDayUTC(QDateTime(m_finish->date(), QTime(12, 0), QTimeZone::utc()));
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

void DateRangeWindowController::closeEvent(QCloseEvent *event)
{
    // The base class decides first, so closed is sent only for a close that really goes through.
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}
