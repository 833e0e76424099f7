// The panadapter's display commands: each stores and announces its value on
// the caller's thread and sends one command from the panadapter's own queue.
#include "platform/DebugLog.h"
#include "sdr/display/Panafall.h"
#include "sdr/link/SdrRadioLink.h"

#include <cmath>

namespace {

// The format ignores the locale, so the decimal separator is a point: 14.1 becomes "14.100000".
QString sixPlaces(double value)
{
    return QString::asprintf("%f", value);
}

int asFlag(bool on)
{
    return on ? 1 : 0;
}

} // namespace

// The value is stored and announced before the text is queued, and it stays stored if the text is
// never sent.
void Panafall::command(Property property, const QVariant &newValue, const QString &text)
{
    storeAndAnnounce(property, newValue);
    queueCommand(text);
}

void Panafall::queueCommand(const QString &text)
{
    // The queue exists once attachedRadio has run or setRunQueue has supplied one; until then the
    // text is dropped.
    const DispatchQueuePtr queue = runQueue();
    if (!queue)
        return;
    // The serial queue keeps commands in the order they were queued. The weak pointer means a
    // waiting command does not prolong the panadapter's life. The radio is looked up when the
    // block runs, so a radio replaced meanwhile gets the command, while the stream id in the text
    // is the one from the time of the call.
    queue->async([weak = weak_from_this(), text] {
        const std::shared_ptr<Panafall> panafall = weak.lock();
        if (!panafall)
            return;
        if (const std::shared_ptr<SdrRadioLink> link = panafall->radio())
            link->commandToRadio(text);
    });
}

void Panafall::setPanDimensions(const QSizeF &size)
{
    // Fractions are cut toward zero for the radio: 799.9 by 400.5 goes out as xpixels=799
    // ypixels=400, while the stored size keeps its fractions.
    const QString text = QStringLiteral("display panafall set %1 xpixels=%2 ypixels=%3")
                             .arg(streamId())
                             .arg(int(std::trunc(size.width())))
                             .arg(int(std::trunc(size.height())));
    // This setter only stores and emits nothing, so it runs before command announces
    // PanDimensions; a directly connected listener then finds both sizes up to date.
    setUserSetSize(size);
    command(Property::PanDimensions, QVariant::fromValue(size), text);
}

void Panafall::setCenter(float center)
{
    // The autocenter switch is sent as it stands and, unlike in setBandwidth, is left unchanged.
    command(Property::Center, QVariant::fromValue(center),
            QStringLiteral("display panafall set %1 center=%2 autocenter=%3")
                .arg(streamId(), sixPlaces(center))
                .arg(asFlag(autoCenter())));
}

void Panafall::setBandwidth(float bandwidth)
{
    // The text must be built before the switch is cleared: with autocenter on, this command
    // carries autocenter=1 and the next one 0. Clearing first would make it 0 here too.
    const QString text = QStringLiteral("display panafall set %1 bandwidth=%2 autocenter=%3")
                             .arg(streamId(), sixPlaces(bandwidth))
                             .arg(asFlag(autoCenter()));
    setAutoCenter(false);
    command(Property::Bandwidth, QVariant::fromValue(bandwidth), text);
}

void Panafall::setMinDbm(float dbm)
{
    // The sign and six decimals are sent, so -120 becomes min_dbm=-120.000000.
    command(Property::MinDbm, QVariant::fromValue(dbm),
            QStringLiteral("display panafall set %1 min_dbm=%2").arg(streamId(), sixPlaces(dbm)));
}

void Panafall::setMaxDbm(float dbm)
{
    command(Property::MaxDbm, QVariant::fromValue(dbm),
            QStringLiteral("display panafall set %1 max_dbm=%2").arg(streamId(), sixPlaces(dbm)));
}

void Panafall::setFps(int fps)
{
    // Chained arg calls fill the lowest placeholder left, so the id has to come before the number.
    command(Property::Fps, fps, QStringLiteral("display panafall set %1 fps=%2").arg(streamId()).arg(fps));
}

void Panafall::setAverage(int average)
{
    command(Property::Average, average,
            QStringLiteral("display panafall set %1 average=%2").arg(streamId()).arg(average));
}

void Panafall::setWeightedAverage(bool on)
{
    command(Property::WeightedAverage, on,
            QStringLiteral("display panafall set %1 weighted_average=%2").arg(streamId()).arg(asFlag(on)));
}

void Panafall::setLoopA(bool on)
{
    command(Property::LoopA, on, QStringLiteral("display panafall set %1 loopa=%2").arg(streamId()).arg(asFlag(on)));
}

void Panafall::setLoopB(bool on)
{
    command(Property::LoopB, on, QStringLiteral("display panafall set %1 loopb=%2").arg(streamId()).arg(asFlag(on)));
}

void Panafall::setRfGain(int gain)
{
    // The whole-number gain is sent in decimal form, 20 as rfgain=20.000000, while the property
    // stays an int.
    command(Property::RfGain, gain,
            QStringLiteral("display panafall set %1 rfgain=%2").arg(streamId(), sixPlaces(double(gain))));
}

void Panafall::setBand(const QString &band)
{
    // The check comes before command, so a refused text leaves the stored band as it was and emits
    // no signal.
    if (!DisplayText::fitsInCommand(band)) {
        debugLog(QStringLiteral("Panafall %1: band not set: its text holds a blank, CR, LF or NUL").arg(streamId()));
        return;
    }
    // Passing both texts to one arg call fills them in a single pass, so a percent sign inside
    // either is not taken for a placeholder.
    command(Property::Band, band, QStringLiteral("display pan set %1 band=%2").arg(streamId(), band));
}

void Panafall::setRxAnt(const QString &antenna)
{
    if (!DisplayText::fitsInCommand(antenna)) {
        debugLog(QStringLiteral("Panafall %1: rxAnt not set: its text holds a blank, CR, LF or NUL").arg(streamId()));
        return;
    }
    command(Property::RxAnt, antenna, QStringLiteral("display pan set %1 rxant=%2").arg(streamId(), antenna));
}

void Panafall::setNb(bool on)
{
    // The property holds a bool, but the command carries a digit: on is sent as nb=1, off as nb=0.
    command(Property::Nb, on, QStringLiteral("display panafall set %1 nb=%2").arg(streamId()).arg(asFlag(on)));
}

void Panafall::setNbLevel(int level)
{
    command(Property::NbLevel, level,
            QStringLiteral("display panafall set %1 nb_level=%2").arg(streamId()).arg(level));
}

void Panafall::setWnb(bool on)
{
    command(Property::Wnb, on, QStringLiteral("display panafall set %1 wnb=%2").arg(streamId()).arg(asFlag(on)));
}

void Panafall::setWnbLevel(int level)
{
    command(Property::WnbLevel, level,
            QStringLiteral("display panafall set %1 wnb_level=%2").arg(streamId()).arg(level));
}

void Panafall::setDaxIQ(int channel)
{
    command(Property::DaxIQ, channel, QStringLiteral("display panafall set %1 daxiq=%2").arg(streamId()).arg(channel));
}

void Panafall::setDaxIQRate(qint64 rate)
{
    // The property keeps all 64 bits, while the command carries the low 32 as a signed number:
    // 48000 is sent unchanged, 4294967297 as 1.
    command(Property::DaxIQRate, QVariant::fromValue(rate),
            QStringLiteral("display panafall set %1 daxiqrate=%2").arg(streamId()).arg(qint32(quint32(quint64(rate)))));
}
