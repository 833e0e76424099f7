/*
 * Gathers what the contest helper needs: contact times and rate come from the entry panel, while
 * band, member and log data come through the application controller.
 */
#include "app/AppContestHelperHost.h"

#include "app/AppController.h"
#include "log/entry/LookupController.h"
#include "log/store/QSODataSource.h"
#include "reference/skcc.h"

AppContestHelperHost::AppContestHelperHost(AppController &app, LookupController &panel)
    : m_app(app)
    , m_panel(panel)
{
}

QString AppContestHelperHost::currentBand() const { return m_app.currentBand(); }
QDateTime AppContestHelperHost::lastQSO() const { return m_panel.lastQSO(); }
QDateTime AppContestHelperHost::lastBandChange() const { return m_app.lastBandChange(); }
double AppContestHelperHost::qsosPerMinute() const { return m_panel.qsosPerMinute(); }

std::optional<QString> AppContestHelperHost::skccNumber(const QString &call)
{
    // A member without a number is answered like an unknown call, with nullopt.
    const SkccPtr member = m_app.getSkcc(call);
    if (!member || !member->skccnr)
        return std::nullopt;
    return *member->skccnr;
}

// The call is written to both call fields before the contact is displayed, so the two agree.
void AppContestHelperHost::showContactOnPanel(const QSORecord &qso)
{
    m_panel.setText(EntryField::contestCallSignTextField, qso->call());
    m_panel.setText(EntryField::callSignTextField, qso->call());
    m_app.displayQSO(qso);
}

std::optional<QSOList> AppContestHelperHost::fullLogSnapshot()
{
    QSODataSource *store = m_app.qsoDataSource();
    // No store gives nullopt, which callers can tell from an empty list.
    return store ? store->getFullLogSnapShot() : std::nullopt;
}
