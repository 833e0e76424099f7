// The life of slices and meters inside the radio: the "slice" lines that
// create, feed and remove slices, the "meter" lines that define and remove
// meters, and which slices and panadapters are this client's own.
#include "sdr/radio/Radio.h"

#include "platform/DebugLog.h"
#include "sdr/link/RadioStreamTables.h"
#include "sdr/radio/RadioNotifications.h"
#include "sdr/objects/Meter.h"
#include "sdr/objects/Slice.h"
#include "sdr/radio/StatusScanner.h"

namespace {

bool isSliceNumber(qint64 number) { return number >= 0 && number < SdrRadioLink::sliceSlotCount; }

} // namespace

QString Radio::statusClientHandle() const
{
    if (!m_radioRunQueue->isCurrent())
        return clientHandle();
    return m_statusApiHandle.isEmpty() ? QString() : QStringLiteral("0x") + m_statusApiHandle;
}

std::shared_ptr<Slice> Radio::sliceObjectAt(int number) const
{
    return std::dynamic_pointer_cast<Slice>(sliceAt(number));
}

bool Radio::ourSlice(const Slice &slice) const
{
    if (!(m_radioInstance && m_radioInstance->supportsMultiFlex) || !isGui().value_or(false))
        return true;
    const QString ours = statusClientHandle();
    if (ours.isEmpty())
        return false;
    const QString theirs = slice.clientHandle().toString();
    if (theirs.isEmpty()) {
        debugLog(QStringLiteral("ourSlice:clientHandle is nil"));
        return false;
    }
    return ours == theirs;
}

bool Radio::ourPan(const RadioStreamObject &pan) const
{
    if (!(m_radioInstance && m_radioInstance->supportsMultiFlex))
        return true;
    const QString ours = statusClientHandle();
    if (ours.isEmpty())
        return false;
    const QString theirs = pan.ownerClientHandle();
    if (theirs.isEmpty()) {
        debugLog(QStringLiteral("ourPan:clientHandle is nil"));
        return false;
    }
    return ours == theirs;
}

void Radio::parseSliceToken(StatusScanner &scanner, bool)
{
    qint64 number = -1;
    if (!scanner.scanInteger(number) || !isSliceNumber(number)) {
        // The radio has eight slices; anything else has no place to go.
        debugLog(QStringLiteral("parseSliceToken:no slice number 0 to 7, line dropped:[%1]").arg(scanner.text()));
        return;
    }
    scanner.scanCharacter(QLatin1Char(' '));
    const QString status = scanner.remaining().toString();
    const bool trace = debugLogLevel() >= traceLogLevel;
    const int place = int(number);

    if (const std::shared_ptr<Slice> slice = sliceObjectAt(place)) {
        if (status.contains(QLatin1String("in_use=0"))) {
            if (trace)
                debugLog(QStringLiteral("parseSliceToken: deleted slice pan:%1, client:%2")
                             .arg(slice->panForSlice().toString(), slice->clientHandle().toString()));
            if (ourSlice(*slice))
                postRadioNotification(RadioNotification::SliceDeleted, slice);
            else
                debugLog(QStringLiteral("parseSliceToken:delete slice - not ours"));
            setSliceAt(place, nullptr);
            return;
        }
        // The slice keeps its own order of lines on its own queue.
        slice->sliceRunQueue()->async([slice, status] { slice->statusParser(status, false); });
        return;
    }
    if (!status.contains(QLatin1String("in_use=1")))
        return;

    const std::shared_ptr<Slice> slice = Slice::create(shared_from_this(), number);
    setSliceAt(place, slice);
    // Its meters may have been defined before it.
    for (const std::shared_ptr<RadioMeter> &entry : *m_streamTables->meters.snapshot()) {
        const auto meter = std::dynamic_pointer_cast<Meter>(entry);
        if (meter && meter->meterSource() == Meter::SliceSource && meter->sliceNum() == place)
            slice->addMeter(meter);
    }
    slice->statusParser(status, true);
    if (trace)
        debugLog(QStringLiteral("parseSliceToken: new slice pan:%1, client:%2")
                     .arg(slice->panForSlice().toString(), slice->clientHandle().toString()));
    if (!ourSlice(*slice)) {
        if (trace)
            debugLog(QStringLiteral("parseSliceToken:new slice - not ours"));
        return;
    }
    // Announced a moment later, once its first values have been announced.
    postRadioNotification(RadioNotification::SliceCreated, slice);
}

void Radio::parseMeterToken(StatusScanner &scanner)
{
    StatusScanner numberScanner(scanner.remaining().toString());
    qint64 number = 0;
    if (!numberScanner.scanInteger(number)) {
        debugLog(QStringLiteral("Radio:parseMeterToken:no meter number, line dropped:[%1]").arg(scanner.text()));
        return;
    }
    const QString key = QString::number(number);
    RadioStreamTables &tables = *m_streamTables;

    if (!scanner.text().contains(QLatin1String("removed"))) {
        if (tables.meters.find(key))
            return; // a meter is defined once
        const std::shared_ptr<Meter> meter = Meter::create();
        meter->setupMeter(shared_from_this(), scanner.remaining());
        if (meter->shortName().isEmpty()) {
            // Words without "=" define nothing; a nameless meter is found by no one.
            debugLog(QStringLiteral("Radio:parseMeterToken:meter %1 has no name, dropped").arg(key));
            return;
        }
        const bool sliceMeter = meter->meterSource() == Meter::SliceSource;
        if (sliceMeter && !isSliceNumber(meter->sliceNum())) {
            debugLog(QStringLiteral("Radio:parseMeterToken:meter %1 names slice %2, which cannot be; dropped")
                         .arg(key)
                         .arg(meter->sliceNum()));
            return;
        }
        tables.meters.insert(key, meter);
        tables.metersByShortName.insert(meter->shortName(), meter);
        if (sliceMeter) {
            if (const std::shared_ptr<Slice> slice = sliceObjectAt(meter->sliceNum()))
                slice->addMeter(meter);
        }
        return;
    }

    // Only slice meters are ever removed, and only while their slice exists.
    const auto meter = std::dynamic_pointer_cast<Meter>(tables.meters.find(key));
    if (!meter || meter->meterSource() != Meter::SliceSource)
        return;
    const std::shared_ptr<Slice> slice = sliceObjectAt(meter->sliceNum());
    if (!slice) {
        debugLog(QStringLiteral("Radio:parseMeterToken:thisSlice:thisMeter.sliceNum:%1 is null").arg(meter->sliceNum()));
        return;
    }
    slice->removeMeter(meter);
    // Every slice has its own "LEVEL": the name may already stand for another slice's meter.
    if (tables.metersByShortName.find(meter->shortName()) == meter)
        tables.metersByShortName.take(meter->shortName());
    tables.meters.take(key);
}
