#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// The messages of the WSJT-X UDP protocol that the listener reads, each read
// from its message data (what follows the header). A reader answers nothing
// when a field runs past the data; its *problem then names the field.

struct WsjtHeartbeat
{
    static constexpr qsizetype minimumSize = 7;

    quint32 maximumSchema = 0;
    QString version;
    QString revision;
    bool hasRevision = false;

    // The version's first character as a number (0 when it is none).
    qint64 majorRelease() const;
    // The revision is read for WSJT-X only, and only when the data has it.
    static std::optional<WsjtHeartbeat> read(const QByteArray &data, bool readRevision, QString *problem = nullptr);
};

struct WsjtStatus
{
    // Data of this size or less is refused before any field is read.
    static constexpr qsizetype minimumSize = 71;

    quint64 dialFrequencyHz = 0;
    QString mode;
    QString dxCall;
    QString report;
    QString txMode;
    QString deCall;
    QString deGrid;
    QString dxGrid;

    double dialMegahertz() const { return double(dialFrequencyHz) / 1000000.0; }
    // "<K1ABC>" stands for a hashed call: its brackets go.
    static QString withoutAngleBrackets(const QString &call);
    static std::optional<WsjtStatus> read(const QByteArray &data, QString *problem = nullptr);
};

struct WsjtDecode
{
    static constexpr qsizetype minimumSize = 29;

    bool isNew = false;
    quint32 millisecondsSinceMidnight = 0;
    qint32 snr = 0;
    double deltaTime = 0.0;
    quint32 deltaFrequencyHz = 0;
    QString mode;
    QString message;
    // Older senders end the message before these two.
    bool lowConfidence = false;
    bool offAir = false;

    static std::optional<WsjtDecode> read(const QByteArray &data, QString *problem = nullptr);
};

// A Reply another program sent: the Decode's fields less the new flag, and
// a modifiers byte in place of the off-air flag.
struct WsjtReplyMessage
{
    quint32 millisecondsSinceMidnight = 0;
    qint32 snr = 0;
    double deltaTime = 0.0;
    quint32 deltaFrequencyHz = 0;
    QString mode;
    QString message;

    static std::optional<WsjtReplyMessage> read(const QByteArray &data, QString *problem = nullptr);
};

struct WsjtQsoLogged
{
    static constexpr qsizetype minimumSize = 90;

    QDateTime timeOff;
    QString dxCall;
    QString dxGrid;
    quint64 txFrequencyHz = 0;
    QString mode;
    QString reportSent;
    QString reportReceived;
    QString txPower;
    QString comments;
    QString name;
    QDateTime timeOn;
    QString operatorCall;
    QString myCall;
    QString myGrid;
    QString exchangeSent;
    QString exchangeReceived;
    QString propagationMode;

    static std::optional<WsjtQsoLogged> read(const QByteArray &data, QString *problem = nullptr);
};

struct WsjtLoggedAdif
{
    static constexpr qsizetype minimumSize = 4;

    // The ADIF record as ASCII text.
    QString record;

    static std::optional<WsjtLoggedAdif> read(const QByteArray &data, QString *problem = nullptr);
};

// A JS8Call datagram: one JSON object with a "type" and a "value".
struct Js8CallMessage
{
    static constexpr const char *loggedQsoType = "LOG.QSO";

    QString type;
    QString value;

    bool isLoggedQso() const { return type == QLatin1String(loggedQsoType); }
    // Nothing, with *problem set, when the text is not JSON or not an object.
    static std::optional<Js8CallMessage> read(const QByteArray &datagram, QString *problem = nullptr);
};
