/*
 * Splits a text broadcast into named fields. The part before the first "[" gives the packet number
 * and machine, the rest is kept in _theMessage, and the word up to its first colon picks the
 * branch of showReport that reads the values. parseForToken searches _theMessage, so the message
 * has to be stored before showReport runs. Values last from one datagram to the next until a
 * branch sets or clears them.
 */
#include "tools/packetwatch/PacketDisplay.h"

#include <QStringList>

void PacketDisplay::clear(std::initializer_list<Field> fields)
{
    for (Field field : fields)
        set(field, QString());
}

void PacketDisplay::messsageReceived(const QString &text)
{
    set(Field::statusField, text);
    const qsizetype bracket = text.indexOf(QLatin1Char('['));
    // Text without a bracket, such as a stray datagram, changes the status line alone; the other
    // fields and _theMessage keep the previous report.
    if (text.isEmpty() || bracket < 0)
        return;
    showHead(text.left(bracket));
    _theMessage = text.mid(bracket);
    const qsizetype colon = _theMessage.indexOf(QLatin1Char(':'));
    // Skips the bracket and stops before the colon: in "[Radio Report:..." the colon is at 13, so
    // 12 characters from position 1 give "Radio Report". "Unknown" matches no branch of
    // showReport, which then leaves the report's fields as they were.
    const QString type = colon < 0 ? QStringLiteral("Unknown") : _theMessage.mid(1, colon - 1);
    set(Field::packet_type, type);
    showReport(type);
}

void PacketDisplay::showHead(const QString &head)
{
    if (head.isEmpty())
        return;
    // "address:port msg:number name ": a computer name with blanks shows
    // its first word.
    const QStringList parts = head.split(QLatin1Char(' '));
    // The blank before "[" makes a part of its own: "host:1 msg:7 shack " splits into four, the
    // last one empty. With two parts or fewer there is no place for a name, and both fields keep
    // their values.
    if (parts.size() <= 2)
        return;
    set(Field::msg_number, QString(parts.at(1)).remove(QStringLiteral("msg:")));
    set(Field::machine, parts.at(2));
}

QString PacketDisplay::parseForToken(const QString &key) const
{
    // An empty key would match at position 0 and return the start of the message.
    if (key.isEmpty())
        return QString();
    // The match is case-sensitive and the first one counts, even inside a longer key: "Mode:" is
    // also found in "Down Mode:".
    const qsizetype at = _theMessage.indexOf(key);
    if (at < 0)
        return QString();
    QString value = _theMessage.mid(at + key.size());
    qsizetype end = value.indexOf(QLatin1Char(','));
    if (end < 0)
        end = value.indexOf(QLatin1Char(']'));
    // In "Band:20m,Mode:CW]" the key "Band:" gives "20m" up to the comma, and "Mode:", with no
    // comma after it, gives "CW".
    return end < 0 ? value : value.left(end);
}

void PacketDisplay::fillFrequencies(const char *rxKey, const char *txKey)
{
    const QString rx = parseForToken(QLatin1String(rxKey));
    const QString tx = parseForToken(QLatin1String(txKey));
    set(Field::rx_frequency, rx);
    set(Field::tx_frequency, tx);
    // Compared as numbers, so "14.0740" equals "14.074". Two missing values both convert to 0 and
    // count as equal.
    m_txFrequencyGrey = tx.toDouble() == rx.toDouble();
}

void PacketDisplay::showReport(const QString &type)
{
    using F = Field;
    if (type == QLatin1String("Radio Report") || type == QLatin1String("SpotTune")
        || type == QLatin1String("Log Report") || type == QLatin1String("Spot Report")) {
        fillFrequencies("RxMHz:", "TxMHz:");
        set(F::band, parseForToken(QStringLiteral("Band:")));
        set(F::mode, parseForToken(QStringLiteral("Mode:")));
        // These flags tell which values the type carries; the others are set to empty, so nothing
        // from an earlier report stays beside the new one.
        const bool radio = type == QLatin1String("Radio Report");
        const bool log = type == QLatin1String("Log Report");
        const bool spot = type == QLatin1String("Spot Report");
        set(F::power, radio || log ? parseForToken(QStringLiteral("Power:")) : QString());
        set(F::call, log || spot ? parseForToken(QStringLiteral("Call:")) : QString());
        set(F::logged, log ? parseForToken(QStringLiteral("logged_time:")) : QString());
        set(F::dxcc, log || spot ? parseForToken(QStringLiteral("dxcc_string:")) : QString());
        set(F::comment, spot ? parseForToken(QStringLiteral("Comment:")) : QString());
    } else if (type == QLatin1String("Rotor Report")) {
        clear({F::rx_frequency, F::tx_frequency, F::band, F::mode, F::power, F::call, F::logged, F::dxcc,
               F::el_degrees});
        set(F::comment, QStringLiteral("Bearing:%1, Long Path:%2, Distance:%3")
                            .arg(parseForToken(QStringLiteral("Bearing:")), parseForToken(QStringLiteral("LongPath:")),
                                 parseForToken(QStringLiteral("Distance:"))));
        set(F::az_degrees, parseForToken(QStringLiteral("Bearing:")));
    } else if (type == QLatin1String("AzEl Rotor Report")) {
        // The frequencies and mode stay on show here, unlike in the Rotor Report branch.
        clear({F::band, F::power, F::call, F::logged, F::dxcc});
        set(F::comment, QStringLiteral("Satellite:%1, Azimuth:%2, Elevation:%3")
                            .arg(parseForToken(QStringLiteral("SatName:")), parseForToken(QStringLiteral("Azimuth:")),
                                 parseForToken(QStringLiteral("Elevation:"))));
        set(F::az_degrees, parseForToken(QStringLiteral("Azimuth:")));
        set(F::el_degrees, parseForToken(QStringLiteral("Elevation:")));
    } else if (type == QLatin1String("Sat Radio Report")) {
        set(F::rx_frequency, parseForToken(QStringLiteral("Down Mhz:")));
        set(F::tx_frequency, parseForToken(QStringLiteral("Up MHz:")));
        set(F::mode, parseForToken(QStringLiteral("Down Mode:")));
        set(F::upmode, parseForToken(QStringLiteral("Up Mode:")));
        clear({F::band, F::power, F::call, F::logged, F::dxcc});
        set(F::comment, QStringLiteral("Satellite:%1").arg(parseForToken(QStringLiteral("SatName:"))));
    } else if (type == QLatin1String("Lookup Report")) {
        set(F::comment, QStringLiteral("Bearing: %1 degrees").arg(parseForToken(QStringLiteral("Bearing:"))));
    }
}
