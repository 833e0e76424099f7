#pragma once

#include "log/exchange/LineFileJob.h"
#include "log/exchange/LineLogFormat.h"

#include <QByteArray>
#include <QString>
#include <memory>

class AdifExport;
class AdifImport;
class AdifJobHost;
class QFileDevice;
class QSODataSource;

// The selected contacts as address-book cards: one vCard 4.0 card per
// contact in a file the operator chooses, which any address book, mail or
// phone program imports. A card holds the nine values the program has always
// handed to an address book: first and last name, the call as the
// nickname, the note "Worked: <start>, <MHz> MHz", and a home address of
// street, city, state, postal code and country, in the category
// "Vellumar Log". Quotes are removed from every value but the note; vCard's
// own special characters are escaped and long lines folded, so no log text
// can change the card's structure. Nothing is run: the file is the whole
// export. The job is LineFileJob's: failed opens and writes are told to the
// user, Escape keeps the cards written so far.
class AddressBookExport : public LineLogFormat
{
public:
    static constexpr const char *groupName = "Vellumar Log";

    AddressBookExport(QSODataSource &dataSource, AdifJobHost &host, AdifImport &adifImport, AdifExport &adifExport);
    ~AddressBookExport() override;

    // The save panel's completion (main thread): false, after telling the
    // user why, when the file cannot be opened.
    bool exportToAddressBookFile(const QString &path, const QSOList &qsos);
    // The job, on the thread that calls it.
    LineFileJob::ExportOutcome exportToAddressBookThread(std::unique_ptr<QFileDevice> file, const QSOList &qsos);

    // One contact's card, lines ended by CR LF.
    static QByteArray exportQSOToAddressBook(const QSOObject &qso);
    // The note: "Worked: yyyy-MM-dd HH:mm:ss, <MHz with five decimals> MHz".
    static QString workedNote(const QSOObject &qso);
    // A text value with vCard's backslash, comma, semicolon and line ends
    // escaped.
    static QString escapedValue(const QString &text);
    // One content line folded at 75 octets, never inside a character, CR LF
    // after each piece.
    static QByteArray foldedLine(const QString &line);

    // LineLogFormat
    const Texts &texts() const override;
    QByteArray header() const override { return {}; }
    QString exportProgress(int count, const QString &logPath) const override;
    QString exportedStatus(int count, const QString &logName, const QString &logPath) const override;
    std::optional<QByteArray> lineForQSO(const QSOObject &qso) const override { return exportQSOToAddressBook(qso); }
    QStringList splitLines(const QString &) const override { return {}; }
    LineVerdict readLine(const QString &, QSOObject *) const override { return LineVerdict::skipped(); }

private:
    LineFileJob m_job;
};
