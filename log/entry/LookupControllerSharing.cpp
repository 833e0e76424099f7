// The entry panel's sharing of a logged contact: the share pane's notice and
// the composed message, which is only written to the debug log.

#include "log/entry/LookupController.h"

#include "log/entry/EntryPanelSettings.h"
#include "log/entry/LookupControllerHost.h"
#include "log/entry/QsoSharing.h"

void LookupController::displaySharingStatus()
{
    emit sharingStatusShown(QsoSharing::sharingStatusText());
}

QString LookupController::shareQSO(const QSORecord &qso)
{
    if (!qso)
        return QString();
    QsoSharing::Options options;
    if (EntryPanelSettings *settings = m_services.settings) {
        options.includeDetails = settings->isOn(EntryPanelSettings::Switch::twitterIncludeDetails);
        options.lastLine = settings->text(EntryPanelSettings::Text::twitterLastLine);
    }
    options.kmDistance = !m_services.host || m_services.host->kmDistance();
    options.stationCallSign = m_stationCallSign;
    return QsoSharing::shareQSO(*qso, options, QDateTime::currentDateTimeUtc());
}

void LookupController::tweetSelectedQSO(quint64 rowsSelected, const std::function<QSORecord()> &firstSelected)
{
    QsoSharing::tweetSelectedQSO(rowsSelected, firstSelected, [this](const QSORecord &qso) { shareQSO(qso); });
}
