// The entry panel's watchers of the contact being entered: the duplicate
// light, the time-on warning, the logging rate and the contest counters; and
// the contest list, the contest fields' visibility and small panel furniture.

#include "log/entry/LookupController.h"

#include "core/LenientNumber.h"
#include "log/entry/ContestList.h"
#include "log/entry/DuplicateLight.h"
#include "log/entry/EntryPanelPreferences.h"
#include "log/entry/EntryPanelSettings.h"
#include "log/entry/LookupControllerHost.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

#include <QThread>
#include <QTimeZone>

using Field = EntryField;
using Switch = EntryPanelSettings::Switch;
using Text = EntryPanelSettings::Text;
using ContestShow = EntryPanelSettings::ContestShow;

namespace {

// Used only for the tooltip's wording. checkTimeOn compares against its own 300 * 1000
// milliseconds, the same five minutes, so the two values have to change together.
constexpr double timeOnWarningMinutes = 5.0;

// Which contest-tab fields each show box hides when it is off.
struct ContestShowFields
{
    ContestShow box;
    std::initializer_list<Field> fields;
};
// contestFieldVisible stops at the first row that holds a field, so a field belongs in one row
// only. A field listed in no row, such as the contest call sign, stays visible whatever the boxes
// say.
const ContestShowFields contestShowFields[] = {
    {ContestShow::grid, {Field::contestGridTextField, Field::contestPowTextField}},
    {ContestShow::firstName, {Field::contestFirstNameTextField}},
    {ContestShow::lastName, {Field::contestLastNameTextField}},
    {ContestShow::address,
     {Field::contestStreetTextField, Field::contestCityTextField, Field::contestZipTextField,
      Field::contestStateTextField, Field::contestCountyTextField, Field::contestCountryTextField}},
    {ContestShow::id,
     {Field::contestDXCCNameTextField, Field::contestDXCCNumericTextField, Field::contestCqTextField,
      Field::contestItuTextField, Field::contestTenTenTextField, Field::contestIotaTextField,
      Field::contestSotaTextField, Field::contestSkccTextField}},
    {ContestShow::numericExchange, {Field::contestSrxTextField, Field::contestStxTextField}},
    {ContestShow::stringExchange, {Field::contestSrxStringTextField, Field::contestStxStringTextField}},
    {ContestShow::rst, {Field::contestRstsTextField, Field::contestRstrTextField}},
    {ContestShow::notes, {Field::contestNotesTextField}},
};

} // namespace

// ---- Duplicate light ----

void LookupController::setDuplicateLight(bool on)
{
    if (!m_duplicateLight)
        return;
    // The sound is played on every call with on set, not just when the light goes from off to on.
    // An alarm title that the delegate's list lacks gives index -1, which the host answers with a
    // beep.
    if (on && m_services.settings->isOn(Switch::beepOnDup)) {
        LookupControllerHost *host = m_services.host;
        host->playSystemSound(host->systemSoundIndex(m_services.settings->alarmSoundTitle()));
    }
    m_duplicateLight->setDuplicateLight(on);
}

void LookupController::oneSecondTimer()
{
    if (m_duplicateLight)
        m_duplicateLight->oneSecondTimer();
}

bool LookupController::duplicateLightOn() const
{
    return m_duplicateLight && m_duplicateLight->enabled();
}

int LookupController::duplicateBulb() const
{
    // Without a light object the bulb reads as gray, so callers need no check of their own.
    return m_duplicateLight ? int(m_duplicateLight->bulb()) : int(DuplicateLight::Bulb::gray);
}

void LookupController::setDupConfirmed(bool confirmed)
{
    if (m_duplicateLight)
        m_duplicateLight->setDupConfirmed(confirmed);
}

QColor LookupController::contestCallColor() const
{
    // Red needs the light to be enabled as well as the call to be marked, and it then overrides
    // the colour the station display set in m_styles.
    const bool red = m_duplicateLight && m_duplicateLight->enabled() && m_duplicateLight->contestCallRed();
    if (red)
        return m_services.host->tableRed();
    // Otherwise the colour the station display gave the call, if any.
    const QColor shown = m_styles[size_t(EntryField::contestCallSignTextField)].colour;
    // A default QColor is invalid, which here means that no colour was given.
    return shown.isValid() ? shown : m_services.host->tableBlack();
}

void LookupController::dupButtonPressed()
{
    m_services.host->showPreviousContacts(activeCallSign());
}

void LookupController::showPreviousButtonPressed()
{
    m_services.host->lookUpPrevious();
}

void LookupController::dxdeButtonPressed()
{
    m_services.host->lookupDXde();
}

void LookupController::lookupButtonPressed()
{
    const QString call = activeCallSign();
    if (!call.isEmpty())
        m_services.host->lookUpPanelCall(call);
}

void LookupController::beamButtonPressed()
{
    m_services.host->goToBeam();
}

void LookupController::reverseBeamButtonPressed()
{
    m_services.host->goToReverse();
}

void LookupController::beepOnDupButtonChanged(bool on)
{
    m_services.settings->setOn(Switch::beepOnDup, on);
}

bool LookupController::bandDupes() const
{
    return m_services.settings->isOn(Switch::bandDupesButton);
}

bool LookupController::modeDupes() const
{
    return m_services.settings->isOn(Switch::modeDupesButton);
}

// ---- Time-on warning ----

void LookupController::checkTimeOn()
{
    const QString timeOn = text(Field::utcTextField);
    if (timeOn.isEmpty())
        return;
    // Read as UTC directly: a local reading first could fall into a
    // daylight-saving gap of the desktop's zone.
    const QString trimmed = timeOn.trimmed();
    // The text is cut by position: in "2024-05-01 12:34:56" the first ten characters are the date
    // and the time starts at position 11.
    const QDate day = QDate::fromString(trimmed.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(trimmed.mid(11), QStringLiteral("HH:mm:ss"));
    // The cuts above never look at position 10, so "2024-05-01T12:34:56" would yield a valid day
    // and time. The length and the blank are therefore checked here as well.
    const bool readable = trimmed.size() == 19 && trimmed.at(10) == QLatin1Char(' ') && day.isValid() && time.isValid();
    QString mark;
    QString tip;
    if (readable) {
        const QDateTime start(day, time, QTimeZone::utc());
        const qint64 elapsedMs = start.msecsTo(Clock::nowUtc());
        // Exactly five minutes gives no mark yet, and a start later than now gives a negative span
        // and no mark either.
        if (elapsedMs > 300 * 1000) {
            mark = QStringLiteral("!");
            tip = QString::asprintf("Time On is older than %0.1f minutes", timeOnWarningMinutes);
        }
    }
    // A time on that does not read as a time has nothing to measure from: no mark.
    if (mark == m_timeOnWarning && tip == m_timeOnWarningToolTip)
        return;
    // Reached only when the mark or the tip differs, so repeated checks of an unchanged warning
    // emit nothing. Both members are set before the signal, so a slot called directly reads the
    // new values.
    m_timeOnWarning = mark;
    m_timeOnWarningToolTip = tip;
    emit timeOnWarningChanged();
}

// ---- Rate and contest counters ----

double LookupController::qsosPerMinute() const
{
    // The span runs from the last resetCounters, not from the first contact logged. Under one
    // minute the plain count is returned, which avoids a division by zero and inflated rates: 12
    // contacts in 30 seconds give 12, not 24, while 12 in 4 minutes give 3.
    const double minutes = double(m_firstQSO.msecsTo(Clock::nowUtc())) / 60000.0;
    if (minutes < 1.0)
        return m_totalLoggedQSOs;
    return m_totalLoggedQSOs / minutes;
}

void LookupController::resetCounters()
{
    m_lastQSO = Clock::nowUtc();
    m_firstQSO = m_lastQSO;
    m_totalLoggedQSOs = 0.0;
}

void LookupController::leadingZerosChanged(bool on)
{
    // advanceContestSerials reads the same switch, so the serials that follow keep the form chosen
    // here.
    m_services.settings->setOn(Switch::leadingZerosButton, on);
    const int serial = LenientNumber::leadingFieldInteger(text(Field::contestStxTextField));
    // Three digits are a minimum width: 7 becomes "007" and goes back to "7", while 1234 stays
    // "1234" either way.
    setText(Field::contestStxTextField, on ? QString::asprintf("%03d", serial) : QString::number(serial));
}

void LookupController::showHideContestFields(int which, bool shown)
{
    // The preferences store the boxes and announce it; the panel follows
    // (setContestFieldsVisibility).
    m_prefs->showHideContestField(which, shown);
}

// ---- Contest list ----

void LookupController::loadContests()
{
    const QStringList folders{m_services.host->logPath(), m_services.host->dataPath(),
                              m_services.host->shippedDataFilesPath()};
    QString used;
    const QStringList names = ContestList::load(folders, &used, [this](const QString &path, const QString &reason) {
        m_services.host->contestListRefused(path, reason);
    });
    debugLog(QStringLiteral("loadContests:%1 contests from [%2]").arg(names.size()).arg(used));
    // "None" takes index 0, so the names read from the list start at 1.
    // contestIDInPrefsComboBoxChanged relies on this order.
    m_contestNames = QStringList{QStringLiteral("None")} + names;
    m_selectedContestIndex = 0;
    if (const auto stored = m_services.settings->storedText(Text::contestIdEnum)) {
        // An empty stored text selects "None". The search starts at 1 so that the placeholder is
        // never matched as a contest name. A stored name the list lacks gives -1, and the field
        // below still shows it.
        const qsizetype found = stored->isEmpty() ? 0 : m_contestNames.indexOf(*stored, 1);
        m_selectedContestIndex = found < 0 ? -1 : int(found);
        setText(Field::contestIDTextField, *stored);
    }
    emit contestListChanged();
}

void LookupController::contestIDInPrefsComboBoxChanged(int index, const QString &typed)
{
    QString contest;
    // A negative index means the operator typed a name that is not in the list. Index 0, like one
    // past the end, leaves the contest empty, so "None" itself is never stored.
    if (index < 0)
        contest = typed;
    else if (index > 0 && index < m_contestNames.size())
        contest = m_contestNames.at(index);
    // A negative index is kept, matching what loadContests sets for a name outside the list; an
    // index past the end falls back to "None".
    m_selectedContestIndex = index < m_contestNames.size() ? index : 0;
    m_services.settings->setText(Text::contestIdEnum, contest);
    setText(Field::contestIDTextField, contest);
    // A new contest starts its serial numbers and exchange afresh, even the same one again.
    setText(Field::contestStxTextField, QStringLiteral("0"));
    setText(Field::contestStxStringTextField, QString());
    emit contestListChanged();
}

// ---- Contest fields and furniture ----

void LookupController::setContestFieldsVisibility()
{
    emit contestFieldsVisibilityChanged();
}

bool LookupController::contestFieldVisible(EntryField field) const
{
    for (const ContestShowFields &row : contestShowFields) {
        for (Field hidden : row.fields) {
            if (hidden == field)
                return m_prefs->contestFieldShown(int(row.box));
        }
    }
    return true;
}

void LookupController::darkWindowsChanged(bool dark)
{
    m_appearanceDark = dark;
    emit linkColorChanged(m_services.host->linksColor());
    // contestCallColor can fall back to the host's tableBlack, which by default depends on dark
    // windows, so the call's colour may change although the light itself did not.
    emit duplicateLightChanged();
}

void LookupController::stopProgressAnimation()
{
    // Off the controller's own thread the signal is queued to the main queue and the caller goes
    // on without waiting.
    if (QThread::currentThread() != thread()) {
        // The queued block holds a bare this, so the weak pointer tells it whether the controller
        // still exists when its turn comes. A strong copy would keep m_alive from expiring.
        std::weak_ptr<int> alive = m_alive;
        DispatchQueue::main()->async([this, alive] {
            if (alive.lock())
                emit progressAnimationStopped();
        });
        return;
    }
    emit progressAnimationStopped();
}

QString LookupController::iotaIdToName(const QString &reference) const
{
    return m_services.host->iotaName(reference);
}
