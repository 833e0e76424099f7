/*
 * Fills the radio's small records from status lines: each line is split into leading words, which
 * name the record, and pairs, whose known keys set its fields. Client and TNF start from a new
 * record, so a missing key leaves the default. USBCable and Amplifier write into an existing
 * record, which builds up over several lines.
 */
#include "sdr/objects/RadioDeviceRecords.h"

#include "sdr/objects/RecordStatusWords.h"

#include <QHash>

namespace {

// Text fields filled by the key of the same name (or the one given).
template <typename Record>
using TextField = std::optional<QString> Record::*;

} // namespace

Client Client::fromStatus(QStringView status)
{
    // The handle and the connection word both stand before the pairs, hence the 2.
    const RecordStatusWords words = RecordStatusWords::read(status, 2);
    Client client;
    client.clientHandle = words.leading(0);
    client.clientStatus = words.leading(1);
    for (const auto &[key, value] : words.pairs) {
        if (key == QLatin1String("client_id"))
            client.clientId = value;
        else if (key == QLatin1String("program"))
            client.program = value;
        else if (key == QLatin1String("station"))
            client.station = value;
        else if (key == QLatin1String("forced"))
            client.forced = RecordStatusWords::flag(value);
        else if (key == QLatin1String("wan_validation_failed"))
            client.wanValidationFailed = RecordStatusWords::flag(value);
        else if (key == QLatin1String("duplicate_client_id"))
            client.duplicateClientId = RecordStatusWords::flag(value);
        else if (key == QLatin1String("local_ptt"))
            client.localPtt = RecordStatusWords::flag(value);
    }
    return client;
}

void USBCable::applyStatus(QStringView status)
{
    // Built on the first call and shared by all cables, which works because it holds pointers to
    // members and not the fields of one cable.
    static const QHash<QString, TextField<USBCable>> fields = {
        {QStringLiteral("type"), &USBCable::type},
        {QStringLiteral("enable"), &USBCable::enable},
        {QStringLiteral("plugged_in"), &USBCable::plugged_in},
        {QStringLiteral("name"), &USBCable::name},
        {QStringLiteral("source"), &USBCable::source},
        {QStringLiteral("source_tx_ant"), &USBCable::source_tx_ant},
        {QStringLiteral("source_rx_ant"), &USBCable::source_rx_ant},
        {QStringLiteral("source_slice"), &USBCable::source_slice},
        {QStringLiteral("auto_report"), &USBCable::auto_report},
        {QStringLiteral("preamp"), &USBCable::preamp},
        {QStringLiteral("polarity"), &USBCable::polarity},
        {QStringLiteral("band"), &USBCable::band},
        {QStringLiteral("log"), &USBCable::log},
        {QStringLiteral("speed"), &USBCable::speed},
        {QStringLiteral("data_bits"), &USBCable::data_bits},
        {QStringLiteral("stop_bits"), &USBCable::stop_bits},
        {QStringLiteral("parity"), &USBCable::parity},
        {QStringLiteral("flow_control"), &USBCable::flow_control},
    };
    const RecordStatusWords words = RecordStatusWords::read(status);
    // Replaced without comparing it to the former handle, so the caller has to pick the record
    // that the line belongs to.
    handle = words.leading(0);
    for (const auto &[key, value] : words.pairs) {
        // The map gives a null member pointer for a key it does not hold, so unknown keys change
        // nothing.
        if (const TextField<USBCable> field = fields.value(key))
            this->*field = value;
    }
}

// Two keys differ from their fields: "serial_num" fills serial_number and "ant" fills antenna. The
// fields are plain strings, so one not yet reported is empty, with no separate absent state.
void Amplifier::applyStatus(QStringView status)
{
    const RecordStatusWords words = RecordStatusWords::read(status);
    handle = words.leading(0);
    for (const auto &[key, value] : words.pairs) {
        if (key == QLatin1String("model"))
            model = value;
        else if (key == QLatin1String("serial_num"))
            serial_number = value;
        else if (key == QLatin1String("ant"))
            antenna = value;
        else if (key == QLatin1String("state"))
            state = value;
    }
}

// "4 freq=14.1 depth=2 width=0.0001 permanent=1" gives tnf_id 4, frequency 14.1, depth 2, width
// 0.0001 and permanent 1. The last is kept as a number, unlike the flags of Client.
TNF TNF::fromStatus(QStringView status)
{
    const RecordStatusWords words = RecordStatusWords::read(status);
    TNF tnf;
    tnf.tnf_id = int(RecordStatusWords::integer(words.leading(0)));
    for (const auto &[key, value] : words.pairs) {
        if (key == QLatin1String("freq"))
            tnf.frequency = RecordStatusWords::real(value);
        else if (key == QLatin1String("depth"))
            tnf.depth = int(RecordStatusWords::integer(value));
        else if (key == QLatin1String("width"))
            tnf.width = RecordStatusWords::real(value);
        else if (key == QLatin1String("permanent"))
            tnf.permanent = int(RecordStatusWords::integer(value));
    }
    return tnf;
}
