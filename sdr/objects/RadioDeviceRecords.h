#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// The radio's small records that its status lines report and its commands
// read. Each status that fills one starts with the word naming the record (a
// handle or number), then key=value pairs separated by blanks; keys a record
// does not know are passed over. Text fields are absent until their key
// arrives.

// A GUI client program connected to the radio.
struct Client
{
    QString clientHandle;
    // "connected" or "disconnected".
    QString clientStatus;
    std::optional<QString> clientId;
    std::optional<QString> program;
    std::optional<QString> station;
    bool forced = false;
    bool wanValidationFailed = false;
    bool duplicateClientId = false;
    bool localPtt = false;

    // "<handle> connected|disconnected key=value …".
    static Client fromStatus(QStringView status);
};

// One USB cable configuration of the radio; every field as the radio sent it.
struct USBCable
{
    QString handle;
    std::optional<QString> type, enable, plugged_in, name, source, source_tx_ant, source_rx_ant, source_slice,
        auto_report, preamp, polarity, band, log, speed, data_bits, stop_bits, parity, flow_control;

    // Overwrites the handle and the fields the status carries; the others stay.
    void applyStatus(QStringView status);
};

// The radio's amplifier, one record for the whole radio.
struct Amplifier
{
    QString handle;
    QString model;
    QString serial_number;
    QString antenna;
    QString state;

    // Overwrites the handle and the fields the status carries ("model",
    // "serial_num", "ant", "state"); the others stay.
    void applyStatus(QStringView status);
};

// A tracking notch filter; frequency and width in MHz. Fields without their
// key in the status are 0.
struct TNF
{
    int tnf_id = 0;
    double frequency = 0.0;
    int depth = 0;
    double width = 0.0;
    int permanent = 0;

    static TNF fromStatus(QStringView status);
};

// One filter preset of a mode: transmit and receive edges in Hz, relative to the carrier.
struct FilterSpec
{
    QString label;
    QString mode;
    qint64 txLo = 0;
    qint64 txHi = 0;
    qint64 lo = 0;
    qint64 hi = 0;
};
