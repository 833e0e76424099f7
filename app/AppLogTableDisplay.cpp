/*
 * Supplies what the log table needs to draw its rows, holding no data of its own. Colours,
 * distance unit, registered users, DXCC date tests and thumbnails come from the delegate; note
 * files and call counts come from the log. Both are held by reference and have to outlive this
 * object.
 */
#include "app/AppLogTableDisplay.h"

#include "app/AppController.h"
#include "log/store/LogIndexSets.h"
#include "log/store/QSODataSource.h"

AppLogTableDisplay::AppLogTableDisplay(AppController &app, QSODataSource &log)
    : m_app(app)
    , m_log(log)
{
}

QColor AppLogTableDisplay::defaultTableTextColor() const
{
    return m_app.defaultTableTextColor();
}

QColor AppLogTableDisplay::confirmedColor() const
{
    return m_app.confirmedColor();
}

QColor AppLogTableDisplay::unConfirmedColor() const
{
    return m_app.unConfirmedColor();
}

QColor AppLogTableDisplay::tableRed() const
{
    return m_app.tableRed();
}

bool AppLogTableDisplay::kmDistance() const
{
    return m_app.kmDistance();
}

bool AppLogTableDisplay::isRegisteredUser(const QString &baseCall) const
{
    const DelegateState::StringSetPtr users = m_app.registeredUsersSet();
    // The set may not be there yet; until then no call counts as registered.
    return users && users->contains(baseCall);
}

bool AppLogTableDisplay::noteFileExists(const QString &baseCall) const
{
    return m_log.noteFileExists(baseCall);
}

int AppLogTableDisplay::baseCallSignCount(const QString &baseCall) const
{
    int count = 0;
    // The count is copied out inside the callback, so no reference to the index sets is kept.
    // value() gives 0 for a call that is not in the index, without adding it.
    m_log.readIndexSets([&](const LogIndexSets &sets) { count = sets.baseCallSignCount.value(baseCall); });
    return count;
}

bool AppLogTableDisplay::dxccValidForDate(int dxcc, const QDateTime &date) const
{
    return m_app.dxccValidForDate(dxcc, date);
}

QImage AppLogTableDisplay::thumbnailImageForQSO(const QSOObject &qso) const
{
    return m_app.thumbnailImageForQSO(qso);
}
