/*
 * Checks the vCards that AddressBookExport makes from logged contacts, first as bytes and then as
 * a file. The tests build contacts with ann(), turn them into cards, and take these apart again
 * with lines(), property() and unescaped(), which undo folding and escaping as a card reader
 * would. The last test runs the whole export through the job fixture, where drainJobs() has to
 * come before the file, the status text or the alerts are read.
 */
#include "log/exchange/AddressBookExport.h"
#include "tests/log/exchange/AdifJobFixture.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

class AddressBookExportTest : public AdifJobFixture
{
protected:
    void SetUp() override
    {
        AdifJobFixture::SetUp();
        // The base SetUp() comes first because it provides the source, import and export objects
        // handed over here.
        cards = std::make_unique<AddressBookExport>(*source, jobHost, *adifImport, *adifExport);
    }

    void TearDown() override
    {
        // Jobs may still use cards, so they are finished before it is destroyed, and the fixture's
        // own objects go last.
        drainJobs();
        cards.reset();
        AdifJobFixture::TearDown();
    }

    // The example contact: Ann O'Neil, N0CALL, 2024-03-05 09:07:00 UTC, 14.074 MHz.
    static QSORecord ann(std::function<void(QSOObject &)> edit = {})
    {
        QSOObject qso;
        qso.setFirst_name(QStringLiteral("Ann"));
        qso.setLast_name(QStringLiteral("O'Neil"));
        qso.setCall(QStringLiteral("N0CALL"));
        qso.setQso_start(QDateTime(QDate(2024, 3, 5), QTime(9, 7), QTimeZone::utc()));
        qso.setRx_frequency(14.074);
        // The edit runs after the defaults are set, so a test can replace or clear any of them.
        if (edit)
            edit(qso);
        return makeQSORecord(std::move(qso));
    }

    // The card's content lines, unfolded, without their line ends.
    static QStringList lines(const QByteArray &card)
    {
        QString text = QString::fromUtf8(card);
        // A line end followed by one space is a fold inside a value. Joining these has to come
        // before the split, or a long value would be cut into several lines.
        text.replace(QStringLiteral("\r\n "), QString());
        QStringList result = text.split(QStringLiteral("\r\n"));
        if (!result.isEmpty() && result.last().isEmpty())
            result.removeLast();
        return result;
    }

    // A text value as a reader of cards gets it back.
    static QString unescaped(const QString &value)
    {
        QString text;
        for (qsizetype index = 0; index < value.size(); ++index) {
            if (value.at(index) == u'\\' && index + 1 < value.size()) {
                // Stepping past the escaped character keeps it from being read again: two
                // backslashes and an n give one backslash and an n, not a line end. A lone
                // backslash at the end of the value is kept as it is.
                const QChar next = value.at(++index);
                text.append(next == u'n' ? QChar(u'\n') : next);
            } else {
                text.append(value.at(index));
            }
        }
        return text;
    }

    // Gives the value of the first line with this name. The name must include any parameters, as
    // in "ADR;TYPE=home", since the colon has to follow it directly. A missing property and an
    // empty value both give an empty string.
    static QString property(const QStringList &card, const QString &name)
    {
        for (const QString &line : card) {
            if (line.startsWith(name + QLatin1Char(':')))
                return line.mid(name.size() + 1);
        }
        return {};
    }

    std::unique_ptr<AddressBookExport> cards;
};


TEST_F(AddressBookExportTest, CardOfTheExampleContact)
{
    // The apostrophe of O'Neil is dropped in FN and N, the comma in the note is escaped, and the
    // frequency has five decimals. ADR keeps its seven fields, six semicolons, even when all of
    // them are empty.
    const QStringList card = lines(AddressBookExport::exportQSOToAddressBook(*ann()));
    EXPECT_EQ(card, (QStringList{QStringLiteral("BEGIN:VCARD"), QStringLiteral("VERSION:4.0"),
                                 QStringLiteral("FN:Ann ONeil"), QStringLiteral("N:ONeil;Ann;;;"),
                                 QStringLiteral("NICKNAME:N0CALL"),
                                 QStringLiteral("NOTE:Worked: 2024-03-05 09:07:00\\, 14.07400 MHz"),
                                 QStringLiteral("ADR;TYPE=home:;;;;;;"), QStringLiteral("CATEGORIES:Vellumar Log"),
                                 QStringLiteral("END:VCARD")}));
    EXPECT_EQ(unescaped(property(card, QStringLiteral("NOTE"))),
              QStringLiteral("Worked: 2024-03-05 09:07:00, 14.07400 MHz"));
    // Without a start the note's time is empty; without a name the call names the card.
    const QStringList bare = lines(AddressBookExport::exportQSOToAddressBook(*ann([](QSOObject &q) {
        q.setQso_start({});
        q.setFirst_name({});
        q.setLast_name({});
    })));
    EXPECT_EQ(property(bare, QStringLiteral("NOTE")), QStringLiteral("Worked: \\, 14.07400 MHz"));
    EXPECT_EQ(property(bare, QStringLiteral("FN")), QStringLiteral("N0CALL"));
}

// Quotes are removed from every value but the note, vCard's separators in a
// value are escaped and line ends become "\n": no log text adds a property
// or moves a value to another field.
TEST_F(AddressBookExportTest, LogTextsCannotChangeTheCard)
{
    const QByteArray bytes = AddressBookExport::exportQSOToAddressBook(*ann([](QSOObject &q) {
        q.setStreet(QStringLiteral("1 Main St; Apt 2\r\nEND:VCARD"));
        q.setCity(QStringLiteral("Saint-\"Jean\", Old Town"));
        q.setState(QStringLiteral("C\\A"));
        q.setZip(QStringLiteral("12'345"));
        q.setPostal_country(QStringLiteral("USA"));
    }));
    const QStringList card = lines(bytes);
    // Still nine lines, as for the plain contact: the line end in the street became a backslash
    // and an n, so its END:VCARD stays inside the ADR value.
    EXPECT_EQ(card.size(), 9);
    EXPECT_EQ(bytes.count("END:VCARD"), 2); // the escaped street and the end
    EXPECT_EQ(property(card, QStringLiteral("ADR;TYPE=home")),
              QStringLiteral(";;1 Main St\\; Apt 2\\nEND:VCARD;Saint-Jean\\, Old Town;C\\\\A;12345;USA"));
}

TEST_F(AddressBookExportTest, LongLinesAreFoldedBetweenCharacters)
{
    // Each ü takes two bytes in UTF-8, so the street alone is 120 bytes and has to be folded. A
    // fold counted in bytes could fall inside a character.
    const QString street = QString(60, QChar(u'ü'));
    const QByteArray bytes = AddressBookExport::exportQSOToAddressBook(*ann([&](QSOObject &q) { q.setStreet(street); }));
    for (const QByteArray &line : bytes.split('\n'))
        EXPECT_LE(line.size(), 76) << line.toStdString(); // 75 octets and the CR
    EXPECT_TRUE(QString::fromUtf8(bytes).contains(QChar(u'ü')));
    // A character cut in half by a fold would decode to replacement characters. The check reads
    // the folded bytes, before lines() joins them.
    EXPECT_FALSE(QString::fromUtf8(bytes).contains(QChar::ReplacementCharacter));
    EXPECT_EQ(property(lines(bytes), QStringLiteral("ADR;TYPE=home")), QStringLiteral(";;%1;;;;").arg(street));
}

TEST_F(AddressBookExportTest, SelectedContactsGoToTheChosenFile)
{
    const QString path = folder + QStringLiteral("/Vellumar Log.vcf");
    // True means the export was started; the file is read after the jobs have run.
    ASSERT_TRUE(cards->exportToAddressBookFile(path, {ann(), ann([](QSOObject &q) { q.setCall(QStringLiteral("K1XX")); })}));
    drainJobs();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_EQ(written.count("BEGIN:VCARD"), 2);
    EXPECT_TRUE(written.contains("NICKNAME:K1XX"));
    EXPECT_EQ(host.statusTexts().last(),
              QStringLiteral("2 Records in %1 Exported to Address Book").arg(source->dbname()));
    EXPECT_EQ(jobHost.dings, 1);

    // A file that cannot be made is told to the user.
    EXPECT_FALSE(cards->exportToAddressBookFile(folder + QStringLiteral("/missing/x.vcf"), {ann()}));
    drainJobs();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, QStringLiteral("Address Book Export Failed"));
}

} // namespace
