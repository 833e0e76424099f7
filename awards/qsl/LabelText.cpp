/*
 * Builds the text of one label from a contact, either as lines for the page or as one delimited
 * export line. Both entry points switch on the format, shorten names through cut and turn absent
 * values into empty strings. The export path ends in joinFields, which quotes or blanks characters
 * to suit the file kind. Each of the three label formats displays as four lines, and
 * LabelsDataSource fits its preview font to a quarter of the label height accordingly.
 */
#include "awards/qsl/LabelText.h"

#include "core/ComposedCharacters.h"
#include "core/DateTimeHelpers.h"

#include <QStringList>

namespace {

QString field(const QString &text) { return text.isNull() ? QString(QLatin1String("")) : text; }

QString cityLine(const QSOObject &qso)
{
    // One arg call fills all three places in a single pass, so a "%2" inside a city name stays as
    // it is. Absent parts still leave their separating blanks.
    return QStringLiteral("%1 %2 %3").arg(field(qso.city()), field(qso.ext_val_3()), field(qso.zip()));
}

QString startTime(const QSOObject &qso)
{
    // An invalid start gives an empty string, which leaves just " UTC" on the label.
    return qso.qso_start().isValid() ? DateTimeHelpers::adifDateNoSeconds(qso.qso_start()) : QString();
}

} // namespace

LabelText::Format LabelText::formatFromTitle(const QString &title)
{
    if (title == QLatin1String("Addresses"))
        return Format::Addresses;
    if (title == QLatin1String("Addresses (No Call)"))
        return Format::AddressesNoCall;
    if (title == QLatin1String("QSO Details"))
        return Format::QsoDetails;
    // A title that matches none of the three yields None, for which both displayString and
    // exportLine return an empty string.
    return Format::None;
}

QString LabelText::cut(const QString &text, qsizetype keep)
{
    return text.size() > keep ? ComposedCharacters::safeSubstringToIndex(text, keep) : field(text);
}

QString LabelText::firstName(const QSOObject &qso, Format format)
{
    // Addresses puts the call on the same line as the name, hence the tighter limits of 10 here
    // and 11 for the last name; without the call they are 18 and 19.
    return cut(qso.first_name(), format == Format::Addresses ? 10 : 18);
}

QString LabelText::lastName(const QSOObject &qso, Format format)
{
    return cut(qso.last_name(), format == Format::Addresses ? 11 : 19);
}

QString LabelText::displayString(const QSOObject &qso, Format format, bool printFrequency)
{
    switch (format) {
    case Format::Addresses:
        return QStringLiteral("%1 %2 (%3)\n%4\n%5\n%6")
            .arg(firstName(qso, format), lastName(qso, format), field(qso.call()), field(qso.street()), cityLine(qso),
                 field(qso.postal_country()));
    case Format::AddressesNoCall:
        return QStringLiteral("%1 %2\n%3\n%4\n%5")
            .arg(firstName(qso, format), lastName(qso, format), field(qso.street()), cityLine(qso),
                 field(qso.postal_country()));
    case Format::QsoDetails: {
        QString text;
        // A satellite contact shows its receive and transmit bands, in that order, and
        // printFrequency has no effect on it.
        if (!qso.satellite().isEmpty()) {
            text = QStringLiteral("Confirming QSO: %1 on %2\n%3 UTC\nBand: %4/%5 Mode: %6\n")
                       .arg(field(qso.call()), qso.satellite(), startTime(qso), field(qso.band_rx()),
                            field(qso.band_tx()), field(qso.mode()));
        } else {
            text = QStringLiteral("Confirming QSO: %1\n%2 UTC\n").arg(field(qso.call()), startTime(qso));
            // Five decimals are printed, so 14.074 reads "MHz: 14.07400 Mode: " before the mode.
            text += printFrequency ? QString::asprintf("MHz: %0.5f Mode: ", qso.rx_frequency()) + field(qso.mode()) + '\n'
                                   : QStringLiteral("Band: %1 Mode: %2\n").arg(field(qso.band_rx()), field(qso.mode()));
        }
        return text + QStringLiteral("RST Sent: %1 Rcvd: %2").arg(field(qso.rst_sent()), field(qso.rst_received()));
    }
    case Format::None:
        break;
    }
    return QString(QLatin1String(""));
}

QString LabelText::exportLine(const QSOObject &qso, Format format, bool printFrequency, bool csv)
{
    QStringList fields;
    switch (format) {
    case Format::Addresses:
        fields << QStringLiteral("%1 %2 (%3)").arg(firstName(qso, format), lastName(qso, format), field(qso.call()));
        break;
    case Format::AddressesNoCall:
        fields << QStringLiteral("%1 %2").arg(firstName(qso, format), lastName(qso, format));
        break;
    case Format::QsoDetails:
        fields << QStringLiteral("Confirming QSO: %1").arg(field(qso.call()))
               << QStringLiteral("%1 UTC").arg(startTime(qso));
        // The two flavours label the frequency differently, as they always have.
        if (printFrequency)
            fields << QString::asprintf(csv ? "MHz: %0.5f Mode: " : "Mhz: %0.5f Mode: ", qso.rx_frequency()) + field(qso.mode());
        else
            fields << QStringLiteral("Band: %1    Mode: %2").arg(field(qso.band_rx()), field(qso.mode()));
        fields << QStringLiteral("RST Sent: %1 Rcvd: %2").arg(field(qso.rst_sent()), field(qso.rst_received()));
        return joinFields(fields, csv);
    case Format::None:
        return QString(QLatin1String(""));
    }
    // Reached by the two address formats, since the other cases return above. Their lines have
    // four fields: name, street, the city line as a single field, and country.
    fields << field(qso.street()) << cityLine(qso) << field(qso.postal_country());
    return joinFields(fields, csv);
}

QString LabelText::joinFields(const QStringList &fields, bool csv)
{
    QStringList framed;
    for (QString value : fields) {
        if (csv) {
            // The quotes inside must be doubled before the outer pair is added, or the outer pair
            // would be doubled too: 5 "B" St becomes "5 ""B"" St". Line breaks may stay, as the
            // field is quoted.
            value.replace(QLatin1Char('"'), QLatin1String("\"\""));
            framed << QLatin1Char('"') + value + QLatin1Char('"');
        } else {
            // Works on the loop's own copy of the value. Each character is replaced singly, so a
            // CR LF pair becomes two blanks.
            for (QChar &c : value) {
                if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                    c = QLatin1Char(' ');
            }
            framed << value;
        }
    }
    return framed.join(csv ? QLatin1Char(',') : QLatin1Char('\t'));
}
