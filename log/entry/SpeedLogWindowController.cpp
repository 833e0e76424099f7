/*
 * Holds the state of the quick-entry form and turns it into a logged contact. operatorEdited
 * stores what is typed, and the end of an edit completes related fields by lookups of the call,
 * frequency, summit or park. speedlogItButtonPressed checks the input, builds a record and has it
 * written on the log queue; finishLogging then reports the outcome on the main queue. m_logging
 * spans that time and lets only one contact be under way. The date and the two choices are saved
 * as soon as the operator changes them.
 */
#include "log/entry/SpeedLogWindowController.h"

#include "core/BandPlanLookup.h"
#include "core/Bands.h"
#include "core/CallSign.h"
#include "core/DateTimeHelpers.h"
#include "core/LenientNumber.h"
#include "core/StringToolkit.h"
#include "core/UserAlert.h"
#include "log/entry/LookupController.h"
#include "log/entry/LookupControllerHost.h"
#include "log/entry/SpeedLogSettings.h"
#include "log/exchange/RecordCompletionHost.h"
#include "log/store/QSODataSource.h"
#include "records/QSOObject.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

#include <cmath>
#include <limits>

using SpeedField = SpeedLogField;

namespace {

double speedLogNumber(const QString &text)
{
    return LenientNumber::leadingDouble(text.trimmed().toLatin1());
}

// A number field holds a number when its text starts with one ("100",
// "100W", "14.074"); "abc" does not.
bool speedLogHoldsNumber(const QString &text)
{
    // "100W", ".5" and "-.5" pass, while "W100" and a lone "-" do not. For a one-character text
    // the second character is a null QChar, which is no digit.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    const QChar first = trimmed.front();
    const QChar second = trimmed.size() > 1 ? trimmed.at(1) : QChar();
    return first.isDigit() || ((first == u'.' || first == u'-' || first == u'+') && second.isDigit())
        || ((first == u'-' || first == u'+') && second == u'.' && trimmed.size() > 2 && trimmed.at(2).isDigit());
}

// The band plan answers "???" outside every segment; the log keeps an empty
// text then, as the entry panel does.
QString speedLogPlanAnswer(const QString &answer)
{
    return answer == QLatin1String("???") ? QString(QLatin1String("")) : answer;
}

void showSpeedLogAlert(const QString &message, const QString &informativeText)
{
    UserAlert alert;
    alert.message = message;
    alert.informativeText = informativeText;
    alert.style = UserAlert::Style::Critical;
    alert.origin = QStringLiteral("speedlogItButtonPressed");
    UserAlertPresenter::present(alert);
}

// fieldName picks an entry by the field's number, so the order must match SpeedLogField. The
// window uses these texts as the object names of its line edits.
constexpr const char *speedLogFieldNames[speedLogFieldCount] = {
    "speedCallSign", "speedMHz",       "speedDXCC",     "speedMode",  "speedRSTS",  "speedRSTR",
    "speedQSLSent",  "speedQSLReceived", "speedFirstName", "speedLastName", "speedPower", "speedState",
    "speedSota",     "speedPota",      "speedGrid",     "speedComments",
};

} // namespace

// The panel is kept by reference and must outlive this object. The date starts at the current time
// until loadChoicesForOpening reads the saved one.
SpeedLogWindowController::SpeedLogWindowController(LookupController &panel, QObject *parent)
    : QObject(parent)
    , m_panel(panel)
    , m_settings(std::make_unique<SpeedLogSettings>())
    , m_date(DateTimeHelpers::dateByRoundingSeconds(Clock::nowUtc()))
{
}

// Defined here because deleting m_settings needs the complete SpeedLogSettings type, which this
// file includes.
SpeedLogWindowController::~SpeedLogWindowController() = default;

QString SpeedLogWindowController::fieldName(SpeedLogField field)
{
    return QString::fromLatin1(speedLogFieldNames[int(field)]);
}

void SpeedLogWindowController::awakeFromNib()
{
    // With nothing stored, m_floating keeps its initial value. The upload choice and the date are
    // read later, in loadChoicesForOpening.
    if (m_settings->floating.isStored())
        m_floating = m_settings->floating.value();
    emit choicesChanged();
}

void SpeedLogWindowController::loadChoicesForOpening()
{
    // An empty or unreadable saved date parses as invalid, and the current time takes its place.
    // That time is not saved: only the Now button and a change in the picker store a date.
    QDateTime saved = QDateTime::fromString(m_settings->savedDate.value(), Qt::ISODate);
    if (!saved.isValid())
        saved = Clock::nowUtc();
    m_date = saved.toUTC();
    emit datePickerChanged(m_date);
    m_upload = m_settings->upload.value();
    emit choicesChanged();
}

void SpeedLogWindowController::startUp()
{
    emit focusRequested(SpeedField::speedCallSign);
}

// For texts the controller itself sets: the signal makes the window show them. Typed text goes
// through operatorEdited instead.
void SpeedLogWindowController::setText(SpeedLogField field, const QString &text)
{
    m_texts[size_t(field)] = text;
    emit fieldChanged(field, text);
}

void SpeedLogWindowController::operatorEdited(SpeedLogField field, const QString &text)
{
    // No fieldChanged here: the line edit already shows what was typed.
    m_texts[size_t(field)] = text;
}

void SpeedLogWindowController::setStatus(const QString &text)
{
    m_status = text;
    emit statusChanged(text);
}

void SpeedLogWindowController::controlTextDidEndEditing(SpeedLogField field)
{
    // These four fields have something to look up when their edit ends; the others keep their text
    // as typed.
    switch (field) {
    case SpeedField::speedCallSign:
        speedLogCallChaned();
        break;
    case SpeedField::speedMHz:
        speedLogMHzChaned();
        break;
    case SpeedField::speedSota:
        sotaEdited();
        break;
    case SpeedField::speedPota:
        potaEdited();
        break;
    default:
        break;
    }
}

void SpeedLogWindowController::speedLogCallChaned()
{
    const QString call = text(SpeedField::speedCallSign).toUpper();
    // A single character is too short to look up. The entity is cleared, so none is left over from
    // an earlier call, and the call stays as typed.
    if (call.size() < 2) {
        setText(SpeedField::speedDXCC, QString());
        return;
    }
    const DxccPtr entity = m_panel.host()->adifHost()->getDXCCFromCombinedCall(call);
    // The entity follows the call: an unknown call empties the field. The call itself is put back
    // in upper case, so "n0call" becomes "N0CALL".
    setText(SpeedField::speedDXCC, entity ? entity->dxccEntity : QString());
    setText(SpeedField::speedCallSign, call);
}

void SpeedLogWindowController::speedLogMHzChaned()
{
    const QString typed = text(SpeedField::speedMHz);
    const double megahertz = speedLogNumber(typed);
    QString mode;
    // Only values between 0 and 10000 MHz are looked up. 14.074 goes to the band plan, while
    // 14074, a frequency typed in kHz, does not and leaves the mode empty.
    if (!typed.isEmpty() && megahertz > 0.0 && megahertz < 10000.0) {
        if (const BandPlanLookup *plan = BandPlanLookup::installed())
            mode = speedLogPlanAnswer(plan->frequencyToMode(megahertz));
    }
    // The mode is set in every case, so a new frequency also replaces a mode entered before it.
    setText(SpeedField::speedMode, mode);
}

void SpeedLogWindowController::addToComments(const QString &name)
{
    const QString comments = text(SpeedField::speedComments);
    // Empty comments take the name as it is; the joining helper is used only when there is a text
    // to add it to.
    setText(SpeedField::speedComments, comments.isEmpty()
                                      ? name
                                      : StringToolkit::addWithOptionalCommaIfNotRedundant(comments, name));
}

void SpeedLogWindowController::sotaEdited()
{
    const QString code = text(SpeedField::speedSota).toUpper();
    if (code.isEmpty())
        return;
    const std::optional<ReferencePlace> summit = m_panel.host()->summitPlace(code);
    // An unknown summit, or one without a usable position, changes nothing; even the code keeps
    // the case it was typed in.
    if (!summit || !summit->validGeo)
        return;
    setText(SpeedField::speedGrid, summit->grid);
    addToComments(summit->name);
    setText(SpeedField::speedSota, code);
}

void SpeedLogWindowController::potaEdited()
{
    const QString reference = text(SpeedField::speedPota).toUpper();
    if (reference.isEmpty())
        return;
    const std::optional<ReferencePlace> park = m_panel.host()->parkPlace(reference);
    if (!park || !park->validGeo)
        return;
    // A park without a state leaves the State field as it is. The grid, in contrast, is replaced
    // whatever the park holds.
    if (!park->state.isEmpty())
        setText(SpeedField::speedState, park->state);
    setText(SpeedField::speedGrid, park->grid);
    addToComments(park->name);
    setText(SpeedField::speedPota, reference);
}

// Tells the operator in three ways why nothing was logged: the status text, a beep, and the focus
// on the field to correct. The fields keep their texts.
void SpeedLogWindowController::refuse(const QString &message, SpeedLogField focus)
{
    setStatus(message);
    m_panel.host()->beep();
    emit focusRequested(focus);
}

qint32 SpeedLogWindowController::dxccIdOfName(const QString &name) const
{
    if (name.trimmed().isEmpty())
        return 0;
    const qsizetype number = m_panel.host()->adifHost()->getDXCCByName(name.trimmed());
    // 0 stands for no entity. Numbers that do not fit 32 bits are turned into 0 before the cast,
    // among them the 2^40 that RecordCompletionService gives when there is no DXCC service.
    return number > 0 && number <= std::numeric_limits<qint32>::max() ? qint32(number) : 0;
}

QSORecord SpeedLogWindowController::buildRecord() const
{
    auto qso = std::make_shared<QSOObject>();
    qso->setCall(CallSign::cleanUpCall(text(SpeedField::speedCallSign)));
    // The station details go in before the form's values, so where both set the same field, the
    // form's value stands.
    m_panel.fillInMyStationDetails(qso.get());

    const double megahertz = speedLogNumber(text(SpeedField::speedMHz));
    const QString band = speedLogPlanAnswer(frequencyToBand(megahertz));
    // The form has one frequency, so the receive and transmit sides get the same frequency and
    // band.
    qso->setRx_frequency(megahertz);
    qso->setTx_frequency(megahertz);
    qso->setBand_rx(band);
    qso->setBand_tx(band);
    qso->setMode(text(SpeedField::speedMode));
    qso->setDxcc_country(text(SpeedField::speedDXCC));
    qso->setDxcc_id(dxccIdOfName(text(SpeedField::speedDXCC)));
    // m_date may still carry seconds, from the picker or the current time, so it is rounded here.
    // Start and end are the same moment, as the form has a single time.
    const QDateTime start = DateTimeHelpers::dateByRoundingSeconds(m_date);
    qso->setQso_start(start);
    qso->setQso_done(start);
    qso->setRst_sent(text(SpeedField::speedRSTS));
    qso->setRst_received(text(SpeedField::speedRSTR));
    qso->setQsl_sent(text(SpeedField::speedQSLSent));
    qso->setQsl_received(text(SpeedField::speedQSLReceived));
    qso->setFirst_name(text(SpeedField::speedFirstName));
    qso->setLast_name(text(SpeedField::speedLastName));
    qso->setGrid(text(SpeedField::speedGrid));
    qso->setSota(text(SpeedField::speedSota));
    qso->setPota(text(SpeedField::speedPota));
    qso->setPower(speedLogNumber(text(SpeedField::speedPower)));
    qso->setState(text(SpeedField::speedState));
    qso->setComments(text(SpeedField::speedComments));
    return qso;
}

// The checks run from the cheapest up: a write under way, then call, frequency and power, and only
// then is a record built and validated. Each failure returns before anything is queued, so
// m_logging stays unset.
void SpeedLogWindowController::speedlogItButtonPressed()
{
    if (m_logging) {
        // The contact before this one is still being written.
        m_panel.host()->beep();
        return;
    }
    if (text(SpeedField::speedCallSign).trimmed().isEmpty()) {
        refuse(QStringLiteral("Call sign is required."), SpeedField::speedCallSign);
        return;
    }
    const double megahertz = speedLogNumber(text(SpeedField::speedMHz));
    // Written as a negated comparison so that a NaN is refused as well.
    if (!(megahertz > 0.0)) {
        refuse(QStringLiteral("Frequency is required."), SpeedField::speedMHz);
        return;
    }
    // Letters where the watts go would silently log 0 W: the operator corrects them first.
    if (!text(SpeedField::speedPower).trimmed().isEmpty() && !speedLogHoldsNumber(text(SpeedField::speedPower))) {
        refuse(QStringLiteral("Power must be a number of watts."), SpeedField::speedPower);
        return;
    }

    const QSORecord qso = buildRecord();
    debugLog(QStringLiteral("speedlogItButtonPressed:call:[%1] frequency:[%2] mode:[%3] time:[%4]")
                 .arg(qso->call(), QString::asprintf("%f", qso->rx_frequency()), qso->mode(),
                      qso->qso_start().toString(Qt::ISODate)));
    // The form only checked that the call is not empty; the record itself decides whether it can
    // be logged. Listeners of logFinished hear of this failure too.
    if (!qso->validQSORecord()) {
        showSpeedLogAlert(QStringLiteral("Error: Invalid QSO"), QStringLiteral("Cannot log a QSO with an invalid call sign."));
        emit logFinished(false, qso);
        return;
    }
    // False only when an entity was typed but no number was found for it. An empty entity field
    // gives no cause for a remark.
    const bool knownEntity = text(SpeedField::speedDXCC).trimmed().isEmpty() || qso->dxcc_id() != 0;
    addRecordOffMainThread(qso, knownEntity);
}

void SpeedLogWindowController::addRecordOffMainThread(const QSORecord &qso, bool knownEntity)
{
    QSODataSource *store = m_panel.qsoDataSource();
    // Set before the job is queued, so a second press is refused even if the queue has not begun.
    m_logging = true;
    emit loggingChanged(true);
    // The job touches only the store and the record, not this object. The store must stay alive
    // until the job has run.
    m_panel.logQueue()->async([store, qso, knownEntity, alive = std::weak_ptr<int>(m_alive), self = this] {
        const bool open = store && store->dataBaseOpen();
        const bool written = open && store->addRecord(qso, true);
        // The busy state is asked for only after a failed write, to explain the failure. A missing
        // store gives false for all three values.
        const bool busy = !written && store && store->dataBaseBusy();
        DispatchQueue::main()->async([alive, self, written, qso, knownEntity, open, busy] {
            // m_alive expires with the controller, so an answer that arrives too late is dropped.
            // This holds as long as the controller is destroyed on the main thread, where it
            // cannot vanish between the test and the call.
            if (!alive.expired())
                self->finishLogging(written, qso, knownEntity, open, busy);
        });
    });
}

void SpeedLogWindowController::finishLogging(bool written, const QSORecord &qso, bool knownEntity, bool logOpen,
                                             bool logBusy)
{
    // Cleared first, for success and failure alike; otherwise no further contact could be logged.
    m_logging = false;
    emit loggingChanged(false);
    if (!written) {
        // The fields stay as they are, so the contact can be logged again.
        setStatus(QStringLiteral("Error logging %1.").arg(qso->call()));
        QString reason = QStringLiteral("Check Log File Permissions.");
        // A closed log is named before a busy one, since waiting would not help there.
        if (!logOpen)
            reason = QStringLiteral("No log is open. Open or create a log, then press Log again.");
        else if (logBusy)
            reason = QStringLiteral("The log is busy with another job. Press Log again when it has finished.");
        debugLog(QStringLiteral("speedlogItButtonPressed:Error: Could not write to Log: %1").arg(reason));
        showSpeedLogAlert(QStringLiteral("Error: Could not write to Log"), reason);
        emit logFinished(false, qso);
        return;
    }
    QString status = QStringLiteral("%1 Has been logged.").arg(qso->call());
    if (!knownEntity)
        status += QStringLiteral(" \"%1\" is not in the DXCC list: logged without an entity number.")
                      .arg(qso->dxcc_country());
    setStatus(status);
    // With the upload choice on, the panel's after-log actions take over. Otherwise only the log
    // sound is played, and only if the panel's sounds are on. The fields are not cleared here.
    if (m_upload)
        m_panel.afterLogActions(qso);
    else if (m_panel.soundsButton())
        m_panel.host()->playLogSound();
    emit logFinished(true, qso);
}

void SpeedLogWindowController::speedLogClearButtonPressed()
{
    // Going through setText empties the window's line edits as well. The date, the choices and the
    // status line are kept.
    for (int field = 0; field < speedLogFieldCount; ++field)
        setText(SpeedLogField(field), QString());
}

void SpeedLogWindowController::storeDate(const QDateTime &date)
{
    // Both callers pass a UTC date, so the text ends in "Z" and is read back as UTC in
    // loadChoicesForOpening.
    m_settings->savedDate.set(DateTimeHelpers::dateByRoundingSeconds(date).toString(Qt::ISODate));
}

void SpeedLogWindowController::speedLogNowButtonPressed()
{
    m_date = DateTimeHelpers::dateByRoundingSeconds(Clock::nowUtc());
    emit datePickerChanged(m_date);
    // The window blocks the picker's signal while it takes over the new date, so
    // speedLogDateChaned is not called and the date has to be stored here.
    storeDate(m_date);
}

void SpeedLogWindowController::speedLogDateChaned(const QDateTime &date)
{
    // An invalid date is ignored, and the last valid one stays in use and in the settings.
    if (!date.isValid())
        return;
    // The picker keeps the value as set; the stored date is rounded.
    m_date = date.toUTC();
    storeDate(m_date);
}

void SpeedLogWindowController::speedLogUploadButtonChanged(bool on)
{
    m_upload = on;
    m_settings->upload.set(on);
}

void SpeedLogWindowController::floatingSpeedLogCBChanged(bool on)
{
    m_floating = on;
    m_settings->floating.set(on);
    // The window changes its stay-on-top flag in answer to this signal. The upload choice needs
    // none, as only its box shows it.
    emit choicesChanged();
}
