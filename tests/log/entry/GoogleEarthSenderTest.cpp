/*
 * Checks that a spotted station becomes a KML placemark, is stored as a file and is handed to a
 * program that opens KML. The KML is parsed back and compared by element path, so the tests do not
 * depend on its layout. The sender runs against replaced services: the fixture supplies the folder
 * and the answers about handlers and opening, and records what the sender asks, opens and reports.
 * Its callbacks read the fixture's members at the moment of the call, so a test can change the
 * answers between two sends. Results are judged by the returned path, the recorded lists and the
 * files on disk.
 */
#include "log/entry/GoogleEarthPlacemark.h"
#include "log/entry/GoogleEarthSender.h"

#include "records/DXSpotObject.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// The texts of the document's elements by their path ("kml/Document/name"),
// or the reader's error.
struct ReadKml
{
    // Elements that share a path share one entry, so two placemarks in one document would have
    // their names joined together.
    QMap<QString, QString> texts;
    QString error;
};

// Keeps a stack of open element names: a start element pushes, an end element pops, and text is
// filed under the names joined with "/". For example, text inside name inside Placemark lands
// under "kml/Document/Placemark/name".
ReadKml readKml(const QByteArray &kml)
{
    ReadKml read;
    QXmlStreamReader xml(kml);
    QStringList path;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // The path is empty only at the root element, so the namespace is checked once for the
            // whole document.
            if (path.isEmpty() && xml.namespaceUri() != QLatin1String("http://www.opengis.net/kml/2.2"))
                read.error = QStringLiteral("not in the KML 2.2 namespace");
            path << xml.name().toString();
        } else if (xml.isEndElement()) {
            // The reader reports an end element only for one that was started, so there is a name
            // to remove.
            path.removeLast();
        } else if (xml.isCharacters() && !xml.isWhitespace()) {
            // Appended rather than assigned, because the reader may deliver one text in several
            // pieces, for instance around a CDATA section. Pieces of pure whitespace are left out,
            // which drops the indentation between elements.
            read.texts[path.join(QLatin1Char('/'))] += xml.text().toString();
        }
    }
    // A malformed document also ends the loop, since atEnd() turns true on an error. The parse
    // error then replaces a namespace error noted earlier.
    if (xml.hasError())
        read.error = xml.errorString();
    return read;
}

TEST(GoogleEarthPlacemarkTest, WritesEscapedTextsAndCoordinatesInAnyLocale)
{
    // A default-constructed QLocale is the current default, kept here so it can be put back for
    // the tests that follow.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // "12,5"
    GoogleEarthPlacemark placemark;
    // Holds the characters XML must escape, plus U+0001, which XML 1.0 does not allow even when
    // escaped. The expected name below is therefore the same text without that last character.
    placemark.call = QStringLiteral("VK2<&>\"X'\x01");
    // "]]>" would close a CDATA section early and may not stand unescaped in plain text, so it has
    // to survive either way of writing.
    placemark.description = QStringLiteral("Lord Howe & <Norfolk>]]>");
    placemark.latitude = -31.5;
    placemark.longitude = 159.0775;
    const ReadKml kml = readKml(placemark.toKml());
    // Restored before the first ASSERT, which leaves the test on failure and would otherwise leave
    // the German locale set.
    QLocale::setDefault(previous);

    ASSERT_TRUE(kml.error.isEmpty()) << kml.error.toStdString();
    EXPECT_EQ(kml.texts.value("kml/Document/Placemark/name"), QStringLiteral("VK2<&>\"X'"));
    EXPECT_EQ(kml.texts.value("kml/Document/Placemark/description"), placemark.description);
    // KML puts longitude before latitude, then the altitude. Both angles carry six decimals with a
    // point, so 159.0775 is written as 159.077500 and the German decimal comma must not appear.
    EXPECT_EQ(kml.texts.value("kml/Document/Placemark/Point/coordinates"), QStringLiteral("159.077500,-31.500000,0"));
    EXPECT_EQ(kml.texts.value("kml/Document/Placemark/LookAt/latitude"), QStringLiteral("-31.500000"));
    EXPECT_EQ(kml.texts.value("kml/Document/Placemark/LookAt/longitude"), QStringLiteral("159.077500"));
    EXPECT_EQ(kml.texts.value("kml/Document/Placemark/LookAt/range"), QStringLiteral("1500"));
    EXPECT_EQ(kml.texts.value("kml/Document/Placemark/LookAt/tilt"), QStringLiteral("45"));
}

// The desktop as the sender sees it: which programs open KML, what was
// opened, what the status line and the speaker were told.
class GoogleEarthSenderTest : public ::testing::Test
{
protected:
    // The callbacks capture the fixture, so the sender must not outlive it. The folder is copied
    // here and is fixed from then on, while handlers and openSucceeds are read anew at each call.
    GoogleEarthSender makeSender()
    {
        GoogleEarthSender::Services services;
        services.folder = folder;
        services.handlersForType = [this](const QString &type) {
            askedTypes << type;
            return handlers;
        };
        services.openFile = [this](const QString &path) {
            opened << path;
            return openSucceeds;
        };
        services.showStatus = [this](const QString &text) { status << text; };
        services.beep = [this] { ++beeps; };
        return GoogleEarthSender(std::move(services));
    }

    static DXSpotObject station(const QString &call, double latitude, double longitude)
    {
        DXSpotObject spot;
        spot.combinedCallsign = call;
        spot.dxcc_country = QStringLiteral("Lord Howe Island");
        spot.latitude = latitude;
        spot.longitude = longitude;
        return spot;
    }

    // Only the name is built here; "Cached Data" itself is not created, so a test can see whether
    // the sender made the folder.
    QString folder = TestEnvironment::makeTempDir(QStringLiteral("google-earth")) + QStringLiteral("/Cached Data");
    QStringList handlers{QStringLiteral("google-earth-pro.desktop")};
    bool openSucceeds = true;
    QStringList askedTypes;
    QStringList opened;
    QStringList status;
    int beeps = 0;
};

TEST_F(GoogleEarthSenderTest, WritesThePlacemarkIntoTheCacheFolderAndOpensIt)
{
    GoogleEarthSender sender = makeSender();
    // A call with "/" and ".." stays one file inside the folder.
    const QString path = sender.send(station(QStringLiteral("VK9/../L"), -31.5, 159.0775));

    ASSERT_FALSE(path.isEmpty());
    // Had the ".." in the call been taken as a path step, the file would lie in another folder
    // than the one given.
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(folder).absolutePath());
    EXPECT_TRUE(path.endsWith(QLatin1String(".kml")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const ReadKml kml = readKml(file.readAll());
    EXPECT_TRUE(kml.error.isEmpty());
    // Only the file name is adapted to the file system; the placemark still shows the call as it
    // was spotted.
    EXPECT_EQ(kml.texts.value("kml/Document/Placemark/name"), QStringLiteral("VK9/../L"));
    // Comparing the whole list also proves that the handlers were asked for once, and with the KML
    // media type.
    EXPECT_EQ(askedTypes, QStringList{QStringLiteral("application/vnd.google-earth.kml+xml")});
    EXPECT_EQ(opened, QStringList{path});
    EXPECT_TRUE(status.isEmpty());
    EXPECT_EQ(beeps, 0);
}

TEST_F(GoogleEarthSenderTest, UnknownPositionBeepsAndWritesNothing)
{
    GoogleEarthSender sender = makeSender();
    // Latitude 0 with longitude 0 counts as no position. The folder must not exist afterwards, so
    // this is decided before anything is created on disk.
    EXPECT_TRUE(sender.send(station(QStringLiteral("K1ABC"), 0, 0)).isEmpty());
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(QDir(folder).exists());
}

// Nothing that opens KML, or a program that does not start: the operator
// hears once, the placemark stays, and a success in between lets the next
// failure be told again.
TEST_F(GoogleEarthSenderTest, MissingHandlerIsToldOnceAndKeepsThePlacemark)
{
    struct Case
    {
        const char *name;
        QStringList handlers;
        bool openSucceeds;
        // Without a handler the sender must not try to open at all, so openSucceeds has no effect
        // in the first case.
        bool opensAttempted;
    };
    for (const Case &test : {Case{"no program for the type", {}, true, false},
                             Case{"program does not start", {QStringLiteral("globe.desktop")}, false, true}}) {
        SCOPED_TRACE(test.name);
        handlers = test.handlers;
        openSucceeds = test.openSucceeds;
        status.clear();
        opened.clear();
        // A new sender for each case, so that a failure told in the previous case does not silence
        // this one.
        GoogleEarthSender sender = makeSender();

        const QString first = sender.send(station(QStringLiteral("K1ABC"), 42.5, -71.25));
        // A second failure, for another station, must leave the single message about the first
        // file as it is.
        sender.send(station(QStringLiteral("W1AW"), 41.7, -72.7));
        ASSERT_TRUE(QFile::exists(first));
        EXPECT_EQ(status, QStringList{GoogleEarthSender::noHandlerMessage(first)});
        // Named from the home folder, so the one-line status shows the file.
        EXPECT_TRUE(status.first().contains(QLatin1String(": placemark kept in ~/")));
        EXPECT_TRUE(status.first().endsWith(QLatin1String("/Cached Data/K1ABC.kml")));
        // Being told once limits only the message: with a handler present, both sends still try to
        // open their file.
        EXPECT_EQ(opened.size(), test.opensAttempted ? 2 : 0);

        // One send succeeds and then the failing answers return. The status list grows from one
        // message to two: the success adds none, and the failure after it adds one.
        handlers = QStringList{QStringLiteral("globe.desktop")};
        openSucceeds = true;
        sender.send(station(QStringLiteral("K1ABC"), 42.5, -71.25));
        handlers = test.handlers;
        openSucceeds = test.openSucceeds;
        sender.send(station(QStringLiteral("K1ABC"), 42.5, -71.25));
        EXPECT_EQ(status.size(), 2);
    }
}

TEST_F(GoogleEarthSenderTest, UnwritableFolderIsToldAndNothingOpened)
{
    // A plain file at the folder's path keeps the folder from being created, which fails the write
    // without relying on permissions.
    QFile blocker(folder);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    GoogleEarthSender sender = makeSender();

    EXPECT_TRUE(sender.send(station(QStringLiteral("K1ABC"), 42.5, -71.25)).isEmpty());
    // ASSERT, because first() on an empty list in the next line would be invalid.
    ASSERT_EQ(status.size(), 1);
    EXPECT_TRUE(status.first().startsWith(QLatin1String("Google Earth: could not write")));
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
