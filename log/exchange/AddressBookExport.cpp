/*
 * Turns contacts into vCard text and leaves the running of the export to LineFileJob, to which
 * this object passes itself as the format. A value from the log goes through cardValue, which
 * drops quotes and escapes what vCard reserves, is set into a content line, and then goes through
 * foldedLine, which limits the line's length and ends it. Escaping has to come before folding,
 * since the escapes add to the length that is folded.
 */
#include "log/exchange/AddressBookExport.h"

#include "core/DateTimeHelpers.h"
#include "core/StringToolkit.h"
#include "records/QSOObject.h"

#include <QFileDevice>

namespace {

constexpr qsizetype kVcardLineOctets = 75;

// Quotes go first and the escaping comes last, so the backslashes it adds reach the card as they
// are.
QString cardValue(const QString &text)
{
    return AddressBookExport::escapedValue(StringToolkit::removeAllQuotes(text));
}

} // namespace

AddressBookExport::AddressBookExport(QSODataSource &dataSource, AdifJobHost &host, AdifImport &adifImport,
                                     AdifExport &adifExport)
    : m_job(dataSource, host, adifImport, adifExport, *this)
{
}

AddressBookExport::~AddressBookExport() = default;

const LineLogFormat::Texts &AddressBookExport::texts() const
{
    // The initialisers are positional: their order must stay that of the members of Texts.
    static const Texts texts{
        QStringLiteral("Address Book"),
        QStringLiteral("Address Book Export Failed"),
        QStringLiteral("Address Book"),
        QStringLiteral("Stopped Exporting QSOs"),
        QString(),
        QStringLiteral("exportToAddressBookThread"),
        QStringLiteral("exportToAddressBookThread"),
    };
    return texts;
}

bool AddressBookExport::exportToAddressBookFile(const QString &path, const QSOList &qsos)
{
    return m_job.exportFile(path, qsos, QStringLiteral("exportToAddressBook"));
}

LineFileJob::ExportOutcome AddressBookExport::exportToAddressBookThread(std::unique_ptr<QFileDevice> file,
                                                                       const QSOList &qsos)
{
    return m_job.runExport(std::move(file), qsos);
}

QString AddressBookExport::exportProgress(int count, const QString &logPath) const
{
    // The path is filled in last, so a percent sign with a digit in it is not taken for a
    // placeholder.
    return QStringLiteral("Exporting Record %1 in %2 to Address Book").arg(count).arg(logPath);
}

QString AddressBookExport::exportedStatus(int count, const QString &, const QString &logPath) const
{
    return QStringLiteral("%1 Records in %2 Exported to Address Book").arg(count).arg(logPath);
}

QString AddressBookExport::workedNote(const QSOObject &qso)
{
    const QDateTime start = qso.qso_start();
    // Five decimals are written whatever the value: 14.074 becomes 14.07400. An invalid start
    // leaves its place empty, giving "Worked: , 14.07400 MHz".
    return QStringLiteral("Worked: %1, %2 MHz")
        .arg(start.isValid() ? DateTimeHelpers::adifDateSeconds(start) : QString(),
             QString::number(qso.rx_frequency(), 'f', 5));
}

QString AddressBookExport::escapedValue(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar c = text.at(index);
        // The separators of a card's structure inside a value: "Smith, J" becomes "Smith\, J".
        if (c == u'\\' || c == u',' || c == u';') {
            escaped.append(u'\\');
            escaped.append(c);
        } else if (c == u'\r' || c == u'\n') {
            // CR LF, a lone CR and a lone LF are one line end each.
            if (c == u'\r' && index + 1 < text.size() && text.at(index + 1) == u'\n')
                ++index;
            escaped.append(QStringLiteral("\\n"));
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            // Other controls have no place in a card.
            continue;
        } else {
            escaped.append(c);
        }
    }
    return escaped;
}

QByteArray AddressBookExport::foldedLine(const QString &line)
{
    // The limit counts octets, not characters, so the line is measured in UTF-8.
    const QByteArray bytes = line.toUtf8();
    QByteArray folded;
    qsizetype start = 0;
    qsizetype room = kVcardLineOctets;
    while (bytes.size() - start > room) {
        // A cut that lands inside a multi-byte character moves back: with a two-byte character at
        // offsets 74 and 75 the first piece ends after 74 octets. 200 ASCII octets give pieces of
        // 75, 74 and 51.
        qsizetype cut = start + room;
        // Back to the first octet of a character.
        while (cut > start && (quint8(bytes.at(cut)) & 0xC0) == 0x80)
            --cut;
        folded += bytes.mid(start, cut - start) + "\r\n ";
        start = cut;
        room = kVcardLineOctets - 1; // the blank that starts a continuation
    }
    folded += bytes.mid(start) + "\r\n";
    return folded;
}

QByteArray AddressBookExport::exportQSOToAddressBook(const QSOObject &qso)
{
    const QString first = cardValue(qso.first_name());
    const QString last = cardValue(qso.last_name());
    const QString call = cardValue(qso.call());
    // The formatted name vCard 4.0 requires: the name, else the call.
    QString formatted = QStringList{first, last}.join(QLatin1Char(' ')).trimmed();
    // A contact without a name still needs a non-empty FN.
    if (formatted.isEmpty())
        formatted = call;
    QByteArray card = "BEGIN:VCARD\r\nVERSION:4.0\r\n";
    card += foldedLine(QStringLiteral("FN:") + formatted);
    // The semicolons of the pattern separate the parts of the name, last name first; those inside
    // a value arrive escaped. Passing both values to one arg call keeps a "%2" within a name from
    // being replaced.
    card += foldedLine(QStringLiteral("N:%1;%2;;;").arg(last, first));
    card += foldedLine(QStringLiteral("NICKNAME:") + call);
    card += foldedLine(QStringLiteral("NOTE:") + escapedValue(workedNote(qso)));
    // The two empty parts in front are the post office box and the extended address, which a
    // contact does not supply.
    card += foldedLine(QStringLiteral("ADR;TYPE=home:;;%1;%2;%3;%4;%5")
                           .arg(cardValue(qso.street()), cardValue(qso.city()), cardValue(qso.state()),
                                cardValue(qso.zip()), cardValue(qso.postal_country())));
    card += foldedLine(QStringLiteral("CATEGORIES:") + escapedValue(QString::fromLatin1(groupName)));
    card += "END:VCARD\r\n";
    return card;
}
