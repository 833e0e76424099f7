/*
 * Holds a slice's property values and derives the display texts and hertz figures from them.
 * Setters and status parsing both end in storeQuietly, which swaps one atomic cell per property,
 * and value() reads that cell from whichever thread asks. storeAndAnnounce wraps the swap in the
 * two change signals. The title, AGC and formatting methods read the current values on each call
 * and cache nothing.
 */
#include "sdr/objects/Slice.h"

#include "platform/DebugLog.h"
#include "sdr/objects/BoxedValue.h"
#include "sdr/objects/Meter.h"

#include <cstdlib>

namespace {

constexpr qint64 hertzPerMegahertz = 1000000;
constexpr int decimalsOfHertz = 6;

} // namespace

// The slice must be owned by a shared_ptr from the start, because shared_from_this and
// weak_from_this are used for its queued jobs. The constructor is private, so std::make_shared
// could not reach it.
std::shared_ptr<Slice> Slice::create(const std::shared_ptr<SdrRadioLink> &radio, qint64 sliceNumber)
{
    return std::shared_ptr<Slice>(new Slice(radio, sliceNumber));
}

Slice::Slice(const std::shared_ptr<SdrRadioLink> &radio, qint64 sliceNumber)
    : m_radio(radio),
      m_sliceNumber(sliceNumber),
      m_debugLogLevel(radio ? radio->debugLogLevel() : 0),
      m_sliceRunQueue(DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.qbsdr.sliceQueue-%1").arg(int(sliceNumber))))
{
    // The four switches read as off until the radio says otherwise; the radio is not told.
    for (Property property : {Property::sliceApfEnabled, Property::sliceAnfEnabled, Property::sliceNrEnabled,
                              Property::sliceNr2Enabled})
        storeQuietly(property, QVariant(false));
}

Slice::~Slice()
{
    // Jobs already on the queue still run; their commands find no slice and are dropped.
    m_sliceRunQueue.reset();
}

QVariant Slice::value(Property property) const
{
    const std::shared_ptr<const QVariant> held = m_values[std::size_t(property)].load();
    return held ? *held : QVariant();
}

QString Slice::propertyName(Property property)
{
    // Built from the same macro list as the enum, so a property's number is its index here.
    static const QStringList names{
#define SLICE_PROPERTY_NAME(name, Name) QStringLiteral(#name),
        SLICE_PROPERTIES(SLICE_PROPERTY_NAME)
#undef SLICE_PROPERTY_NAME
    };
    return names.value(int(property));
}

void Slice::storeQuietly(Property property, const QVariant &newValue)
{
    // An invalid value is held as a null pointer, which value() turns back into an invalid
    // QVariant: the property reads as absent again.
    m_values[std::size_t(property)].store(newValue.isValid() ? std::make_shared<const QVariant>(newValue) : nullptr);
}

void Slice::storeAndAnnounce(Property property, const QVariant &newValue)
{
    const QString name = propertyName(property);
    // Sent before the store, so a directly connected listener can still read the old value; both
    // signals are emitted on the calling thread.
    emit propertyWillChange(name);
    storeQuietly(property, newValue);
    emit propertyDidChange(name);
}

void Slice::addMeter(const std::shared_ptr<Meter> &meter)
{
    if (meter)
        m_meters.insert(meter->shortName(), meter);
}

void Slice::removeMeter(const std::shared_ptr<Meter> &meter)
{
    if (meter)
        m_meters.take(meter->shortName());
}

QVariant Slice::sliceTitle() const
{
    const std::shared_ptr<SdrRadioLink> link = radio();
    if (link && link->radioLinkCapabilities().supportsV3_API)
        return indexLetter();
    // Slice 0 is "A" and slice 2 is "C".
    return QString(QChar(char16_t(quint8('A' + int(m_sliceNumber)))));
}

bool Slice::sliceAGCOff() const
{
    const QVariant mode = sliceAgcMode();
    // A mode not yet reported counts as not off.
    return mode.isValid() && BoxedValue::text(mode) == QLatin1String("off");
}

qint64 Slice::freqStringToHertz(const QString &megahertz)
{
    const qsizetype dot = megahertz.indexOf(u'.');
    // The power of ten still missing after the point is removed. "14.074" has three decimals, so
    // 14074 is multiplied by 10 three times, giving 14074000; "14" has no point and gets all six
    // steps. "14.0740005" gives -1, so one digit is dropped below.
    const qsizetype scale = dot < 0 ? decimalsOfHertz : decimalsOfHertz - (megahertz.size() - dot - 1);
    QString digits = megahertz;
    digits.remove(u'.');
    qint64 hertz = BoxedValue::leadingInteger(digits);
    // A step that would overflow 64 bits is skipped.
    for (qsizetype step = 0; step < scale; ++step)
        hertz = qAbs(hertz) > std::numeric_limits<qint64>::max() / 10 ? hertz : hertz * 10;
    // Digits past the sixth decimal are below a hertz: drop them rather than
    // read the text ten times too large for each one.
    for (qsizetype step = 0; step < -scale && hertz != 0; ++step)
        hertz /= 10;
    return hertz;
}

QString Slice::formatSliceFrequency() const
{
    const qint64 hertz = formatSliceFrequencyAsNumber();
    // The groups are zero-padded to keep their places: 7000500 becomes "7.000.500".
    return QString::asprintf("%i.%03i.%03i", int(hertz / hertzPerMegahertz), int((hertz / 1000) % 1000),
                             int(hertz % 1000));
}

qint64 Slice::formatSliceFrequencyAsNumber() const
{
    return freqStringToHertz(BoxedValue::text(sliceFrequency()));
}

QString Slice::formatFrequencyNumberAsCommandString(qint64 hertz)
{
    return QString::asprintf("%i.%03i%03i", int(hertz / hertzPerMegahertz), int((hertz / 1000) % 1000),
                             int(hertz % 1000));
}

QString Slice::formatSliceFilterBandwidth() const
{
    const qint64 width = std::llabs(BoxedValue::integer(sliceFilterLo()) - BoxedValue::integer(sliceFilterHi()));
    // Clamped before narrowing, so a huge width cannot wrap to a negative int.
    const int shown = int(qMin<qint64>(width, std::numeric_limits<int>::max()));
    if (shown < 1000)
        return QStringLiteral("%1 Hz").arg(shown);
    // Tenths are cut, not rounded: 2750 shows as "2.7 KHz".
    return QStringLiteral("%1.%2 KHz").arg(shown / 1000).arg((shown / 100) % 10);
}

void Slice::statusParserSelfStatus(QStringView, bool)
{
    debugLog(QStringLiteral("Slice statusParser use updateWithNotifyImmediate"));
}
