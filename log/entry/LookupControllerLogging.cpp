// Logging a contact: the record built from the selected tab, its checks, the
// insert off the main thread and what follows it.

#include "log/entry/LookupController.h"

#include "core/Bands.h"
#include "core/CallSign.h"
#include "core/DateTimeHelpers.h"
#include "core/LenientNumber.h"
#include "core/UserAlert.h"
#include "log/entry/AfterLogActions.h"
#include "log/entry/EntryPanelSettings.h"
#include "log/entry/LookupControllerHost.h"
#include "log/entry/RecordCompletionService.h"
#include "log/store/QSODataSource.h"
#include "log/store/QSOFillIn.h"
#include "records/QSOObject.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "rig/core/NullRigControl.h"
#include "station/StationSettings.h"

using Field = EntryField;
using Switch = EntryPanelSettings::Switch;

namespace {

double numberOf(const QString &text)
{
    return LenientNumber::leadingDouble(text.toLatin1());
}

qint32 integerOf(const QString &text)
{
    return qint32(LenientNumber::leadingInteger(text.toLatin1()));
}

// "???" is the band plan's answer for a frequency outside every band; the log
// keeps no band then rather than a value that ADIF readers refuse. A typed
// "20m" is stored as the band plan spells it, so searches and awards that
// compare band names see one band.
QString bandToStore(const QString &band)
{
    return band == QLatin1String("???") ? QString(QLatin1String("")) : band.trimmed().toUpper();
}

QString logDate(const QDateTime &date)
{
    if (!date.isValid())
        return QStringLiteral("(null)");
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

// A QRZ XML lookup request, which a callbook lookup can leave in the web
// address field, is never stored as the station's address.
bool isQrzXmlLookupRequest(const QString &url)
{
    const qsizetype path = url.indexOf(QLatin1String("/xml/current/"));
    return path >= 0 && url.indexOf(QLatin1String("?s="), path) >= 0;
}

void showCriticalAlert(const QString &message, const QString &informativeText)
{
    UserAlert alert;
    alert.message = message;
    alert.informativeText = informativeText;
    alert.style = UserAlert::Style::Critical;
    alert.origin = QStringLiteral("logIt");
    UserAlertPresenter::present(alert);
}

} // namespace

QString LookupController::autoIncrementStringField(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).isDigit())
        ++first;
    while (last > first && text.at(last - 1).isDigit())
        --last;
    const QString prefix = text.mid(first, last - first);
    if (prefix.isEmpty())
        return text;

    first = 0;
    last = text.size();
    while (first < last && !text.at(first).isDigit())
        ++first;
    while (last > first && !text.at(last - 1).isDigit())
        --last;
    const QString digits = text.mid(first, last - first);
    if (digits.isEmpty())
        return text;
    return prefix + QString::number(integerOf(digits) + 1);
}

void LookupController::logIt(const QString &caller)
{
    logItKeepingRefusedFields(caller);
}

bool LookupController::logItKeepingRefusedFields(const QString &caller)
{
    const QString callerText = caller.isEmpty() ? QStringLiteral("Unknown") : caller;
    auto qso = std::make_shared<QSOObject>();
    fillInMyStationDetails(qso.get());
    m_lastQSO = Clock::nowUtc();

    const bool dxTab = dxTabSelected();
    bool frequencyRefused = false;
    if (!(dxTab ? fillFromDXTab(*qso, &frequencyRefused) : fillFromContestTab(*qso, &frequencyRefused)))
        return !frequencyRefused;
    fillSharedFields(*qso);

    debugLog(QStringLiteral("logIt:panel:[%1] caller:[%2] call:[%3] dxcc:[%4 %5] time on:[%6] time off:[%7] "
                            "frequency:rx:[%8] tx:[%9] mode:[%10]")
                 .arg(dxTab ? QStringLiteral("DX") : QStringLiteral("Contest"), callerText, qso->call())
                 .arg(qso->dxcc_id())
                 .arg(qso->dxcc_country(), logDate(qso->qso_start()), logDate(qso->qso_done()))
                 .arg(QString::asprintf("%f", qso->rx_frequency()), QString::asprintf("%f", qso->tx_frequency()),
                      qso->mode()));

    if (!qso->validQSORecord()) {
        debugLog(QStringLiteral("logIt:!validQSORecord"));
        showCriticalAlert(QStringLiteral("Error: Invalid QSO"), QStringLiteral("Cannot log a QSO with an invalid call sign."));
        emit logItFinished(false, qso);
        return true;
    }
    // The serials move on now, so a contact logged before this write has
    // ended gets the next number; a refused write puts them back.
    const SerialState serials = dxTab ? SerialState() : advanceContestSerials();
    addRecordOffMainThread(qso, serials);
    return true;
}

const RigControl &LookupController::rig() const
{
    static const NullRigControl none;
    return m_services.rig ? m_services.rig() : none;
}

bool LookupController::fillInMyStationDetails(QSOObject *qso) const
{
    const StationSettings *station = m_services.station;
    return QSOFillIn::fillInMyStationDetails(
        qso, station ? RecordCompletionService::ownStation(*station, rig()) : QSOFillIn::Station());
}

void LookupController::logAndClear()
{
    // A frequency outside every band keeps the panel, so the operator can
    // mend it and nothing typed is lost.
    if (logItKeepingRefusedFields(QStringLiteral("logAndClear")))
        clearLogFieldsAndFocusOnCallSign();
}

bool LookupController::fillFromDXTab(QSOObject &record, bool *frequencyRefused)
{
    if (text(Field::callSignTextField).isEmpty()) {
        m_services.host->beep();
        debugLog(QStringLiteral("logIt:callSignTextField:length is 0"));
        return false;
    }
    if (text(Field::utcTextField).isEmpty())
        setQSOBeginTime();
    if (text(Field::utcEndTextField).isEmpty())
        setQSOFinishTime();

    QSOObject *qso = &record;
    qso->setCall(activeCallSign());
    if (!fillFrequencies(*qso, Field::megahertzTextField, Field::bandTextField)) {
        *frequencyRefused = true;
        return false;
    }
    qso->setMode(text(Field::modeTextField));
    qso->setFirst_name(text(Field::firstNameTextField));
    qso->setLast_name(text(Field::lastNameTextField));
    qso->setStreet(text(Field::streetTextField));
    qso->setCity(text(Field::cityTextField));
    qso->setZip(text(Field::zipTextField));
    qso->setDxcc_id(integerOf(text(Field::dxccNumericTextField)));
    qso->setDxcc_country(text(Field::dxccTextField));
    qso->setCq_zone(text(Field::cqTextField));
    qso->setTen_ten(text(Field::tenTenTextField));
    qso->setItu(text(Field::ituTextField));
    qso->setIota(text(Field::iotaTextField));
    qso->setSkcc(text(Field::skccTextField));
    qso->setSota(text(Field::sotaTextField));
    qso->setGrid(gridToLog(Field::gridTextField));
    qso->setQso_start(dateFromADIFString(text(Field::utcTextField)));
    qso->setQso_done(dateFromADIFString(text(Field::utcEndTextField)));
    qso->setState(text(Field::stateTextField));
    qso->setExt_val_3(text(Field::postalStateTextField));
    qso->setCounty(text(Field::countyTextField));
    qso->setPostal_country(text(Field::countryTextField));
    qso->setQsl_via(text(Field::qslviaTextField));
    qso->setRst_sent(text(Field::rstsTextField));
    qso->setRst_received(text(Field::rstrTextField));
    qso->setPower(numberOf(text(Field::powTextField)));
    qso->setComments(text(Field::notesTextField));
    return true;
}

bool LookupController::fillFromContestTab(QSOObject &record, bool *frequencyRefused)
{
    if (text(Field::contestCallSignTextField).isEmpty()) {
        m_services.host->beep();
        debugLog(QStringLiteral("logIt:contestCallSignTextField:length is 0"));
        return false;
    }
    QSOObject *qso = &record;
    qso->setContest_id(text(Field::contestIDTextField));
    // As typed: contest loggers keep the call exactly as entered.
    qso->setCall(text(Field::contestCallSignTextField));
    if (!fillFrequencies(*qso, Field::contestMegahertzTextField, Field::contestBandTextField)) {
        *frequencyRefused = true;
        return false;
    }
    qso->setMode(text(Field::contestModeTextField));
    qso->setFirst_name(text(Field::contestFirstNameTextField));
    qso->setLast_name(text(Field::contestLastNameTextField));
    qso->setStreet(text(Field::contestStreetTextField));
    qso->setCity(text(Field::contestCityTextField));
    qso->setZip(text(Field::contestZipTextField));
    qso->setDxcc_id(integerOf(text(Field::contestDXCCNumericTextField)));
    qso->setDxcc_country(text(Field::contestDXCCNameTextField));
    qso->setCq_zone(text(Field::contestCqTextField));
    qso->setTen_ten(text(Field::contestTenTenTextField));
    qso->setItu(text(Field::contestItuTextField));
    qso->setIota(text(Field::contestIotaTextField));
    qso->setSkcc(text(Field::contestSkccTextField));
    qso->setSota(text(Field::contestSotaTextField));
    qso->setGrid(gridToLog(Field::contestGridTextField));
    qso->setPower(numberOf(text(Field::contestPowTextField)));
    const QDateTime now = Clock::nowUtc();
    qso->setQso_start(now);
    qso->setQso_done(now);
    qso->setState(text(Field::contestStateTextField));
    qso->setCounty(text(Field::contestCountyTextField));
    qso->setPostal_country(text(Field::contestCountryTextField));
    qso->setRst_sent(text(Field::contestRstsTextField));
    qso->setRst_received(text(Field::contestRstrTextField));
    qso->setSrx_numeric(integerOf(text(Field::contestSrxTextField)));
    qso->setStx_numeric(integerOf(text(Field::contestStxTextField)));
    qso->setSrx(text(Field::contestSrxStringTextField));
    qso->setStx(text(Field::contestStxStringTextField));
    qso->setComments(text(Field::contestNotesTextField));
    return true;
}

bool LookupController::fillFrequencies(QSOObject &qso, EntryField megahertz, EntryField band) const
{
    const RigControl &radio = rig();
    const double shown = megahertzOf(text(megahertz));
    // With a radio the radio's frequency is logged, unless the operator has
    // typed (or pasted) another into the field since its last report: what
    // the field shows is what is logged, until the radio reports a change.
    if (radio.portIsOpen() && (!m_frequencyTyped || shown <= 0.0)) {
        const double offset = m_services.station ? m_services.station->vfoLoggingOffset.value() : 0.0;
        qso.setRx_frequency(radio.getRxFrequency() + offset);
        qso.setTx_frequency(radio.getTxFrequency() + offset);
        qso.setBand_rx(bandToStore(frequencyToBand(qso.rx_frequency())));
        qso.setBand_tx(bandToStore(frequencyToBand(qso.tx_frequency())));
        return true;
    }
    if (shown > 0.0 && bandPlanRefuses(shown)) {
        m_services.host->beep();
        debugLog(QStringLiteral("logIt:frequency outside every band:[%1]").arg(text(megahertz)));
        showCriticalAlert(QStringLiteral("Error: Invalid Frequency"),
                          QStringLiteral("%1 MHz is outside every band of the band plan.").arg(text(megahertz).trimmed()));
        return false;
    }
    qso.setRx_frequency(shown);
    qso.setTx_frequency(shown);
    // A contact is never stored with a band that does not hold its
    // frequency: a band field left behind by an earlier frequency gives way
    // to the band plan's. Without a frequency the band field is all there is.
    const QString loggedBand = shown > 0.0 ? frequencyToBand(shown) : text(band);
    qso.setBand_rx(bandToStore(loggedBand));
    qso.setBand_tx(bandToStore(loggedBand));
    return true;
}

void LookupController::fillSharedFields(QSOObject &qso) const
{
    qso.setAzimuth(numberOf(text(Field::bearingDisplayTextField)));
    qso.setLatitude(m_latitudeToLog);
    qso.setLongitude(m_longitudeToLog);
    qso.setEmail(text(Field::emailTextField));
    m_services.qsoDataSource->calculateDistance(qso);
    qso.setPota(text(Field::potaTextField));
    qso.setWwff(text(Field::wwffTextField));
    qso.setQsl_via(text(Field::qslviaTextField));
    const QString url = text(Field::urlTextField);
    if (!url.isEmpty() && !isQrzXmlLookupRequest(url))
        qso.setUrl(url);
}

LookupController::SerialState LookupController::advanceContestSerials()
{
    EntryPanelSettings *settings = m_services.settings;
    SerialState state;
    state.stx = text(Field::contestStxTextField);
    state.stxString = text(Field::contestStxStringTextField);
    if (settings->isOn(Switch::autoIncrementSTXButton)) {
        const qint32 next = integerOf(state.stx) + 1;
        state.stxAfter = settings->isOn(Switch::leadingZerosButton) ? QString::asprintf("%03d", next)
                                                                    : QString::number(next);
        setText(Field::contestStxTextField, state.stxAfter);
        state.advanced = true;
    }
    if (settings->isOn(Switch::autoIncrementSTX_STRINGButton)) {
        state.stxStringAfter = autoIncrementStringField(state.stxString);
        setText(Field::contestStxStringTextField, state.stxStringAfter);
        state.advanced = true;
    }
    return state;
}

// Only what this logIt changed is put back: a field the operator has since
// edited keeps the operator's text.
void LookupController::restoreContestSerials(const SerialState &state)
{
    if (!state.advanced)
        return;
    if (!state.stxAfter.isNull() && text(Field::contestStxTextField) == state.stxAfter)
        setText(Field::contestStxTextField, state.stx);
    if (!state.stxStringAfter.isNull() && text(Field::contestStxStringTextField) == state.stxStringAfter)
        setText(Field::contestStxStringTextField, state.stxString);
}

void LookupController::addRecordOffMainThread(const QSORecord &qso, const SerialState &serials)
{
    QSODataSource *store = m_services.qsoDataSource;
    m_logQueue->async([store, qso, serials, alive = std::weak_ptr<int>(m_alive), self = this] {
        const bool written = store->addRecord(qso, true);
        DispatchQueue::main()->async([alive, self, written, qso, serials] {
            if (!alive.expired())
                self->finishLogIt(written, qso, serials);
        });
    });
}

void LookupController::finishLogIt(bool written, const QSORecord &qso, const SerialState &serials)
{
    if (!written) {
        restoreContestSerials(serials);
        debugLog(QStringLiteral("logIt:Error: Could not write to Log"));
        showCriticalAlert(QStringLiteral("Error: Could not write to Log"), QStringLiteral("Check Log File Permissions."));
        emit logItFinished(false, qso);
        return;
    }
    m_totalLoggedQSOs += 1.0;
    afterLogActions(qso);
    // Announced through the store like every other change of the log (the
    // store hands it to the main queue), so whatever follows the store's
    // changes, the contest helper's snapshot among them, sees the contact.
    if (m_services.qsoDataSource)
        m_services.qsoDataSource->databaseChanged(QStringLiteral("logIt"));
    focusOnCallSign();
    emit logItFinished(true, qso);
}

void LookupController::afterLogActions(const QSORecord &qso)
{
    m_afterLog->afterLogActions(qso);
}
