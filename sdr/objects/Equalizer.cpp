/*
 * Keeps one equalizer's band levels and on/off state in step with the radio. The setters store the
 * new value, with a change signal on either side, and then queue the command on the equalizer's
 * own serial queue. In the other direction statusParser reads a status line and queues differing
 * values to the main queue, where the same helpers store them without sending, so a report from
 * the radio does not go back to it as a command.
 */
#include "sdr/objects/Equalizer.h"

#include "platform/DebugLog.h"
#include "sdr/link/SdrRadioLink.h"

#include <QHash>
#include <cmath>
#include <limits>

namespace {

// The status keys and their tokens; the bands follow "mode" in band order.
enum EqToken { NoToken = 0, RxToken = 1, TxToken = 2, ModeToken = 3, FirstBandToken = 4 };

// Built once, on first use. A band's token is 4 plus its number, so "63Hz" is 4 and "8000Hz" is
// 11; statusParser subtracts to get the band back.
const QHash<QString, int> &statusEqTokens()
{
    static const QHash<QString, int> tokens = [] {
        QHash<QString, int> table{{QStringLiteral("rx"), RxToken},
                                  {QStringLiteral("tx"), TxToken},
                                  {QStringLiteral("mode"), ModeToken}};
        for (int band = 0; band < Equalizer::bandCount; ++band)
            table.insert(Equalizer::bandCmdName().at(band), FirstBandToken + band);
        return table;
    }();
    return tokens;
}

// A radio that reports its levels without "sc" reports each 10 higher.
constexpr int legacyLevelOffset = 10;

bool isLineSpace(QChar character)
{
    return character == QLatin1Char(' ') || character == QLatin1Char('\n') || character == QLatin1Char('\r');
}

// The leading integer of a value (optional sign, digits; none gives 0),
// held to 32 bits as the radio's levels are.
int leadingLevel(QStringView value)
{
    qsizetype at = 0;
    bool negative = false;
    if (at < value.size() && (value[at] == QLatin1Char('-') || value[at] == QLatin1Char('+')))
        negative = value[at++] == QLatin1Char('-');
    // Limiting after every digit keeps the product far inside 64 bits however long the text is:
    // "99999999999" gives 2147483647.
    qint64 level = 0;
    for (; at < value.size() && value[at].isDigit(); ++at)
        level = std::min<qint64>(level * 10 + value[at].digitValue(), std::numeric_limits<int>::max());
    return int(negative ? -level : level);
}

} // namespace

// The equalizer must be owned by a shared pointer: send takes a weak reference to it and
// statusParser a shared one, and shared_from_this throws without such an owner.
std::shared_ptr<Equalizer> Equalizer::create(const QString &type, const std::shared_ptr<SdrRadioLink> &radio)
{
    return std::shared_ptr<Equalizer>(new Equalizer(type, radio));
}

Equalizer::Equalizer(const QString &type, const std::shared_ptr<SdrRadioLink> &radio)
    : m_eqType(type),
      m_radio(radio),
      m_eqRunQueue(DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.qbsdr.eqQueue-%1").arg(type)))
{
}

Equalizer::~Equalizer() = default;

// The position is the band number throughout, so the order must match eqBandNames and the length
// bandCount.
const QStringList &Equalizer::bandCmdName()
{
    static const QStringList names{QStringLiteral("63Hz"),   QStringLiteral("125Hz"),  QStringLiteral("250Hz"),
                                   QStringLiteral("500Hz"),  QStringLiteral("1000Hz"), QStringLiteral("2000Hz"),
                                   QStringLiteral("4000Hz"), QStringLiteral("8000Hz")};
    return names;
}

QStringList Equalizer::eqBandNames()
{
    return {QStringLiteral("63 Hz"), QStringLiteral("125 Hz"), QStringLiteral("250 Hz"), QStringLiteral("500 Hz"),
            QStringLiteral("1 KHz"), QStringLiteral("2 KHz"),  QStringLiteral("4 KHz"),  QStringLiteral("8 KHz")};
}

QString Equalizer::bandPropertyName(int band) { return QStringLiteral("eqBand%1Value").arg(band); }

double Equalizer::eqBandValue(int band) const
{
    return band >= 0 && band < bandCount ? m_bands[size_t(band)].load() : 0.0;
}

QList<double> Equalizer::eqBandValues() const
{
    QList<double> values;
    for (int band = 0; band < bandCount; ++band)
        values.append(eqBandValue(band));
    return values;
}

// Does not check the band; callers pass 0 to bandCount - 1. A directly connected listener to
// propertyWillChange can still read the old value.
void Equalizer::storeBand(int band, double value)
{
    const QString name = bandPropertyName(band);
    emit propertyWillChange(name);
    m_bands[size_t(band)].store(value);
    emit propertyDidChange(name);
}

void Equalizer::storeEnabled(bool enabled)
{
    const QString name = QStringLiteral("eqEnabled");
    emit propertyWillChange(name);
    m_eqEnabled.store(enabled);
    emit propertyDidChange(name);
}

// The queued job holds only a weak reference, so a waiting command does not keep the equalizer
// alive; it is dropped when the equalizer or the radio is gone by then.
void Equalizer::send(const QString &command)
{
    const std::weak_ptr<Equalizer> weak = weak_from_this();
    m_eqRunQueue->async([weak, command] {
        const std::shared_ptr<Equalizer> equalizer = weak.lock();
        if (!equalizer)
            return;
        if (const std::shared_ptr<SdrRadioLink> radio = equalizer->m_radio.lock())
            radio->commandToRadio(command);
    });
}

void Equalizer::setEqBandValue(int band, double value)
{
    if (band < 0 || band >= bandCount) {
        debugLog(QStringLiteral("Equalizer:setEqBandValue:no band %1").arg(band));
        return;
    }
    if (value == eqBandValue(band))
        return;
    // The radio takes whole levels: the integer part goes out, the value as given is kept.
    const double whole = std::trunc(value);
    // Clamped as a double first, since casting one outside int's range is undefined; NaN and
    // infinity go out as 0. For type "rx", band 2 at 5.7 sends "eq rxsc 250Hz=5" and stores 5.7.
    const int level = std::isfinite(whole) ? int(std::clamp<double>(whole, std::numeric_limits<int>::min(),
                                                                     std::numeric_limits<int>::max()))
                                           : 0;
    const QString command = QStringLiteral("eq %1sc %2=%3").arg(m_eqType, bandCmdName().at(band)).arg(level);
    storeBand(band, value);
    send(command);
}

// Unlike a band value, the state is signalled and sent even when it is unchanged.
void Equalizer::setEqEnabled(bool enabled)
{
    const QString command = QStringLiteral("eq %1sc mode=%2").arg(m_eqType).arg(enabled ? 1 : 0);
    storeEnabled(enabled);
    send(command);
}

void Equalizer::statusParser(QStringView status, bool)
{
    // The whole line is searched: "rx 63Hz=15" stores 5, and so does "rxsc 63Hz=5".
    const int offset = status.contains(QLatin1String("sc")) ? 0 : legacyLevelOffset;
    // The equalizer's name as the radio gives it, and its blank.
    qsizetype at = status.indexOf(QLatin1Char(' '));
    if (at < 0)
        return;
    ++at;
    // Queued stores hold this pointer, so the equalizer lives until they have run.
    const std::shared_ptr<Equalizer> self = shared_from_this();
    while (at < status.size()) {
        const qsizetype equals = status.indexOf(QLatin1Char('='), at);
        if (equals < 0)
            break;
        // A word without "=" is passed over alone, so the key after it still counts.
        qsizetype wordEnd = at;
        while (wordEnd < equals && !isLineSpace(status[wordEnd]))
            ++wordEnd;
        // In "rx on mode=1" the word "on" ends before the "=" that was found, so reading resumes
        // at "mode".
        if (wordEnd < equals) {
            at = wordEnd;
            while (at < status.size() && isLineSpace(status[at]))
                ++at;
            continue;
        }
        const QStringView key = status.mid(at, equals - at);
        qsizetype valueEnd = equals + 1;
        while (valueEnd < status.size() && !isLineSpace(status[valueEnd]))
            ++valueEnd;
        const QStringView value = status.mid(equals + 1, valueEnd - equals - 1);
        // Unknown keys get NoToken and, like "rx" and "tx", match neither branch below.
        const int token = statusEqTokens().value(key.toString(), NoToken);
        if (token == ModeToken) {
            const int mode = leadingLevel(value);
            if (mode != int(eqEnabled())) {
                const bool enabled = mode != 0;
                DispatchQueue::main()->async([self, enabled] { self->storeEnabled(enabled); });
            }
        } else if (token >= FirstBandToken) {
            const int band = token - FirstBandToken;
            // 64 bits, because a level near the int minimum would overflow when the offset is
            // taken off.
            const qint64 level = qint64(leadingLevel(value)) - offset;
            // Compared by whole number: with 5.7 stored, a report of 5 changes nothing and the
            // fraction survives.
            if (level != qint64(eqBandValue(band))) {
                DispatchQueue::main()->async([self, band, level] { self->storeBand(band, double(level)); });
            }
        }
        at = valueEnd;
        while (at < status.size() && isLineSpace(status[at]))
            ++at;
    }
}
