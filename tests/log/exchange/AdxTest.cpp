/*
 * Checks how contacts become ADX (XML) records and how ADX files become contacts in the log. The
 * fixture builds a fresh reader and writer for each test on top of the shared ADIF job fixture.
 * Export tests parse the written document back into name and value pairs, while import tests save
 * text to a file, read it in, and compare the outcome counts, log rows, alerts and status text.
 * Work queued by a call has to be drained before its effects are checked. The last test joins both
 * directions and expects each listed field to survive the trip.
 */
#include "log/exchange/ADIF_ADX.h"
#include "tests/log/exchange/AdifJobFixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTimeZone>
#include <QXmlStreamReader>

namespace {

using Element = std::pair<QString, QString>;
using RecordElements = QList<Element>;

// Owns the object under test, which is built from parts of the base fixture, so it must be created
// after them and destroyed before them.
class AdxTest : public AdifJobFixture
{
protected:
    void SetUp() override
    {
        // The base goes first because the next line dereferences source, adifImport and
        // adifExport.
        AdifJobFixture::SetUp();
        adx = std::make_unique<ADIF_ADX>(*source, adifHost, jobHost, *adifImport, *adifExport);
    }

    void TearDown() override
    {
        // Queued jobs are drained while adx still exists, then adx goes before the base fixture it
        // was built on.
        drainJobs();
        adx.reset();
        AdifJobFixture::TearDown();
    }

    // Reads fixed positions: ten characters of date, one separator, then the time. "2024-01-01
    // 12:00:00" splits at 10 and 11, so every part needs its leading zeros.
    static QDateTime utc(const QString &text)
    {
        return QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")),
                         QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss")), QTimeZone::utc());
    }

    // Only the receive frequency gets a default here. Tests that need a split or a transmit band
    // have to set those in edit.
    static QSORecord contact(const QString &call, std::function<void(QSOObject &)> edit = {})
    {
        QSOObject qso;
        qso.setCall(call);
        qso.setQso_start(utc(QStringLiteral("2024-01-01 12:00:00")));
        qso.setRx_frequency(14.074);
        qso.setMode(QStringLiteral("FT8"));
        // Runs after the defaults so that a test can override them. Calling an empty std::function
        // would throw, hence the check.
        if (edit)
            edit(qso);
        return makeQSORecord(std::move(qso));
    }

    // The RECORD elements of a document, each as its child elements in order.
    static QList<RecordElements> recordsOf(const QByteArray &document)
    {
        QList<RecordElements> records;
        QXmlStreamReader xml(document);
        // Counts open elements: ADX is 1, RECORDS 2, RECORD 3 and the fields of a record 4. Fields
        // of HEADER sit at 3, so they are not collected.
        int depth = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                ++depth;
                if (xml.name() == QLatin1String("RECORD")) {
                    records.append(RecordElements());
                } else if (depth == 4) {
                    const QString name = xml.name().toString();
                    // A RECORD must already have been opened, since last() needs a non-empty list.
                    records.last().append({name, xml.readElementText()});
                    // readElementText() also consumes the field's end tag, so the loop never sees
                    // it. Without this step the depth would drift and later fields would be
                    // missed.
                    --depth;
                }
            } else if (xml.isEndElement()) {
                --depth;
            }
        }
        // Malformed XML fails the calling test here, but the records read so far are still
        // returned.
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        return records;
    }

    // Exports one contact in memory, with no file involved. An empty result means that no record
    // was written.
    RecordElements writtenRecord(const QSORecord &qso, bool addresses = false)
    {
        ADIF_ADX::ExportOutcome outcome;
        const QList<RecordElements> records = recordsOf(adx->adxDocument({qso}, addresses, false, outcome));
        return records.isEmpty() ? RecordElements() : records.first();
    }

    // Returns every match in document order. Comparing with a one-item list therefore also proves
    // that the element occurs once, and an empty list means it is absent, unlike a list holding
    // one empty string.
    static QStringList valuesOf(const RecordElements &record, const QString &name)
    {
        QStringList values;
        for (const Element &element : record)
            if (element.first == name)
                values.append(element.second);
        return values;
    }

    // Gives -1 when the tool cannot start, runs over a minute or crashes, so a check for 0 fails
    // on a machine without xmllint. The --nonet option keeps it from fetching anything over the
    // network.
    static int xmllint(const QString &path)
    {
        QProcess lint;
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), path});
        if (!lint.waitForFinished(60000))
            return -1;
        return lint.exitStatus() == QProcess::NormalExit ? lint.exitCode() : -1;
    }

    // An ADX document of these RECORD bodies.
    static QByteArray adxText(const QStringList &records)
    {
        // The bodies are inserted as they are, so a caller has to escape markup characters itself.
        // An empty list gives a header and an empty RECORDS element.
        QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ADX><HEADER><ADIF_VER>3.0.3</ADIF_VER>"
                          "<PROGRAMID>Test</PROGRAMID></HEADER><RECORDS>";
        for (const QString &record : records)
            text += "<RECORD>" + record.toUtf8() + "</RECORD>\n";
        return text + "</RECORDS></ADX>\n";
    }

    // The two flags stand in the opposite order to those of parseFileAtUrl, and both are bool, so
    // a mix-up would compile silently. Jobs are drained before returning, which lets callers check
    // the log and status texts at once.
    ADIF_ADX::ImportOutcome importAdx(const QByteArray &bytes, bool rejectDupes = false, bool withAddress = false)
    {
        const QString path = writeFile(QStringLiteral("in.adx"), bytes);
        ADIF_ADX::ImportOutcome outcome;
        adx->parseFileAtUrl(path, withAddress, rejectDupes, &outcome);
        drainJobs();
        return outcome;
    }

    // Compares the call exactly, including case, and returns the first match. The result is null
    // when there is none, so callers assert it before use.
    QSORecord loggedCall(const QString &call) const
    {
        for (const QSORecord &qso : source->getFullLogArrayPointer())
            if (qso->call() == call)
                return qso;
        return {};
    }

    std::unique_ptr<ADIF_ADX> adx;
};

TEST_F(AdxTest, RecordElementsFollowTheFieldRules)
{
    // A sideband name is split into its parent mode and a submode: "usb" gives SSB and USB. A
    // contact that already holds the parent mode gets no SUBMODE.
    EXPECT_EQ(valuesOf(writtenRecord(contact("K1A", [](QSOObject &q) { q.setMode("usb"); })), "MODE"), QStringList{"SSB"});
    EXPECT_EQ(valuesOf(writtenRecord(contact("K1A", [](QSOObject &q) { q.setMode("usb"); })), "SUBMODE"), QStringList{"USB"});
    EXPECT_TRUE(valuesOf(writtenRecord(contact("K1A", [](QSOObject &q) { q.setMode("SSB"); })), "SUBMODE").isEmpty());

    // CALL comes first and is written even when empty.
    const RecordElements empty = writtenRecord(contact(QString()));
    ASSERT_FALSE(empty.isEmpty());
    EXPECT_EQ(empty.first(), Element("CALL", QString()));

    // A list of grids puts its first entry in GRIDSQUARE and the whole list in VUCC_GRIDS. "5,8"
    // is not a single zone, so CQZ is left out, and a city made only of control characters leaves
    // nothing to write.
    const RecordElements grids = writtenRecord(contact("K1A", [](QSOObject &q) {
        q.setGrid("FN42,FN43");
        q.setCq_zone("5,8");
        q.setCity(QStringLiteral("\x01\x02\x1f"));
    }));
    EXPECT_EQ(valuesOf(grids, "GRIDSQUARE"), QStringList{"FN42"});
    EXPECT_EQ(valuesOf(grids, "VUCC_GRIDS"), QStringList{"FN42,FN43"});
    EXPECT_TRUE(valuesOf(grids, "CQZ").isEmpty());
    EXPECT_TRUE(valuesOf(grids, "QTH").isEmpty());

    // With only a receive frequency set, that value becomes FREQ and FREQ_RX is omitted. DXCC is
    // written as 0 even when the contact has no entity.
    const RecordElements plain = writtenRecord(contact("K1A"));
    EXPECT_EQ(valuesOf(plain, "FREQ"), QStringList{"14.074"});
    EXPECT_TRUE(valuesOf(plain, "FREQ_RX").isEmpty());
    EXPECT_EQ(valuesOf(plain, "DXCC"), QStringList{"0"});
    // Two different frequencies give both elements, and the band follows from the transmit side:
    // 14.2 lies in 20M.
    const RecordElements split = writtenRecord(contact("K1A", [](QSOObject &q) {
        q.setTx_frequency(14.2);
        q.setRx_frequency(14.195);
    }));
    EXPECT_EQ(valuesOf(split, "FREQ"), QStringList{"14.2"});
    EXPECT_EQ(valuesOf(split, "FREQ_RX"), QStringList{"14.195"});
    EXPECT_EQ(valuesOf(split, "BAND"), QStringList{"20M"});

    // The text before the colon is enough for a Y, and eight digits after it become the date.
    // "2024" is too short for a date, so only the Y remains.
    const RecordElements card = writtenRecord(contact("K1A", [](QSOObject &q) { q.setQsl_received("CardC:20240105"); }));
    EXPECT_EQ(valuesOf(card, "QSL_RCVD"), QStringList{"Y"});
    EXPECT_EQ(valuesOf(card, "QSLRDATE"), QStringList{"20240105"});
    const RecordElements shortCard = writtenRecord(contact("K1A", [](QSOObject &q) { q.setQsl_received("CardC:2024"); }));
    EXPECT_EQ(valuesOf(shortCard, "QSL_RCVD"), QStringList{"Y"});
    EXPECT_TRUE(valuesOf(shortCard, "QSLRDATE").isEmpty());

    // Named items inside the comment become elements of their own. A lookup address like this one
    // is not written as WEB, and a date in qsl_sent counts as sent.
    const RecordElements items = writtenRecord(contact("K1A", [](QSOObject &q) {
        q.setComments("Nice, SIG:CWOPS, MY_STATE:MA");
        q.setUrl("https://xmldata.qrz.com/xml/current/?s=abc;callsign=K1A");
        q.setQsl_sent("2024-01-01");
    }));
    EXPECT_EQ(valuesOf(items, "SIG"), QStringList{"CWOPS"});
    EXPECT_EQ(valuesOf(items, "MY_STATE"), QStringList{"MA"});
    EXPECT_TRUE(valuesOf(items, "WEB").isEmpty());
    EXPECT_EQ(valuesOf(items, "QSL_SENT"), QStringList{"Y"});
}

// A transmit frequency outside every band has no ADIF band: the lookup's
// "???" is never written.
TEST_F(AdxTest, OutOfBandFrequencyWritesNoBand)
{
    const RecordElements record = writtenRecord(contact("K1A", [](QSOObject &q) {
        q.setTx_frequency(50.1);
        q.setRx_frequency(50.1);
    }));
    EXPECT_TRUE(valuesOf(record, "BAND").isEmpty());
    EXPECT_TRUE(valuesOf(record, "BAND_RX").isEmpty());
    // Leaving out the band does not leave out the frequency.
    EXPECT_EQ(valuesOf(record, "FREQ"), QStringList{"50.1"});
    // The same placeholder stored in the contact itself is dropped too, although this contact has
    // a receive frequency of 14.074.
    const RecordElements stored = writtenRecord(contact("K1A", [](QSOObject &q) { q.setBand_tx("???"); }));
    EXPECT_TRUE(valuesOf(stored, "BAND").isEmpty());
}

TEST_F(AdxTest, WrittenFileIsWellFormedWithEscapedText)
{
    const QString path = folder + QStringLiteral("/log.adx");
    // Covers markup characters, characters that XML 1.0 forbids even when escaped, and a contact
    // whose qsl_sent is "i". With the last export flag true that third contact is left out, so
    // three contacts give two records.
    const QSOList qsos = {contact("K1A", [](QSOObject &q) {
                              q.setFirst_name("Tom & Jerry <b>");
                              q.setComments(QStringLiteral("bad \x0b control") + QChar(0xFFFE));
                          }),
                          contact(QStringLiteral("W1AW\x01")),
                          contact("DL1ABC", [](QSOObject &q) { q.setQsl_sent("i"); })};
    ADIF_ADX::ExportOutcome outcome = adx->writeXMLLogtoUrl(path, qsos, false, true);
    drainJobs();
    EXPECT_TRUE(outcome.failure.isEmpty());
    EXPECT_EQ(outcome.exportedCount, 2);
    EXPECT_EQ(xmllint(path), 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"));
    EXPECT_TRUE(text.contains("Tom &amp; Jerry &lt;b&gt;"));
    EXPECT_TRUE(text.contains("<PROGRAMID>Vellumar</PROGRAMID>"));
    const QList<RecordElements> records = recordsOf(text);
    ASSERT_EQ(records.size(), 2);
    // Forbidden characters are removed, not replaced: taking U+000B out leaves the spaces on both
    // sides of it, and U+FFFE at the end vanishes.
    EXPECT_EQ(valuesOf(records.at(0), "COMMENT"), QStringList{"bad  control"});
    EXPECT_EQ(valuesOf(records.at(1), "CALL"), QStringList{"W1AW"});
    EXPECT_EQ(host.statusTexts().last(), QStringLiteral("2 Records Exported from Vellumar.sql"));

    // An empty list is a document with an empty RECORDS element.
    outcome = adx->writeXMLLogtoUrl(path, {}, false, false);
    drainJobs();
    EXPECT_EQ(xmllint(path), 0);
    EXPECT_EQ(outcome.exportedCount, 0);
}

// A write that fails is named to the user and counts nothing as exported.
TEST_F(AdxTest, FailedWriteIsToldAndCountsNothing)
{
    // A plain file stands where the path needs a folder, so opening the log below it fails
    // whatever rights the test runs with.
    const QString blocker = writeFile(QStringLiteral("not_a_folder"), "x");
    const ADIF_ADX::ExportOutcome outcome = adx->writeXMLLogtoUrl(blocker + QStringLiteral("/log.adx"),
                                                                  {contact("K1A")}, false, false);
    drainJobs();
    EXPECT_FALSE(outcome.failure.isEmpty());
    ASSERT_FALSE(alerts.isEmpty());
    EXPECT_EQ(alerts.last().message, QStringLiteral("ADX Export Failed"));
    EXPECT_FALSE(host.statusTexts().last().contains(QStringLiteral("Records Exported from")));
    EXPECT_EQ(jobHost.dings, 0);

    // The open log file is refused before anything is queued.
    EXPECT_FALSE(adx->exportAdxFile(logPath, {}, {contact("K1A")}));
    drainJobs();
    EXPECT_EQ(rowsInFile(), 0);
}

// Four records, two of them usable. DL1ABC has a five-digit time and JA1XYZ a date with dashes, so
// both are skipped and counted as unusable while the others are still added.
TEST_F(AdxTest, ReadingMapsDatesStationAndComment)
{
    const ADIF_ADX::ImportOutcome outcome = importAdx(adxText({
        "<CALL> W1AW </CALL><QSO_DATE>20240101</QSO_DATE><TIME_ON>1234</TIME_ON><BAND>20M</BAND><MODE>SSB</MODE>"
        "<SUBMODE>USB</SUBMODE><STATE>MA</STATE><CNTY>MA,Middlesex</CNTY><NAME>Hiram Percy Maxim</NAME>"
        "<AGE>60</AGE><COMMENT>first</COMMENT><QSL_COMMENT>tnx</QSL_COMMENT><NOTES>notes</NOTES>"
        "<SAT_MODE>U/V</SAT_MODE><DXCC>291</DXCC><DXCC_PREF>K</DXCC_PREF><MY_ANTENNA>dipole</MY_ANTENNA>",
        "<CALL>DL1ABC</CALL><QSO_DATE>20240101</QSO_DATE><TIME_ON>12345</TIME_ON><FREQ>7.074</FREQ>",
        "<CALL>G4XYZ</CALL><QSO_DATE>20240102</QSO_DATE><TIME_ON>080000</TIME_ON><TIME_OFF>0815</TIME_OFF>"
        "<FREQ>14.074</FREQ><MODE>FT8</MODE><CNTY>Kent</CNTY><DXCC_PREF>223</DXCC_PREF>",
        "<CALL>JA1XYZ</CALL><QSO_DATE>2024-01-03</QSO_DATE><TIME_ON>0900</TIME_ON><FREQ>14.074</FREQ>",
    }));
    EXPECT_EQ(outcome.records, 4);
    EXPECT_EQ(outcome.unusable, 2);
    EXPECT_EQ(outcome.added, 2);
    EXPECT_EQ(rowsInFile(), 2);

    const QSORecord w1aw = loggedCall(QStringLiteral("W1AW"));
    ASSERT_TRUE(w1aw);
    // A four-digit time means zero seconds. This record has no TIME_OFF, so its end equals its
    // start.
    EXPECT_EQ(w1aw->qso_start(), utc(QStringLiteral("2024-01-01 12:34:00")));
    EXPECT_EQ(w1aw->qso_done(), w1aw->qso_start());
    // The submode wins over MODE, the county loses its "MA," prefix, and the name splits at its
    // first space, leaving "Percy Maxim" as the last name.
    EXPECT_EQ(w1aw->mode(), QStringLiteral("USB"));
    EXPECT_EQ(w1aw->county(), QStringLiteral("Middlesex"));
    EXPECT_EQ(w1aw->first_name(), QStringLiteral("Hiram"));
    EXPECT_EQ(w1aw->last_name(), QStringLiteral("Percy Maxim"));
    EXPECT_EQ(w1aw->dxcc_id(), 291);
    EXPECT_EQ(w1aw->dxcc_country(), QStringLiteral("United States"));
    // The parts are joined in a fixed order and not in file order: SAT_MODE follows NOTES in the
    // file but comes before the comment here.
    EXPECT_EQ(w1aw->comments(), QStringLiteral("AGE:60, SAT_MODE:U/V, first, tnx, notes, My Antenna:dipole"));

    const QSORecord g4 = loggedCall(QStringLiteral("G4XYZ"));
    ASSERT_TRUE(g4);
    // TIME_OFF without a date of its own falls on the start date.
    EXPECT_EQ(g4->qso_done(), utc(QStringLiteral("2024-01-02 08:15:00")));
    // "Kent" has no state prefix and is not taken as a county. A numeric DXCC_PREF supplies the
    // entity when DXCC is missing, and the band is derived from 14.074.
    EXPECT_TRUE(g4->county().isEmpty());
    EXPECT_EQ(g4->dxcc_id(), 223);
    EXPECT_EQ(g4->band_tx(), QStringLiteral("20M"));

    ASSERT_FALSE(alerts.isEmpty());
    EXPECT_TRUE(alerts.last().informativeText.startsWith(QStringLiteral("2 of 4 records had no usable call sign")));
    EXPECT_EQ(host.statusTexts().last(),
              QStringLiteral("Read 2/4 Records from ADIF File, into Vellumar.sql, DB Size: 2 Records."));

    // A header alone reads no record.
    EXPECT_EQ(adx->parseFileAtUrl(writeFile(QStringLiteral("header.adx"), adxText({})), false, false), 0);
}

TEST_F(AdxTest, NumbersThatAreNotNumbersReadAsZero)
{
    // Text that does not start with a number, as well as NaN and infinity, reads as zero. A
    // leading number is kept: "12.5km" gives 12.5, and "1e99999" read as an integer stops at the
    // "e" and gives 1.
    importAdx(adxText({"<CALL>W1AW</CALL><QSO_DATE>20240101</QSO_DATE><TIME_ON>1200</TIME_ON><BAND>40M</BAND>"
                       "<FREQ>abc</FREQ><TX_PWR>NaN</TX_PWR><DXCC>x</DXCC><SRX>1e99999</SRX><ANT_AZ>inf</ANT_AZ>"
                       "<DISTANCE>12.5km</DISTANCE><MODE>CW</MODE>"}));
    const QSORecord qso = loggedCall(QStringLiteral("W1AW"));
    ASSERT_TRUE(qso);
    EXPECT_EQ(qso->power(), 0.0);
    EXPECT_EQ(qso->dxcc_id(), 0);
    EXPECT_EQ(qso->azimuth(), 0.0);
    EXPECT_EQ(qso->distance(), 12.5);
    EXPECT_EQ(qso->srx_numeric(), 1);
    EXPECT_DOUBLE_EQ(qso->tx_frequency(), 7.15); // from the band
}

TEST_F(AdxTest, DuplicatesOfTheLogAndOfTheFileAreCountedNotAdded)
{
    importFile(writeAdif(QStringLiteral("seed.adi"), {record("W1AW", "20240101 120000", "14.074")}), false);
    ASSERT_EQ(rowsInFile(), 1);
    // Thirty seconds after the seeded contact, which is still close enough to count as the same
    // one.
    const QString twin = "<CALL>W1AW</CALL><QSO_DATE>20240101</QSO_DATE><TIME_ON>120030</TIME_ON>"
                         "<FREQ>14.074</FREQ><MODE>FT8</MODE>";
    const QString fresh = "<CALL>DL1ABC</CALL><QSO_DATE>20240101</QSO_DATE><TIME_ON>130000</TIME_ON>"
                          "<FREQ>14.074</FREQ><MODE>FT8</MODE>";
    // The twin matches the log and the second fresh matches the first one in the same file, so
    // three records give two duplicates and one addition.
    const ADIF_ADX::ImportOutcome outcome = importAdx(adxText({twin, fresh, fresh}), true);
    EXPECT_EQ(outcome.records, 3);
    EXPECT_EQ(outcome.duplicates, 2);
    EXPECT_EQ(outcome.added, 1);
    EXPECT_EQ(rowsInFile(), 2);
    EXPECT_EQ(host.statusTexts().last(),
              QStringLiteral("Read 1/3 Records from ADIF File, into Vellumar.sql, DB Size: 2 Records."));
    EXPECT_FALSE(source->holdsDatabase({}));
}

// Bad files are named to the user; nothing of them enters the log, and the
// log is left idle.
TEST_F(AdxTest, BadFilesAreRefusedWithAReason)
{
    const QString good = "<CALL>W1AW</CALL><QSO_DATE>20240101</QSO_DATE><TIME_ON>1200</TIME_ON><FREQ>14.074</FREQ>";
    // This text could reach a contact's comments only if the external entity below were expanded.
    const QString secret = writeFile(QStringLiteral("secret.txt"), "TOPSECRET");
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString reason;
    };
    QByteArray latin1 = adxText({good});
    // In UTF-8 the byte E9 must be followed by continuation bytes, and "W" is not one.
    latin1.replace("W1AW", "W1\xe9W");
    // The last 40 bytes are 27 of closing tags and line ends plus the 13 of "14.074</FREQ>". The
    // cut leaves the first record whole and breaks off the second, which shows that a complete
    // record ahead of the damage is not added either.
    const QByteArray full = adxText({good, good});
    const QList<Case> cases = {
        {"not UTF-8", latin1, QStringLiteral("is not UTF-8 text")},
        {"truncated", full.left(full.size() - 40), QStringLiteral("is not a complete ADX document")},
        {"external entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE ADX [<!ENTITY s SYSTEM \"file://" + secret.toUtf8()
             + "\">]>\n<ADX><RECORDS><RECORD><CALL>W1AW</CALL><QSO_DATE>20240101</QSO_DATE><TIME_ON>1200</TIME_ON>"
               "<COMMENT>&s;</COMMENT></RECORD></RECORDS></ADX>",
         QStringLiteral("is not a complete ADX document")},
        {"empty", QByteArray(), QStringLiteral("holds no ADX document")},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // Cleared for each case so that exactly one alert can be expected. The log is shared by
        // all cases and must stay empty throughout.
        alerts.clear();
        const ADIF_ADX::ImportOutcome outcome = importAdx(test.bytes);
        EXPECT_EQ(outcome.records, 0);
        EXPECT_EQ(rowsInFile(), 0);
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_TRUE(alerts.first().informativeText.contains(test.reason)) << alerts.first().informativeText.toStdString();
        EXPECT_TRUE(host.statusTexts().last().startsWith(QStringLiteral("Read 0/0 Records")));
        // Getting the lock proves that the refused import released the log. It has to be given
        // back, or the next case would start with a busy log.
        const LogBusyToken idle = source->lockDatabase();
        EXPECT_TRUE(idle);
        source->unlockDatabase(idle);
    }
    // arg() replaces only %1, because the percent signs of the LIKE pattern are not followed by
    // digits.
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM %1 WHERE comments LIKE '%TOPSECRET%';").arg(table())),
              QStringLiteral("0"));
}

TEST_F(AdxTest, HugeDocumentIsRefusedUnread)
{
    const QString path = folder + QStringLiteral("/huge.adx");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Resizing sets a size one byte over the limit without the test having to build that much
    // content.
    ASSERT_TRUE(file.resize(ADIF_ADX::maxDocumentBytes + 1));
    file.close();
    ADIF_ADX::ImportOutcome outcome;
    EXPECT_EQ(adx->parseFileAtUrl(path, false, false, &outcome), 0);
    drainJobs();
    EXPECT_TRUE(outcome.failure.contains(QStringLiteral("is larger than 64 MB")));
    ASSERT_FALSE(alerts.isEmpty());
    EXPECT_EQ(alerts.last().message, QStringLiteral("Import ADX File"));
}

// Every field both sides map comes back as it was written.
TEST_F(AdxTest, WrittenContactsReadBackField)
{
    // Values vary with n where possible, so a field mixed up between contacts shows. Numbers have
    // an offset that keeps n = 0 away from zero, since zero is also what an unreadable number
    // gives.
    QSOList written;
    for (int n = 0; n < 12; ++n) {
        written.append(contact(QStringLiteral("K%1AB").arg(n), [n](QSOObject &q) {
            // For n = 11 this is 2024-02-12 14:44:55. The seconds are n * 5, so a thirteenth
            // contact would ask for second 60 and get an invalid time.
            q.setQso_start(utc(QStringLiteral("2024-02-%1 %2:%3:%4").arg(n + 1, 2, 10, QChar('0')).arg(n + 3, 2, 10, QChar('0')).arg(n * 4, 2, 10, QChar('0')).arg(n * 5, 2, 10, QChar('0'))));
            // The end always differs from the start, so falling back to the start time would be
            // noticed.
            q.setQso_done(q.qso_start().addSecs(60 * n + 7));
            q.setFirst_name(QStringLiteral("Ann%1").arg(n));
            q.setLast_name(QStringLiteral("Lee Smith"));
            q.setCity(QStringLiteral("Newington & Co <%1>").arg(n));
            q.setState(QStringLiteral("CT"));
            q.setCounty(QStringLiteral("Hartford"));
            // The two frequencies never coincide for these n (14.1 against 14.108 at n = 8,
            // 14.1125 against 14.109 at n = 9), so FREQ_RX is needed each time. Both stay within
            // the 20M band set below.
            q.setTx_frequency(14.0 + n * 0.0125);
            q.setRx_frequency(14.1 + n * 0.001);
            q.setBand_tx(QStringLiteral("20M"));
            q.setBand_rx(QStringLiteral("20M"));
            q.setMode(n % 2 ? QStringLiteral("CW") : QStringLiteral("FT8"));
            q.setPower(5.5 * n + 1);
            q.setAzimuth(n * 10.5 + 1);
            q.setElevation(n + 0.25);
            // Contacts 0, 3, 6 and 9 get a satellite; the others check that an empty field comes
            // back empty.
            if (n % 3 == 0)
                q.setSatellite(QStringLiteral("AO-91"));
            q.setRst_sent(QStringLiteral("599"));
            q.setRst_received(QStringLiteral("57%1").arg(n % 10));
            q.setQsl_via(QStringLiteral("W1XYZ"));
            q.setQsl_sent(QStringLiteral("Y"));
            q.setQsl_received(QStringLiteral("N"));
            q.setDxcc_id(291);
            q.setDxcc_country(QStringLiteral("United States"));
            q.setCq_zone(QStringLiteral("5"));
            q.setIota(QStringLiteral("NA-%1").arg(n + 1, 3, 10, QChar('0')));
            q.setItu(QStringLiteral("8"));
            q.setSota(QStringLiteral("W1/HA-00%1").arg(n));
            q.setMy_sota(QStringLiteral("W1/MB-001"));
            q.setPota(QStringLiteral("K-%1").arg(1000 + n));
            q.setMy_pota(QStringLiteral("K-0001"));
            q.setWwff(QStringLiteral("KFF-%1").arg(n));
            q.setMy_wwff(QStringLiteral("KFF-0001"));
            q.setSkcc(QStringLiteral("1234%1").arg(n));
            q.setTen_ten(QStringLiteral("55%1").arg(n));
            q.setContest_id(QStringLiteral("ARRL-DX-CW"));
            q.setSrx_numeric(n + 1);
            q.setStx_numeric(n + 100);
            q.setSrx(QStringLiteral("MA %1").arg(n));
            q.setStx(QStringLiteral("CT %1").arg(n));
            q.setGrid(QStringLiteral("FN31pr"));
            q.setLatitude(41.5 + n * 0.25);
            q.setLongitude(-72.75 - n * 0.5);
            q.setDistance(100.5 * n + 3);
            q.setMy_grid(QStringLiteral("FN42"));
            q.setMy_call(QStringLiteral("W1AW"));
            q.setMy_rig(QStringLiteral("IC-7300"));
            q.setExt_val_1(QStringLiteral("Middlesex"));
            q.setExt_val_2(QStringLiteral("MA"));
            // Holds no "NAME:value" item, because such items are moved to elements of their own on
            // export.
            q.setComments(QStringLiteral("Nice QSO number %1").arg(n));
            q.setEmail(QStringLiteral("k%1@example.org").arg(n));
            q.setUrl(QStringLiteral("https://example.org/k%1").arg(n));
        }));
    }
    const QString path = folder + QStringLiteral("/round.adx");
    ASSERT_TRUE(adx->writeXMLLogtoUrl(path, written, false, false).failure.isEmpty());
    EXPECT_EQ(xmllint(path), 0);
    ADIF_ADX::ImportOutcome outcome;
    // Duplicates are rejected here, so adding all 12 also shows that none of these contacts is
    // mistaken for another.
    EXPECT_EQ(adx->parseFileAtUrl(path, false, true, &outcome), 12);
    drainJobs();
    ASSERT_EQ(outcome.added, 12);

    for (const QSORecord &original : written) {
        SCOPED_TRACE(original->call().toStdString());
        const QSORecord read = loggedCall(original->call());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->qso_start(), original->qso_start());
        EXPECT_EQ(read->qso_done(), original->qso_done());
        // A text field set above is checked only if it is listed here too, so a newly mapped field
        // needs both places.
        for (const QSOObject::TextField field :
             {QSOObject::TextField::first_name, QSOObject::TextField::last_name, QSOObject::TextField::city,
              QSOObject::TextField::state, QSOObject::TextField::county, QSOObject::TextField::band_tx,
              QSOObject::TextField::band_rx, QSOObject::TextField::mode, QSOObject::TextField::satellite,
              QSOObject::TextField::rst_sent, QSOObject::TextField::rst_received, QSOObject::TextField::qsl_via,
              QSOObject::TextField::qsl_sent, QSOObject::TextField::qsl_received,
              QSOObject::TextField::dxcc_country, QSOObject::TextField::cq_zone, QSOObject::TextField::iota,
              QSOObject::TextField::itu, QSOObject::TextField::sota, QSOObject::TextField::my_sota,
              QSOObject::TextField::pota, QSOObject::TextField::my_pota, QSOObject::TextField::wwff,
              QSOObject::TextField::my_wwff, QSOObject::TextField::skcc, QSOObject::TextField::ten_ten,
              QSOObject::TextField::contest_id, QSOObject::TextField::srx, QSOObject::TextField::stx,
              QSOObject::TextField::grid, QSOObject::TextField::my_grid, QSOObject::TextField::my_call,
              QSOObject::TextField::my_rig, QSOObject::TextField::ext_val_1, QSOObject::TextField::ext_val_2,
              QSOObject::TextField::comments, QSOObject::TextField::email, QSOObject::TextField::url})
            EXPECT_EQ(read->text(field), original->text(field)) << QSOObject::textFieldName(field).toStdString();
        // Doubles are compared exactly, so the export has to write enough digits for each value to
        // read back as the same number.
        EXPECT_EQ(read->tx_frequency(), original->tx_frequency());
        EXPECT_EQ(read->rx_frequency(), original->rx_frequency());
        EXPECT_EQ(read->power(), original->power());
        EXPECT_EQ(read->azimuth(), original->azimuth());
        EXPECT_EQ(read->elevation(), original->elevation());
        EXPECT_EQ(read->distance(), original->distance());
        EXPECT_EQ(read->latitude(), original->latitude());
        EXPECT_EQ(read->longitude(), original->longitude());
        EXPECT_EQ(read->dxcc_id(), original->dxcc_id());
        EXPECT_EQ(read->srx_numeric(), original->srx_numeric());
        EXPECT_EQ(read->stx_numeric(), original->stx_numeric());
    }
}

} // namespace
