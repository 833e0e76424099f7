/*
 * Decides whether a contact matches what was typed in the log window. The constructor does the
 * work that is the same for every contact: it folds texts to upper case, reads numbers, resolves
 * each category to a contact field and chooses the band test. matches() then runs the call, band,
 * mode, country and confirmation tests in turn and stops at the first that fails. The text tests
 * for call and band can also be asked on their own, for a search that goes by an index;
 * leftAfterIndex() gives the filter for what remains to be tested.
 */
#include "log/window/LogSearchFilter.h"

#include "core/CallSign.h"
#include "core/LenientNumber.h"
#include "core/ModeAndBandTables.h"

namespace {

using TextField = QSOObject::TextField;

// Whether the field holds the upper-case text, ignoring case. Log fields are
// nearly always ASCII, where folding is one comparison a character; Qt's
// own folding (which goes through the Unicode tables for every character)
// answers the rest. A search walks the whole log with it.
bool containsText(const QString &field, const QString &upperText)
{
    const qsizetype fieldSize = field.size();
    const qsizetype textSize = upperText.size();
    // An empty field matches nothing, and a text longer than the field cannot be inside it.
    if (fieldSize == 0 || textSize > fieldSize)
        return false;
    const char16_t *hay = reinterpret_cast<const char16_t *>(field.constData());
    const char16_t *needle = reinterpret_cast<const char16_t *>(upperText.constData());
    // One character beyond ASCII in the search text sends the whole question to Qt, since the
    // folding below knows only a to z.
    for (qsizetype at = 0; at < textSize; ++at)
        if (needle[at] >= 0x80)
            return field.contains(upperText, Qt::CaseInsensitive);
    // Lower-case letters lie 32 above their capitals, so 'g' (103) becomes 'G' (71). Only the
    // field is folded: a search text not already in upper case would miss its letters.
    const auto folded = [](char16_t c) -> char16_t { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
    // Tries each start in turn: "58T" in "jn58td" fails at starts 0 and 1 and is found at 2.
    for (qsizetype start = 0; start + textSize <= fieldSize; ++start) {
        qsizetype at = 0;
        while (at < textSize) {
            const char16_t c = hay[start + at];
            // Qt answers for the whole field from here on. A match that ends before the first such
            // character has already returned true.
            if (c >= 0x80)
                return field.contains(upperText, Qt::CaseInsensitive);
            if (folded(c) != needle[at])
                break;
            ++at;
        }
        if (at == textSize)
            return true;
    }
    return false;
}

// A search text longer than this is not shown whole in a message.
constexpr qsizetype quotedTextLimit = 40;

QString quoted(const QString &text)
{
    // A text of 45 characters is shown as its first 40 followed by three dots; one of exactly 40
    // is shown whole.
    return text.size() > quotedTextLimit ? QStringLiteral("\"%1...\"").arg(text.left(quotedTextLimit))
                                         : QStringLiteral("\"%1\"").arg(text);
}

} // namespace

LogSearchFilter::LogSearchFilter(const LogSearchCriteria &criteria)
    : m_call(criteria.callText.toUpper())
    , m_callCategory(criteria.callCategory)
    , m_exactCall(criteria.exactCallSearch)
    , m_registeredUsers(criteria.registeredUsers)
    , m_band(criteria.bandText.toUpper())
    , m_mode(criteria.modeText.toUpper())
    , m_fuzzyModes(criteria.fuzzyModes)
    , m_country(criteria.countryText.toUpper())
    , m_countryCategory(criteria.countryCategory)
    , m_confirmation(criteria.confirmationFilter)
    , m_confirmationAll(criteria.confirmationFilter.isEmpty() || criteria.confirmationFilter == QLatin1String("All"))
{
    // No value here means the category is not a "contains" test; callPasses() and countryPasses()
    // then go by the category itself.
    m_callField = containedField(m_callCategory, false);
    m_countryField = containedField(m_countryCategory, true);
    // The text is already in upper case, so "vlmr" typed in small letters counts too.
    m_callIsFellowUsers = m_callCategory == LastName && m_call == QLatin1String("VLMR");
    if (!m_call.isEmpty()) {
        if (m_callCategory == DxccNumber || m_callCategory == NotDxccNumber)
            noteNumber(m_call, QStringLiteral("DXCC#"));
        else if (m_callCategory == RagChew)
            noteNumber(m_call, QStringLiteral("Rag Chew minutes"));
        // The number is read for every category, but only the categories that use it may report a
        // text that is not one.
        m_callNumber = LenientNumber::leadingWholeNumber(m_call);
    }
    if (!m_country.isEmpty()) {
        if (m_countryCategory == DxccNumber || m_countryCategory == NotDxccNumber)
            noteNumber(m_country, QStringLiteral("DXCC#"));
        m_countryNumber = LenientNumber::leadingWholeNumber(m_country);
    }
    // The special words are tested by their beginning, so "SATELLITE" works like "SAT". They must
    // come before the last branch, which would take them for band names.
    if (m_band.startsWith(QLatin1String("SAT")))
        m_bandTest = BandTest::Satellite;
    else if (m_band.startsWith(QLatin1String("!SAT")))
        m_bandTest = BandTest::NotSatellite;
    else if (m_band.startsWith(QLatin1String("EME")))
        m_bandTest = BandTest::Eme;
    else if (m_band.startsWith(QLatin1String("!EME")))
        m_bandTest = BandTest::NotEme;
    else if (!m_band.isEmpty())
        m_bandTest = BandTest::Prefix;
    // Needed only for fuzzy matching, where modePasses() compares types instead of names.
    if (m_fuzzyModes && !m_mode.isEmpty())
        m_modeType = mappedModeType(m_mode);
    if (m_callCategory == DateRange) {
        // Unless both ends are valid the defaults 0 and -1 stay. They count as reversed, so no
        // contact passes.
        if (criteria.rangeStart.isValid() && criteria.rangeFinish.isValid()) {
            m_rangeStart = criteria.rangeStart.toMSecsSinceEpoch();
            m_rangeFinish = criteria.rangeFinish.toMSecsSinceEpoch();
        }
        m_rangeReversed = m_rangeFinish < m_rangeStart;
        // A problem noted earlier, such as a country number that could not be read, keeps its
        // message; m_rangeReversed is set regardless.
        if (m_rangeReversed && m_inputProblem.isEmpty())
            m_inputProblem = QStringLiteral("The date range ends before it starts: no QSO can be in it");
    }
    // The date range category filters even with no text typed, so it has to be ruled out
    // separately.
    m_passesEverything = m_call.isEmpty() && m_band.isEmpty() && m_mode.isEmpty() && m_country.isEmpty()
                         && m_confirmationAll && m_callCategory != DateRange;
}

void LogSearchFilter::noteNumber(const QString &text, const QString &what)
{
    bool found = false;
    LenientNumber::leadingWholeNumber(text, &found);
    // Only the first problem is kept, so the call field's message wins over the country field's.
    if (!found && m_inputProblem.isEmpty())
        m_inputProblem = QStringLiteral("%1 %2 is not a number, 0 is used").arg(what, quoted(text));
}

std::optional<QSOObject::TextField> LogSearchFilter::containedField(int category, bool countryField)
{
    switch (category) {
    case CallSign:
        // Tag 1 is the one category the two fields read differently; the other cases of this
        // switch are the same for both.
        return countryField ? TextField::dxcc_country : TextField::call;
    case FirstName:
        return TextField::first_name;
    case LastName:
        return TextField::last_name;
    case State:
        return TextField::state;
    case CqZone:
        return TextField::cq_zone;
    case Itu:
        return TextField::itu;
    case Iota:
        return TextField::iota;
    case Sota:
        return TextField::sota;
    case Pota:
        return TextField::pota;
    case Wwff:
        return TextField::wwff;
    case GridSquare:
        return TextField::grid;
    case QslSent:
        return TextField::qsl_sent;
    case QslReceived:
        return TextField::qsl_received;
    case QslVia:
        return TextField::qsl_via;
    case Comments:
        return TextField::comments;
    default:
        break;
    }
    // The categories below exist for the country field alone; in the call field they name no
    // field.
    if (!countryField)
        return std::nullopt;
    switch (category) {
    case MyCall:
        return TextField::my_call;
    case MyGrid:
        return TextField::my_grid;
    case MyRig:
        return TextField::my_rig;
    case MySota:
        return TextField::my_sota;
    case MyPota:
        return TextField::my_pota;
    default:
        return std::nullopt;
    }
}

bool LogSearchFilter::matches(const QSOObject &qso) const
{
    return callPasses(qso) && bandPasses(qso) && modePasses(qso) && countryPasses(qso)
           && (m_confirmationAll || confirmationFilterPasses(m_confirmation, qso));
}

bool LogSearchFilter::testsCallTextOnly() const
{
    return m_callCategory == CallSign && !m_call.isEmpty() && !m_callIsFellowUsers;
}

bool LogSearchFilter::callTextPasses(const QString &call) const
{
    // An exact "N0CALL" accepts "n0call" but not "N0CALL/P", which the containing test would let
    // through. callPasses() makes the same decision on a contact, so the two must change together
    // or indexed and plain searches would differ.
    if (m_exactCall)
        return !call.isEmpty() && call.compare(m_call, Qt::CaseInsensitive) == 0;
    return containsText(call, m_call);
}

bool LogSearchFilter::bandTextPasses(const QString &band) const
{
    // The typed text need only begin the band: "2" passes both "2M" and "20M", while "20" passes
    // only the latter. A contact without a band never passes.
    return !band.isEmpty() && band.startsWith(m_band, Qt::CaseInsensitive);
}

LogSearchFilter LogSearchFilter::leftAfterIndex() const
{
    LogSearchFilter rest(*this);
    // An empty call text makes callPasses() accept every contact in the call-sign category. The
    // copy is for matches(): m_passesEverything is not worked out again for it.
    if (testsCallTextOnly())
        rest.m_call.clear();
    if (testsBandText())
        rest.m_bandTest = BandTest::None;
    return rest;
}

bool LogSearchFilter::callPasses(const QSOObject &qso) const
{
    // The date range ignores whatever text the call field holds, so it comes before the test for
    // an empty text.
    if (m_callCategory == DateRange)
        return datePasses(qso);
    if (m_call.isEmpty())
        return true;
    // Must precede the m_callField test, which would accept calls that merely contain the text.
    // Other categories ignore the exact setting.
    if (m_callCategory == CallSign && m_exactCall) {
        const QString &call = qso.textView(QSOObject::TextField::call);
        return !call.isEmpty() && call.compare(m_call, Qt::CaseInsensitive) == 0;
    }
    // Must also precede m_callField, since the last-name category has a field and would look for
    // the letters there. Without a list of users no contact passes.
    if (m_callIsFellowUsers)
        return m_registeredUsers && m_registeredUsers->contains(CallSign::getBaseCall(qso.call()));
    if (m_callField)
        return containsText(qso.textView(*m_callField), m_call);
    switch (m_callCategory) {
    case DxccNumber:
        return qso.dxcc_id() == m_callNumber;
    case NotDxccNumber:
        return qso.dxcc_id() != m_callNumber;
    case RagChew: {
        const QDateTime start = qso.qso_start();
        const QDateTime done = qso.qso_done();
        // Both times are needed, and a length equal to the limit passes: 30 asks for at least 1800
        // seconds. The 64-bit product keeps a huge typed number from overflowing.
        return start.isValid() && done.isValid() && start.secsTo(done) >= qint64(m_callNumber) * 60;
    }
    default:
        return true;
    }
}

bool LogSearchFilter::datePasses(const QSOObject &qso) const
{
    // Milliseconds rather than dates: this runs per contact of a search.
    std::optional<qint64> when = qso.qso_startMSecs();
    // The end time stands in only when there is no start time; a contact with neither is never in
    // the range. Both limits are inclusive.
    if (!when)
        when = qso.qso_doneMSecs();
    return when && *when >= m_rangeStart && *when <= m_rangeFinish;
}

bool LogSearchFilter::bandPasses(const QSOObject &qso) const
{
    switch (m_bandTest) {
    case BandTest::None:
        return true;
    case BandTest::Satellite:
        return qso.satelliteQSO();
    case BandTest::NotSatellite:
        return !qso.satelliteQSO();
    case BandTest::Eme:
        return qso.emeQSO();
    case BandTest::NotEme:
        return !qso.emeQSO();
    case BandTest::Prefix:
        return bandTextPasses(qso.textView(QSOObject::TextField::band_rx));
    }
    return true;
}

bool LogSearchFilter::modePasses(const QSOObject &qso) const
{
    if (m_mode.isEmpty())
        return true;
    const QString &mode = qso.textView(QSOObject::TextField::mode);
    if (!m_fuzzyModes)
        return containsText(mode, m_mode);
    // The type is looked up once for each distinct mode text and kept. This changes the filter
    // inside a const method, so one filter must not run matches() on two threads at once.
    auto known = m_modeTypes.constFind(mode);
    if (known == m_modeTypes.cend())
        known = m_modeTypes.insert(mode, mappedModeType(mode));
    return known.value() == m_modeType;
}

bool LogSearchFilter::countryPasses(const QSOObject &qso) const
{
    if (m_country.isEmpty())
        return true;
    if (m_countryField)
        return containsText(qso.textView(*m_countryField), m_country);
    switch (m_countryCategory) {
    case DxccNumber:
        return qso.dxcc_id() == m_countryNumber;
    case NotDxccNumber:
        return qso.dxcc_id() != m_countryNumber;
    // A category without a test here, such as RagChew, filters nothing.
    default:
        return true;
    }
}

bool LogSearchFilter::confirmationFilterPasses(const QString &title, const QSOObject &qso)
{
    // Only the eQSL stamp of the received text is looked for in any case.
    const auto lacks = [](const QString &field, const char *stamp, Qt::CaseSensitivity sensitivity = Qt::CaseSensitive) {
        // An empty field lacks every stamp, so contacts with no QSL text pass the "No ..." titles
        // that use this.
        return !field.contains(QLatin1String(stamp), sensitivity);
    };
    if (title == QLatin1String("Confirmed"))
        return qso.qslReceivedStatus();
    if (title == QLatin1String("Unconfirmed"))
        return !qso.qslReceivedStatus();
    if (title == QLatin1String("No QSL Sent"))
        return !qso.qslSentStatus();
    if (title == QLatin1String("No eQSL Received"))
        return lacks(qso.textView(QSOObject::TextField::qsl_received), "eQSL", Qt::CaseInsensitive);
    if (title == QLatin1String("No LoTW Received"))
        return lacks(qso.textView(QSOObject::TextField::qsl_received), "LoTW");
    if (title == QLatin1String("No QRZ Received"))
        return lacks(qso.textView(QSOObject::TextField::qsl_received), "QRZ");
    if (title == QLatin1String("No CardC Received"))
        return lacks(qso.textView(QSOObject::TextField::qsl_received), "CardC");
    if (title == QLatin1String("No eQSL Sent"))
        return lacks(qso.textView(QSOObject::TextField::qsl_sent), "eQSL");
    if (title == QLatin1String("No LoTW Sent"))
        return lacks(qso.textView(QSOObject::TextField::qsl_sent), "LoTW");
    if (title == QLatin1String("No QRZ Sent"))
        return lacks(qso.textView(QSOObject::TextField::qsl_sent), "QRZ");
    if (title == QLatin1String("No CardC Sent"))
        return lacks(qso.textView(QSOObject::TextField::qsl_sent), "CardC");
    if (title == QLatin1String("No QSL Mark Sent"))
        return lacks(qso.textView(QSOObject::TextField::qsl_sent), "QSL Panel Mark Sent");
    // A title not listed above, "All" included, lets every contact through. Titles are compared
    // exactly, so rewording one in the pop-up alone would silently switch its filter off.
    return true;
}
