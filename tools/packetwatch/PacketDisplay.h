#pragma once

#include <QHash>
#include <QString>

// What packetwatch shows of one UDP text broadcast: the whole datagram in
// the status line, and the envelope and the report's values split into
// labelled fields. A field a report type does not name keeps what it
// showed; the table of which type fills or clears which field is in
// messsageReceived.
class PacketDisplay
{
public:
    enum class Field {
        machine,
        packet_type,
        msg_number,
        rx_frequency,
        tx_frequency,
        az_degrees,
        el_degrees,
        band,
        mode,
        upmode,
        power,
        logged,
        dxcc,
        call,
        comment,
        statusField,
    };

    // Shows one datagram as the listener hands it on ("address:port msg:...").
    void messsageReceived(const QString &text);
    // The value of one key of the current report: from after the key to the
    // next "," (else the closing "]", else the end).
    QString parseForToken(const QString &key) const;

    QString text(Field field) const { return m_fields.value(field); }
    // The transmit frequency shows grey while it equals the receive frequency.
    bool txFrequencyGrey() const { return m_txFrequencyGrey; }

private:
    void set(Field field, const QString &value) { m_fields.insert(field, value); }
    void clear(std::initializer_list<Field> fields);
    void fillFrequencies(const char *rxKey, const char *txKey);
    void showHead(const QString &head);
    void showReport(const QString &type);

    QHash<Field, QString> m_fields;
    QString _theMessage;
    bool m_txFrequencyGrey = false;
};
