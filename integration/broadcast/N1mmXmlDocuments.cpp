/*
 * Builds three kinds of XML document for contest loggers, each in a fresh byte array that is
 * returned whole. A document method opens the root with begin(), adds its children in a fixed
 * order through addXmlElement, and closes with end(). Since addXmlElement drops empty texts,
 * missing strings and invalid times need no check of their own, while numbers are tested for being
 * above 0 before they are formatted. Frequencies come in as MHz and leave in the unit of the
 * element concerned, so the factors differ between the documents.
 */
#include "integration/broadcast/N1mmXmlDocuments.h"

#include "core/StringToolkit.h"
#include "integration/broadcast/CLocaleNumbers.h"
#include "records/QSOObject.h"

#include <QXmlStreamWriter>

#include <algorithm>
#include <limits>

namespace {

// A frequency in 10 Hz units, cut toward zero to a 32-bit number (a value
// beyond its range stops at the limit rather than wrapping).
QString tensOfHertzTruncated(double megahertz)
{
    // Clamped while still a double, because converting an out-of-range double to an integer is
    // undefined. 14.25 MHz gives 1425000, and the upper limit is reached just above 21474.83 MHz.
    const double tens = std::clamp(megahertz * 100000.0, double(std::numeric_limits<qint32>::min()),
                                   double(std::numeric_limits<qint32>::max()));
    return QString::number(qint32(tens));
}

// Starts a document with its root element; standalone documents declare it.
void begin(QXmlStreamWriter &writer, const QString &root, bool standalone)
{
    writer.setAutoFormatting(true);
    if (standalone)
        writer.writeStartDocument(QStringLiteral("1.0"), true);
    else
        writer.writeStartDocument(QStringLiteral("1.0"));
    writer.writeStartElement(root);
}

// Must come after the last child: it closes the root element that begin() left open, and then the
// document.
void end(QXmlStreamWriter &writer)
{
    writer.writeEndElement();
    writer.writeEndDocument();
}

} // namespace

void N1mmXmlDocuments::addXmlElement(QXmlStreamWriter &writer, const QString &name, const QString &text)
{
    if (text.isEmpty())
        return;
    // The second check is needed because a text made up only of removed characters becomes empty
    // here. The writer itself escapes "&" and "<", so callers pass plain text.
    const QString cleaned = StringToolkit::removeBadControls(text);
    if (!cleaned.isEmpty())
        writer.writeTextElement(name, cleaned);
}

QString N1mmXmlDocuments::timestamp(const QDateTime &time)
{
    // The empty text makes addXmlElement leave the element out. A valid time is converted first,
    // so 14:30 at two hours ahead of UTC is written as 12:30:00.
    if (!time.isValid())
        return QString();
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QByteArray N1mmXmlDocuments::composeN1mmRadioXml(const QString &mode, const QString &stationName,
                                                 const QString &opCall, double rxMHz, double txMHz)
{
    QByteArray document;
    QXmlStreamWriter writer(&document);
    begin(writer, QStringLiteral("RadioInfo"), false);
    addXmlElement(writer, QStringLiteral("app"), QStringLiteral("Vellumar"));
    // Without this test a frequency of 0 would be written as the text "0", which is not empty and
    // so would not be dropped.
    if (rxMHz > 0)
        addXmlElement(writer, QStringLiteral("Freq"), tensOfHertzTruncated(rxMHz));
    if (txMHz > 0)
        addXmlElement(writer, QStringLiteral("TXFreq"), tensOfHertzTruncated(txMHz));
    addXmlElement(writer, QStringLiteral("Mode"), mode);
    addXmlElement(writer, QStringLiteral("StationName"), stationName);
    addXmlElement(writer, QStringLiteral("OpCall"), opCall);
    addXmlElement(writer, QStringLiteral("RadioNr"), QStringLiteral("1"));
    end(writer);
    return document;
}

QByteArray N1mmXmlDocuments::spotXml(const QString &stationName, const QString &call, double rxMHz,
                                     const QString &spotter, const QString &comment, const QDateTime &time)
{
    QByteArray document;
    QXmlStreamWriter writer(&document);
    begin(writer, QStringLiteral("spot"), true);
    addXmlElement(writer, QStringLiteral("StationName"), stationName);
    addXmlElement(writer, QStringLiteral("dxcall"), call);
    // In kHz with one decimal, unlike the 10 Hz units of the radio document: 14.25 MHz becomes
    // "14250.0".
    if (rxMHz > 0)
        addXmlElement(writer, QStringLiteral("frequency"), CLocaleNumbers::fixed(rxMHz * 1000.0, 1));
    addXmlElement(writer, QStringLiteral("spottercall"), spotter);
    addXmlElement(writer, QStringLiteral("comment"), comment);
    addXmlElement(writer, QStringLiteral("action"), QStringLiteral("add"));
    addXmlElement(writer, QStringLiteral("status"), QStringLiteral("busy"));
    addXmlElement(writer, QStringLiteral("timestamp"), timestamp(time));
    end(writer);
    return document;
}

QByteArray N1mmXmlDocuments::contactInfoXml(const QSOObject &qso)
{
    QByteArray document;
    QXmlStreamWriter writer(&document);
    begin(writer, QStringLiteral("contactinfo"), true);
    addXmlElement(writer, QStringLiteral("contestname"), qso.contest_id());
    addXmlElement(writer, QStringLiteral("timestamp"), timestamp(qso.qso_done()));
    addXmlElement(writer, QStringLiteral("mycall"), qso.my_call());
    addXmlElement(writer, QStringLiteral("Mode"), qso.mode());
    if (qso.tx_frequency() > 0) {
        addXmlElement(writer, QStringLiteral("band"), CLocaleNumbers::fixed(qso.rx_frequency(), 1));
        // In 10 Hz units like the radio document, but rounded instead of cut: 7.1234567 MHz gives
        // 712346 here and 712345 there.
        addXmlElement(writer, QStringLiteral("txfreq"), CLocaleNumbers::fixed(qso.tx_frequency() * 100000.0, 0));
    }
    if (qso.rx_frequency() > 0)
        addXmlElement(writer, QStringLiteral("rxfreq"), CLocaleNumbers::fixed(qso.rx_frequency() * 100000.0, 0));
    if (qso.power() > 0)
        addXmlElement(writer, QStringLiteral("power"), CLocaleNumbers::fixed(qso.power(), 1));
    addXmlElement(writer, QStringLiteral("snt"), qso.rst_sent());
    addXmlElement(writer, QStringLiteral("rcv"), qso.rst_received());
    addXmlElement(writer, QStringLiteral("exchange1"), qso.srx());
    addXmlElement(writer, QStringLiteral("SentExchange"), qso.stx());
    addXmlElement(writer, QStringLiteral("call"), qso.call());
    // The joined text holds at least the blank, so addXmlElement would not see it as empty; this
    // test keeps a contact without names from getting a blank name element. With only one name the
    // blank stays at its edge.
    if (!qso.first_name().isEmpty() || !qso.last_name().isEmpty())
        addXmlElement(writer, QStringLiteral("name"), qso.first_name() + QLatin1Char(' ') + qso.last_name());
    addXmlElement(writer, QStringLiteral("comment"), qso.comments());
    // The low 32 bits of the key in hexadecimal, padded with zeros to 32 digits: key 255 becomes
    // thirty zeros followed by "ff".
    addXmlElement(writer, QStringLiteral("ID"),
                  QString::asprintf("%032x", static_cast<unsigned int>(quint32(qso.primaryKey()))));
    end(writer);
    return document;
}
