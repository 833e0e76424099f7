// The life of panadapters and waterfalls inside the radio: the "display"
// lines that create, feed, join and remove them.
#include "sdr/radio/Radio.h"

#include "platform/DebugLog.h"
#include "sdr/link/RadioStreamTables.h"
#include "sdr/radio/RadioNotifications.h"
#include "sdr/radio/RadioStreamFactories.h"
#include "sdr/radio/StatusScanner.h"
#include "sdr/radio/StreamIdText.h"

// Handles one display line in the order type, stream id, rest. A removal is dealt with first and
// ends there. Otherwise the object is found or made, the rest of the line goes to its
// statusParser, and a waterfall seen for the first time is then paired with the panadapter that
// names it.
void Radio::parseDisplayToken(StatusScanner &scanner, bool)
{
    const QString type = scanner.scanUpTo(QLatin1Char(' '));
    scanner.scanCharacter(QLatin1Char(' '));
    const QString givenId = scanner.scanUpTo(QLatin1Char(' '));
    if (!isStreamIdText(givenId)) {
        debugLog(QStringLiteral("parseDisplayToken:no stream id, line dropped:[%1]").arg(scanner.text()));
        return;
    }
    // The tables are keyed by the canonical form, as the stream endpoint
    // looks packets up and as this client's own create replies store them:
    // a line writing the id in another form still finds its object.
    const QString streamId = reformatStreamId(givenId);
    scanner.scanCharacter(QLatin1Char(' '));
    const QString status = scanner.remaining().toString();
    const bool trace = debugLogLevel() >= traceLogLevel;
    RadioStreamTables &tables = *m_streamTables;

    // The word is looked for in the whole line, and the tables, not the type word, decide what
    // goes: panadapters are searched first, then waterfalls. An id in neither table is ignored,
    // and the return below keeps a removal line from creating an object.
    if (scanner.text().contains(QLatin1String("removed"))) {
        if (const std::shared_ptr<RadioStreamObject> pan = tables.panafalls.find(streamId)) {
            if (trace)
                debugLog(QStringLiteral("parseDisplayToken:removing %1 stream:%2 client:%3")
                             .arg(type, streamId, pan->ownerClientHandle()));
            // The notice is posted and the object told while it is still in the table. The local
            // shared pointer keeps it alive past the take.
            postRadioNotification(RadioNotification::PanafallDeleted, pan);
            pan->willRemoveStreamProcessor();
            tables.panafalls.take(streamId);
        } else if (const std::shared_ptr<RadioStreamObject> waterfall = tables.waterfalls.find(streamId)) {
            if (trace)
                debugLog(QStringLiteral("parseDisplayToken:removing %1 stream:%2 pan:%3")
                             .arg(type, streamId, waterfall->partnerStreamId()));
            waterfall->willRemoveStreamProcessor();
            tables.waterfalls.take(streamId);
        }
        return;
    }

    const bool isPan = type == QLatin1String("pan");
    const bool isWaterfall = type == QLatin1String("waterfall");
    if (!isPan && !isWaterfall)
        return;
    StreamTable<RadioStreamObject> &table = isPan ? tables.panafalls : tables.waterfalls;
    std::shared_ptr<RadioStreamObject> object = table.find(streamId);
    const bool created = !object;
    if (created) {
        const RadioStreamFactories factories = RadioStreamFactories::current();
        object = isPan ? factories.makePanafall() : factories.makeWaterfall();
        // Radio and id are attached before statusParser sees any text. The radio goes in as a weak
        // reference, which does not by itself keep it alive.
        object->attachedRadio(weak_from_this(), streamId);
        table.insert(streamId, object);
    }
    object->statusParser(status, created);
    if (isPan) {
        if (created && trace)
            debugLog(QStringLiteral("parseDisplayToken:new %1 stream:%2 client:%3").arg(type, streamId, object->ownerClientHandle()));
        return;
    }
    // Pairing is done once, on the waterfall's first line; later lines for it end here with only
    // their status parsed.
    if (!created)
        return;
    if (trace)
        debugLog(QStringLiteral("parseDisplayToken:new %1 stream:%2").arg(type, streamId));
    // A panadapter is announced once its waterfall has come: the pair is whole then.
    const auto pans = tables.panafalls.snapshot();
    for (auto entry = pans->cbegin(); entry != pans->cend(); ++entry) {
        const std::shared_ptr<RadioStreamObject> &pan = entry.value();
        const QString waterfallId = pan->partnerStreamId();
        // A panadapter that has not named a waterfall cannot match. It is logged at any log level
        // and passed over.
        if (waterfallId.isEmpty()) {
            debugLog(QStringLiteral("parseDisplayToken: us:[0x%1] streamIdWf:[%2] panId:[%3] pan.waterfallId:[%4] "
                                    "clientHandle:[%5]")
                         .arg(apiHandle().value_or(QString()), streamId, entry.key(), waterfallId, pan->ownerClientHandle()));
            continue;
        }
        // The panadapter's text may be in another form than the table key, so it is made canonical
        // before comparing, and only after it has passed as an id.
        if (!isStreamIdText(waterfallId) || reformatStreamId(waterfallId) != streamId)
            continue;
        // Both directions are linked before the post, so the announced panadapter already has its
        // partner. Other clients' panadapters are linked too; only their notice is withheld.
        pan->linkPartner(object);
        object->linkPartner(pan);
        if (ourPan(*pan))
            postRadioNotification(RadioNotification::PanafallCreated, pan);
        else
            debugLog(QStringLiteral("parseDisplayToken: %1 notification not sent,  %2, not one of ours").arg(type, streamId));
    }
}
