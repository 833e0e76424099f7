#pragma once

#include <QString>

// The radio's small records that its commands read; status parsing fills them.

// A GUI client connected to the radio.
struct Client
{
    QString clientHandle;
    QString clientStatus;
    QString clientId;
    QString program;
    QString station;
    bool forced = false;
    bool wanValidationFailed = false;
    bool duplicateClientId = false;
    bool localPtt = false;
};

// A transverter: its key is the radio's transverter number; frequencies in MHz.
struct Xvtr
{
    QString key;
    QString name;
    double rf_freq = 0.0;
    double if_freq = 0.0;
    double lo_error = 0.0;
    double max_power = 0.0;
    double rx_gain = 0.0;
    double order = 0.0;
    double rx_only = 0.0;
    double is_valid = 0.0;
    double preferred = 0.0;
    double two_meter_int = 0.0;
    double in_use = 1.0;
};

// A tracking notch filter; frequency and width in MHz.
struct TNF
{
    int tnf_id = 0;
    double frequency = 0.0;
    int depth = 0;
    double width = 0.0;
    int permanent = 0;
};

// The radio's amplifier, one record for the whole radio.
struct Amplifier
{
    QString handle;
    QString model;
    QString serial_number;
    QString antenna;
    QString state;
};
