#pragma once

#include <QString>
#include <optional>

class DXLabRadio;

// The DXLab Commander command table: each whole command (the text after
// "<command:") is matched by its beginning, in the table's order; a query
// is answered from the radio's state, a set command is passed to the radio
// and answered with nothing. Frequencies travel in kHz.
class DXLabCommands
{
public:
    explicit DXLabCommands(DXLabRadio &radio);

    // The radio's data-mode names, taken at the start of every read.
    void setMappedDataModes(const QString &usbData, const QString &lsbData);
    void setDebug(bool on) { m_debug = on; }

    // The answer to send back, or nothing.
    std::optional<QString> carryOut(const QString &command);

    // A kHz value as the clients write it: C locale, "," groups thousands,
    // spaces around it allowed; anything else reads as 0.
    static double kilohertz(const QString &text);
    // "ON" for 1, "OFF" for 0, "ERR" otherwise.
    static QString stateText(int state);
    // The value of a tag such as "<xcvrfreq:": the text after the tag's
    // ">" up to the next "<" (to the end when none follows and toEnd is
    // set); nothing when the tag is missing.
    static std::optional<QString> tagValue(const QString &command, const QString &tag, bool toEnd);

private:
    QString queryFrequency(double megahertz, const QString &tag);
    QString taggedAnswer(const QString &tag, const QString &query, const QString &text);
    QString dataModeToRadio(const QString &mode) const;
    QString radioModeToData(const QString &mode) const;
    void setFrequency(const QString &command);
    void setSplitFrequency(const QString &command);
    void setMode(const QString &command);
    void setFrequencyAndMode(const QString &command);

    DXLabRadio &m_radio;
    bool m_debug = false;
    QString m_usbData;
    QString m_lsbData;
};
