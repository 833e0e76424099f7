/*
 * Checks the KML export as bytes on disk, from a single placemark up to cancelled and failed runs.
 * exported() starts an export, drains the jobs, remembers the path in lastPath and returns the
 * file's bytes. expectWellFormed hands that path to xmllint, so it has to follow an exported()
 * call. A failed opening shows in what exportKmlFile returns, while trouble during writing comes
 * up later, as an alert.
 */
#include "log/exchange/KmlExport.h"
#include "tests/log/exchange/AdifJobFixture.h"
#include "tests/support/LogCapture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTimeZone>

namespace {

const QString kIcon = QStringLiteral("https://www.example.org/pics/vlmr_kml.png");

class KmlExportTest : public AdifJobFixture
{
protected:
    void SetUp() override
    {
        AdifJobFixture::SetUp();
        // The lambda reads stationCall when it is called, so a value set after SetUp still reaches
        // the head of the file.
        kml = std::make_unique<KmlExport>(*source, jobHost, *adifImport, *adifExport,
                                          [this] { return stationCall; }, [] { return kIcon; });
    }

    void TearDown() override
    {
        drainJobs();
        kml.reset();
        AdifJobFixture::TearDown();
    }

    // The example contact: N0CALL in England on 14.074 MHz at -2.5/54.1.
    static QSORecord contact(const QString &call, std::function<void(QSOObject &)> edit = {})
    {
        QSOObject qso;
        qso.setCall(call);
        qso.setDxcc_country(QStringLiteral("England"));
        qso.setRx_frequency(14.074);
        qso.setLongitude(-2.5);
        qso.setLatitude(54.1);
        qso.setQso_done(QDateTime(QDate(2024, 3, 5), QTime(9, 7), QTimeZone::utc()));
        // The edit runs after the defaults, so it can overwrite or clear them, and before
        // makeQSORecord takes over the contents.
        if (edit)
            edit(qso);
        return makeQSORecord(std::move(qso));
    }

    QByteArray exported(const QSOList &qsos, const QString &name = QStringLiteral("out.kml"))
    {
        const QString path = folder + QLatin1Char('/') + name;
        // True does not yet mean a finished file; the bytes are read after drainJobs for that
        // reason.
        EXPECT_TRUE(kml->exportKmlFile(path, qsos));
        drainJobs();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        lastPath = path;
        return file.readAll();
    }

    // xmllint's verdict on the last file written; skipped when the program
    // is missing on this machine (scripts/packages.txt installs it).
    void expectWellFormed()
    {
        const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
        // GTEST_SKIP and the ASSERT below leave this helper but not the calling test, though the
        // skip marks the whole test as skipped. The callers have this check as their last step, so
        // nothing runs on after it.
        if (xmllint.isEmpty())
            GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
        QProcess process;
        process.start(xmllint, {QStringLiteral("--noout"), lastPath});
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    QString stationCall = QStringLiteral("N1ABC");
    QString lastPath;
    std::unique_ptr<KmlExport> kml;
};


TEST_F(KmlExportTest, EmptyListGivesHeadAndTailOnly)
{
    const QByteArray file = exported({});
    // The comparison is byte for byte, so the mixed tabs and blanks, and the blanks at line ends,
    // belong to the expected text.
    const QByteArray head = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?> \n"
                                              "                <kml xmlns=\"http://www.opengis.net/kml/2.2\"> \n"
                                              "                <Document> \n"
                                              "                <Style id=\"VLMR_Google_Earth\"> \n"
                                              "\t\t\t\t<Icon>\n"
                                              "\t\t\t\t\t<href>https://www.example.org/pics/vlmr_kml.png</href>\n"
                                              "\t\t\t\t</Icon>\n"
                                              "                </Style>\n"
                                              "                <Folder>\n"
                                              "\t\t\t\t<name>N1ABC's LOG</name>\n"
                                              "\t\t\t\t<description>Vellumar Log in Google Earth</description>\n");
    const QByteArray tail = QByteArrayLiteral("                    </Folder>\n"
                                              "                    </Document>\n"
                                              "                    </kml>\n");
    EXPECT_EQ(file, head + tail);
    EXPECT_EQ(host.statusTexts().last(), QStringLiteral("0 Records Exported to KML from Vellumar.sql"));
    EXPECT_EQ(jobHost.dings, 1);
    expectWellFormed();
}

TEST_F(KmlExportTest, PlacemarkOfTheExampleContact)
{
    const std::optional<QByteArray> placemark = KmlExport::exportKmlQSO(*contact(QStringLiteral("N0CALL")));
    ASSERT_TRUE(placemark);
    // KML puts longitude before latitude, followed by the height, here 0. Coordinates have six
    // decimals and the frequency five, so 14.074 reads 14.07400. With no first name two blanks
    // stand after Name:, with one set a single blank.
    EXPECT_EQ(*placemark, QByteArrayLiteral("\t\t\t<Placemark>\n"
                                            "\t\t\t\t<name>N0CALL</name>\n"
                                            "\t\t\t\t<Point><coordinates>-2.500000,54.100000,0</coordinates></Point>\n"
                                            "\t\t\t\t<description><![CDATA[Worked: 2024-03-05 09:07:00 +0000<br>"
                                            "Frequency: 14.07400 MHz<br>DXCC: England<br>Name:  ]]></description>\n"
                                            "\t\t\t\t<styleUrl>#VLMR_Google_Earth</styleUrl>\n"
                                            "\t\t\t</Placemark>\n"));
    // No end time: the worked text is empty.
    const std::optional<QByteArray> undone =
        KmlExport::exportKmlQSO(*contact(QStringLiteral("N0CALL"), [](QSOObject &q) { q.setQso_done({}); }));
    ASSERT_TRUE(undone);
    EXPECT_TRUE(undone->contains("Worked: <br>"));
}

// Contacts without a call or an entity name give no placemark, are logged
// and still count.
TEST_F(KmlExportTest, ContactsWithoutEntityAreCountedButNotPlaced)
{
    LogCapture log;
    // The second contact loses its country and the third has no call, so one placemark stands
    // against the three records of the status text.
    const QByteArray file = exported({contact(QStringLiteral("N0CALL")),
                                      contact(QStringLiteral("K1XX"), [](QSOObject &q) { q.setDxcc_country({}); }),
                                      contact(QString())});
    EXPECT_EQ(file.count("<Placemark>"), 1);
    EXPECT_FALSE(file.contains("K1XX"));
    EXPECT_TRUE(log.contains(QStringLiteral("exportKmlQSO:Cannot Export, Missing DXCC Country:[]")));
    EXPECT_TRUE(log.contains(QStringLiteral("exportKmlQSO:Cannot Export, Missing Call Sign:[]")));
    EXPECT_EQ(host.statusTexts().last(), QStringLiteral("3 Records Exported to KML from Vellumar.sql"));
    expectWellFormed();
}

// Calls, names and the own call holding markup stay text: names are escaped
// and a "]]>" in the description splits its CDATA section.
TEST_F(KmlExportTest, MarkupInTextsKeepsTheDocumentWellFormed)
{
    stationCall = QStringLiteral("A&B<1>");
    const QByteArray file = exported({contact(QStringLiteral("K1&]]>X"), [](QSOObject &q) {
        q.setFirst_name(QStringLiteral("Jo ]]> & <b>"));
        q.setDxcc_country(QStringLiteral("Trinidad & Tobago"));
    })});
    EXPECT_TRUE(file.contains("<name>A&amp;B&lt;1&gt;'s LOG</name>"));
    EXPECT_TRUE(file.contains("<name>K1&amp;]]&gt;X</name>"));
    // A CDATA section ends at the first ]]>, so the text is cut after ]] and a new section begins
    // with the bracket. In the next check a]]>b]]> becomes three sections holding a]], >b]] and >,
    // which a parser joins to the original text. Ampersands and other angle brackets need no
    // escaping inside.
    EXPECT_TRUE(file.contains("Name: Jo ]]]]><![CDATA[> & <b>]]></description>"));
    EXPECT_EQ(KmlExport::cdataSection(QStringLiteral("a]]>b]]>")),
              QStringLiteral("<![CDATA[a]]]]><![CDATA[>b]]]]><![CDATA[>]]>"));
    expectWellFormed();
}

TEST_F(KmlExportTest, EscapeStillEndsTheDocumentWithItsTail)
{
    // With Escape pressed at the first check, one of the three contacts is in the file and the
    // status text counts that one. The tail must still follow, or the Folder, Document and kml
    // elements would stay open.
    jobHost.pressEscapeAtCheck(0);
    const QByteArray file =
        exported({contact(QStringLiteral("N0CALL")), contact(QStringLiteral("N1CALL")), contact(QStringLiteral("N2CALL"))});
    EXPECT_EQ(file.count("<Placemark>"), 1);
    EXPECT_TRUE(file.endsWith("</kml>\n"));
    EXPECT_EQ(jobHost.cancelMessages, QStringList{QStringLiteral("Stopped Exporting QSOs to KML")});
    EXPECT_EQ(host.statusTexts().last(), QStringLiteral("1 Records Exported to KML from Vellumar.sql"));
    expectWellFormed();
}

// A file that cannot be opened or written is told to the user, not only logged.
TEST_F(KmlExportTest, FailedOpenAndWriteAreToldToTheUser)
{
    EXPECT_FALSE(kml->exportKmlFile(folder + QStringLiteral("/no/such/folder/out.kml"), {contact("N0CALL")}));
    drainJobs();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, QStringLiteral("KML Export Failed"));

    // On Linux /dev/full can be opened but fails writes as if the disk were full, so the call
    // returns true and the failure comes up in the job. Where the device is absent, the skip comes
    // after the first half has run.
    const QFileInfo full(QStringLiteral("/dev/full"));
    if (!full.exists() || full.isFile())
        GTEST_SKIP() << "no /dev/full";
    ASSERT_TRUE(kml->exportKmlFile(full.filePath(), {contact("N0CALL")}));
    drainJobs();
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts.last().message, QStringLiteral("KML Export Failed"));
    // Neither failure dings, unlike a finished export.
    EXPECT_EQ(jobHost.dings, 0);
}

} // namespace
