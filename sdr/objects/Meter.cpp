/*
 * Parses a meter's "#"-separated status text into a definition and scales raw readings by it.
 * setupMeter changes a copy of the definition pair by pair and puts it back in one step, so
 * readers see the old or the new one and no mixture. updateMeter takes its unit code from the
 * stored definition, so a reading that comes before any unit is defined is kept unscaled.
 */
#include "sdr/objects/Meter.h"

#include "platform/DebugLog.h"
#include "sdr/link/SdrRadioLink.h"
#include "sdr/objects/BoxedValue.h"

#include <algorithm>
#include <climits>

namespace {

// Starts at 1 because looking up an unknown key gives 0, which must match no token and reach the
// default case in applyPair.
enum Token { SourceToken = 1, NumToken, NameToken, LowToken, HighToken, DescriptionToken, UnitToken, FpsToken };

struct SourceName
{
    const char16_t *value;
    int code;
    const char16_t *name;
};
// Values are compared whole and with case, so "TX-" matches but "TX" does not.
constexpr SourceName sourceNames[] = {
    {u"COD-", Meter::CodecSource, u"Codec"}, {u"TX-", Meter::TransmitSource, u"Transmit"},
    {u"SLC", Meter::SliceSource, u"Slice"},  {u"RAD", Meter::RadioSource, u"Radio"},
    {u"AMP", Meter::AmpSource, u"Amp"},
};

// The label must match exactly, case included: "dBm" gives DBm, while "dbm" or an empty label
// gives NoUnits, whose factor is 1.
int unitsCode(QStringView label)
{
    static const QHash<QString, int> codes{
        {QStringLiteral("Volts"), Meter::Volts}, {QStringLiteral("Amps"), Meter::Amps},
        {QStringLiteral("dB"), Meter::DB},       {QStringLiteral("dBFS"), Meter::DBFS},
        {QStringLiteral("dBm"), Meter::DBm},     {QStringLiteral("degF"), Meter::DegF},
        {QStringLiteral("degC"), Meter::DegC},   {QStringLiteral("SWR"), Meter::SWR},
        {QStringLiteral("Watts"), Meter::Watts}, {QStringLiteral("Percent"), Meter::Percent},
    };
    return codes.value(label.toString(), Meter::NoUnits);
}

// Clamps before narrowing, since a bare cast could turn a huge number into a plausible small one:
// 4294967297 becomes 2147483647 here, not 1.
int boundedInt(qint64 value)
{
    return int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

} // namespace

std::shared_ptr<Meter> Meter::create()
{
    // The constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<Meter>(new Meter());
}

const QHash<QString, int> &Meter::meterTokens()
{
    static const QHash<QString, int> tokens{
        {QStringLiteral("src"), SourceToken}, {QStringLiteral("num"), NumToken},
        {QStringLiteral("nam"), NameToken},   {QStringLiteral("low"), LowToken},
        {QStringLiteral("hi"), HighToken},    {QStringLiteral("desc"), DescriptionToken},
        {QStringLiteral("unit"), UnitToken},  {QStringLiteral("fps"), FpsToken},
    };
    return tokens;
}

// The factors are negative powers of two, which makes a raw reading a fixed-point number. A raw
// -12800 in dBm times 1/128 is -100. A raw 3328 in volts is 13 from version 2.0 on (1/256) but
// 3.25 below it (1/1024).
float Meter::scaleFactor(int units, double pversion)
{
    switch (units) {
    case Volts:
    case Amps:
        return pversion >= 2.0 ? 0.00390625f : 0.0009765625f;
    case DB:
    case DBFS:
    case DBm:
    case SWR:
        return 0.0078125f;
    case DegF:
    case DegC:
        return 0.015625f;
    default:
        // Percent, Watts (the rig controller converts forward power itself)
        // and unknown units keep the raw number.
        return 1.0f;
    }
}

void Meter::setupMeter(const std::shared_ptr<SdrRadioLink> &radio, QStringView statusText)
{
    // The mutex does not cover this pointer, so setup has to finish before other threads can reach
    // the meter.
    m_radio = radio;
    if (radio)
        m_debugLogLevel.store(radio->debugLogLevel());

    const qsizetype lineEnd = statusText.indexOf(u'\n');
    const QStringView text = lineEnd < 0 ? statusText : statusText.first(lineEnd);
    // "7.src=SLC#7.num=3#" splits into two pairs and an empty last piece. Text without any "#"
    // gives a single piece, and the definition stays untouched.
    const QList<QStringView> pieces = text.split(u'#');
    if (text.isEmpty() || pieces.size() < 2)
        return;

    // Starts from the present definition, so keys this text leaves out keep their values when a
    // meter is set up again.
    Definition definition = this->definition();
    // The last piece is what follows the final "#": an unfinished pair or nothing.
    for (qsizetype index = 0; index + 1 < pieces.size(); ++index)
        applyPair(definition, pieces[index]);
    setDefinition(definition);
}

// Takes one pair apart: "7.nam=LEVEL" gives number 7, key "nam" and value "LEVEL". Without "=" the
// value is empty; without "." the key is empty and ends in the default case.
void Meter::applyPair(Definition &definition, QStringView pair)
{
    const QList<QStringView> sides = pair.split(u'=');
    const QStringView name = sides.first();
    const QStringView value = sides.size() > 1 ? sides[1] : QStringView();
    const qsizetype dot = name.indexOf(u'.');
    const QStringView number = dot < 0 ? name : name.first(dot);
    const QStringView key = dot < 0 ? QStringView() : name.mid(dot + 1).split(u'.').first();

    // Set before the key is looked at, so even a pair with an unknown key sets the meter number,
    // and the last pair's number stays.
    definition.meter = boundedInt(BoxedValue::leadingInteger(number));
    switch (meterTokens().value(key.toString(), 0)) {
    case SourceToken: {
        // Reset first, so an unknown source does not leave an earlier one standing.
        definition.meterSource = UnknownSource;
        definition.meterSourceString = QStringLiteral("null");
        bool known = false;
        for (const SourceName &source : sourceNames) {
            if (value == QStringView(source.value)) {
                definition.meterSource = source.code;
                definition.meterSourceString = QString::fromUtf16(source.name);
                known = true;
            }
        }
        if (!known)
            debugLog(QStringLiteral("Unknown meter source in setupMeter (src=%1)").arg(value));
        break;
    }
    case NumToken:
        // Only a slice meter has a slice number, so "num" counts once "src" said so.
        if (definition.meterSource == SliceSource)
            definition.sliceNum = boundedInt(BoxedValue::leadingInteger(value));
        break;
    case NameToken:
        definition.shortName = value.toString();
        break;
    case LowToken:
        definition.low = BoxedValue::leadingReal(value);
        break;
    case HighToken:
        definition.high = BoxedValue::leadingReal(value);
        break;
    case DescriptionToken:
        definition.meterDescription = value.toString();
        break;
    case UnitToken:
        definition.unitsLabel = value.toString();
        // The label is kept as sent even when it has no code of its own.
        definition.units = unitsCode(value);
        break;
    case FpsToken:
        definition.fps = boundedInt(BoxedValue::leadingInteger(value));
        break;
    default:
        debugLog(QStringLiteral("Unrecognized KV pair in meter - %1").arg(pair));
        break;
    }
}

void Meter::updateMeter(qint64 rawValue)
{
    const int unitCode = units();
    double pversion = 0.0;
    // Only volts and amps depend on the radio's version. If the radio is gone, the version stays
    // 0.0 and the factor is 1/1024.
    if (unitCode == Volts || unitCode == Amps) {
        if (const std::shared_ptr<SdrRadioLink> radio = m_radio.lock())
            pversion = radio->radioLinkCapabilities().pversion;
    }
    // The unit is tested first, so other units leave the flag alone; exchange returns the old
    // flag, so only one caller logs even when several arrive together.
    if (unitCode == Watts && !m_loggedUnscaledUnits.exchange(true))
        debugLog(QStringLiteral("updateMeter:Unrecognized units:%1 value:%2 (readings of meter %3 are kept as sent)")
                     .arg(unitCode)
                     .arg(rawValue)
                     .arg(meter()));
    m_value.store(float(rawValue) * scaleFactor(unitCode, pversion));
}

Meter::Definition Meter::definition() const
{
    // The copy is made under the lock, so the caller's strings do not change when the definition
    // is replaced.
    std::lock_guard lock(m_definitionMutex);
    return m_definition;
}

void Meter::setDefinition(const Definition &definition)
{
    std::lock_guard lock(m_definitionMutex);
    m_definition = definition;
}

// Each getter locks for itself, so two calls in a row may read different definitions; take fields
// that belong together from one definition() call. The mutex is not recursive, so these must not
// be called while holding it.
#define METER_FIELD_GETTER(type, field) \
    type Meter::field() const \
    { \
        std::lock_guard lock(m_definitionMutex); \
        return m_definition.field; \
    }
METER_FIELD_GETTER(int, sliceNum)
METER_FIELD_GETTER(int, meterSource)
METER_FIELD_GETTER(QString, meterSourceString)
METER_FIELD_GETTER(int, meter)
METER_FIELD_GETTER(QString, shortName)
METER_FIELD_GETTER(QString, meterDescription)
METER_FIELD_GETTER(float, low)
METER_FIELD_GETTER(float, high)
METER_FIELD_GETTER(int, units)
METER_FIELD_GETTER(QString, unitsLabel)
METER_FIELD_GETTER(int, fps)
#undef METER_FIELD_GETTER
