/*
 * Checks the reader that turns XML into model objects while it streams through the document. A
 * dictionary maps element names to class names, and the registry filled by registerClass maps
 * those to a field table. The start tag of a mapped element creates an object, and the text of a
 * child element found in the table goes to that field's setter. So registration and dictionary
 * have to come before the parse. The later tests cover what makes a parse fail: broken markup,
 * refused entities and the configured limits.
 */
#include "core/XMLReaderSAX.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// A station record as a callbook would send it: CALL and NAME fields, and a
// nested ADDR block whose own children are fields too.
class TestStation : public XMLModelObject
{
public:
    QString call;
    // Not empty, so that a test can tell a setter that never ran from one that was given an empty
    // text.
    QString name = QStringLiteral("default name");
    QString street;
    QString addr;
    int setCalls = 0;

    // Describes the class to the reader: element name, setter name and the function that stores
    // the text. The static is built on the first call and then shared, so SetUp and modelClass()
    // hand out the same table.
    static const XMLModelClass &xmlClass()
    {
        static const XMLModelClass modelClass =
            XMLModelClassBuilder<TestStation>(QStringLiteral("TestStation"))
                .field(QStringLiteral("CALL"), QStringLiteral("setCall"),
                       [](TestStation &o, const QString &t) { o.call = t; ++o.setCalls; })
                .field(QStringLiteral("NAME"), QStringLiteral("setName"),
                       [](TestStation &o, const QString &t) { o.name = t; ++o.setCalls; })
                .field(QStringLiteral("ADDR"), QStringLiteral("setAddr"),
                       [](TestStation &o, const QString &t) { o.addr = t; ++o.setCalls; })
                .field(QStringLiteral("STREET"), QStringLiteral("setStreet"),
                       [](TestStation &o, const QString &t) { o.street = t; ++o.setCalls; })
                // Declared, but its setter name is one the class does not have.
                .field(QStringLiteral("LOST"), QStringLiteral("setNothing"), nullptr)
                .build();
        return modelClass;
    }
    const XMLModelClass &modelClass() const override { return xmlClass(); }
};

class XMLReaderSAXTest : public ::testing::Test
{
protected:
    // Runs before each test, so registering the same class again has to be harmless.
    void SetUp() override { XMLModelObject::registerClass(TestStation::xmlClass()); }

    // Parses with STATION (and optionally CALL) mapped to TestStation.
    bool parse(const QByteArray &xml, bool callIsModel = false)
    {
        QHash<QString, QString> map{{QStringLiteral("STATION"), QStringLiteral("TestStation")}};
        if (callIsModel)
            map.insert(QStringLiteral("CALL"), QStringLiteral("TestStation"));
        // Has to be set before the parse, which looks up element names in it.
        reader.setModelObjectDictionary(map);
        return reader.parseXMLData(xml, &error);
    }

    // The cast is not checked at run time. It holds because the dictionaries in these tests name
    // no other registered class; the index has to be below the number of parsed objects.
    TestStation &station(int index)
    {
        return static_cast<TestStation &>(*reader.parsedModelObjects().at(index));
    }

    XMLReaderSAX reader;
    XMLReaderSAX::ParseError error;
};


TEST_F(XMLReaderSAXTest, FillsObjectsInDocumentOrder)
{
    // OTHER is not in the dictionary and leaves no object. The second record has no NAME and shows
    // the default, so nothing carries over from the first.
    ASSERT_TRUE(parse("<?xml version=\"1.0\"?><DB><STATION><CALL>W1AW</CALL><NAME>Hiram</NAME></STATION>"
                      "<OTHER>ignored</OTHER><STATION><CALL>K1ABC</CALL></STATION></DB>"));
    ASSERT_EQ(reader.parsedModelObjects().size(), 2);
    EXPECT_EQ(station(0).call, "W1AW");
    EXPECT_EQ(station(0).name, "Hiram");
    EXPECT_EQ(station(1).call, "K1ABC");
    EXPECT_EQ(station(1).name, "default name");
}

TEST_F(XMLReaderSAXTest, EmptyChildrenCallNoSetter)
{
    // Both forms of an empty element, with an end tag and self-closing, count as no text at all.
    ASSERT_TRUE(parse("<STATION><CALL></CALL><NAME/></STATION>"));
    ASSERT_EQ(reader.parsedModelObjects().size(), 1);
    EXPECT_EQ(station(0).setCalls, 0);
    EXPECT_EQ(station(0).name, "default name");
}

TEST_F(XMLReaderSAXTest, TextArrivesExactlyWithCdataAndReferencesJoined)
{
    // The parser may deliver this text in several pieces, around the references and the CDATA
    // section. The setter has to get them joined, with line feed and outer blanks kept; &#65; is
    // the letter A.
    ASSERT_TRUE(parse("<STATION><NAME>\n  Jo &amp; <![CDATA[<Ann>]]> &#65;  </NAME>"
                      "<CALL> W1AW </CALL></STATION>"));
    EXPECT_EQ(station(0).name, "\n  Jo & <Ann> A  ");
    EXPECT_EQ(station(0).call, " W1AW ");
}

TEST_F(XMLReaderSAXTest, AttributesKeptUnderPlainAndElementQualifiedNames)
{
    // The plain key "version" is written twice, first 1 and then 2, and the last one wins. The
    // keys with the element name in front keep both values apart.
    ASSERT_TRUE(parse("<DB><STATION version=\"1\"><CALL version=\"2\" src=\"x\">W1AW</CALL></STATION>"
                      "<between id=\"7\"/><STATION/></DB>"));
    ASSERT_EQ(reader.parsedModelObjects().size(), 2);
    const auto &attributes = *station(0).rawAttributes();
    EXPECT_EQ(attributes.value("version"), "2");
    EXPECT_EQ(attributes.value("STATION.version"), "1");
    EXPECT_EQ(attributes.value("CALL.version"), "2");
    EXPECT_EQ(attributes.value("CALL.src"), "x");
    // The element between the two records still belongs to the first.
    EXPECT_EQ(attributes.value("between.id"), "7");
    // A record without attributes has no attribute map at all, rather than an empty one.
    EXPECT_FALSE(station(1).rawAttributes().has_value());
}

TEST_F(XMLReaderSAXTest, RootModelElementWithoutChildrenGivesOneDefaultObject)
{
    ASSERT_TRUE(parse("<STATION/>"));
    ASSERT_EQ(reader.parsedModelObjects().size(), 1);
    EXPECT_EQ(station(0).call, "");
    EXPECT_EQ(station(0).name, "default name");
}

TEST_F(XMLReaderSAXTest, ElementThatIsChildAndModelStartsNewObjectThatTakesTheText)
{
    // CALL is a field of STATION and also mapped to a class. The mapping wins: its start tag opens
    // a second object, and W1AW goes there while the first object's call stays empty.
    ASSERT_TRUE(parse("<STATION><CALL>W1AW</CALL></STATION>", /*callIsModel=*/true));
    ASSERT_EQ(reader.parsedModelObjects().size(), 2);
    EXPECT_EQ(station(0).call, "");
    EXPECT_EQ(station(1).call, "W1AW");
}

TEST_F(XMLReaderSAXTest, NestedDeclaredChildrenDeliverOnlyTheInnerText)
{
    // STREET lies inside ADDR and both are fields. Only STREET is delivered; "outer" before it and
    // "tail" after it are both dropped, so setAddr leaves nothing behind.
    ASSERT_TRUE(parse("<STATION><ADDR>outer<STREET>Main St</STREET>tail</ADDR><LOST>gone</LOST>"
                      "<NAME>Ann</NAME></STATION>"));
    EXPECT_EQ(station(0).street, "Main St");
    EXPECT_EQ(station(0).addr, "");
    // A declared field whose setter the class lacks drops its text and does not
    // stop later fields.
    EXPECT_EQ(station(0).name, "Ann");
}

TEST_F(XMLReaderSAXTest, PrefixedNamesAreTakenAsWritten)
{
    // No namespace is resolved: the dictionary key has to carry the prefix just as the document
    // writes it. The error argument may be left out.
    reader.setModelObjectDictionary({{QStringLiteral("q:STATION"), QStringLiteral("TestStation")}});
    ASSERT_TRUE(reader.parseXMLData("<q:STATION><CALL>W1AW</CALL></q:STATION>"));
    ASSERT_EQ(reader.parsedModelObjects().size(), 1);
    EXPECT_EQ(station(0).call, "W1AW");
}

TEST_F(XMLReaderSAXTest, UnregisteredClassIsSkipped)
{
    // A class name that nobody registered is no parse error; the element just yields no object.
    reader.setModelObjectDictionary({{QStringLiteral("STATION"), QStringLiteral("NoSuchClass")}});
    ASSERT_TRUE(reader.parseXMLData("<STATION><CALL>W1AW</CALL></STATION>"));
    EXPECT_TRUE(reader.parsedModelObjects().isEmpty());
}

TEST_F(XMLReaderSAXTest, TruncatedDocumentFailsWithLineAndColumn)
{
    LogCapture log;
    EXPECT_FALSE(parse("<DB>\n<STATION><CALL>W1AW</CALL>\n<NAME>An"));
    EXPECT_NE(error.code, 0);
    EXPECT_EQ(error.line, 3);
    EXPECT_GT(error.column, 1);
    EXPECT_TRUE(log.hasLineStartingWith("XMLReaderSAX:parseErrorOccurred: ["));
    EXPECT_TRUE(log.contains("Line: [3], Column: ["));
}

TEST_F(XMLReaderSAXTest, MismatchedTagsFail)
{
    EXPECT_FALSE(parse("<STATION><CALL>W1AW</NAME></STATION>"));
    EXPECT_FALSE(error.description.isEmpty());
}

TEST_F(XMLReaderSAXTest, NoInputFailsSilently)
{
    // An empty buffer and a missing file return false without a log line, unlike malformed XML,
    // which is logged.
    LogCapture log;
    EXPECT_FALSE(parse(QByteArray()));
    EXPECT_FALSE(reader.parseXMLFileAtURL(TestEnvironment::home() + "/no-such-file.xml"));
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(XMLReaderSAXTest, EntityDeclarationsAndUnknownEntitiesAreRefused)
{
    const QByteArray documents[] = {
        // External entity: would read a local file.
        "<?xml version=\"1.0\"?><!DOCTYPE STATION [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]>"
        "<STATION><CALL>&xxe;</CALL></STATION>",
        // Entity expansion bomb.
        "<?xml version=\"1.0\"?><!DOCTYPE STATION [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
        "<STATION><CALL>&c;</CALL></STATION>",
        // Reference to an entity declared nowhere.
        "<STATION><CALL>&nowhere;</CALL></STATION>",
        // Reference to an external DTD that would declare it.
        "<?xml version=\"1.0\"?><!DOCTYPE STATION SYSTEM \"http://127.0.0.1:1/x.dtd\">"
        "<STATION><CALL>&remote;</CALL></STATION>",
    };
    // Reader and log are new for each document, so an error line from an earlier one cannot
    // satisfy the check.
    for (const QByteArray &document : documents) {
        LogCapture log;
        XMLReaderSAX fresh;
        fresh.setModelObjectDictionary({{QStringLiteral("STATION"), QStringLiteral("TestStation")}});
        XMLReaderSAX::ParseError refused;
        EXPECT_FALSE(fresh.parseXMLData(document, &refused)) << document.constData();
        EXPECT_TRUE(log.hasLineStartingWith("XMLReaderSAX:parseErrorOccurred:")) << document.constData();
        // Objects created before the error may still be in the list. "root" is a name found in a
        // Unix passwd file, so its absence shows that the file's content did not get in.
        for (const auto &object : fresh.parsedModelObjects())
            EXPECT_FALSE(static_cast<TestStation &>(*object).call.contains("root")) << document.constData();
    }
}

TEST_F(XMLReaderSAXTest, PlainDoctypeIsAccepted)
{
    // A DOCTYPE alone is fine; what gets refused above is entities.
    ASSERT_TRUE(parse("<?xml version=\"1.0\"?><!DOCTYPE STATION><STATION><CALL>W1AW</CALL></STATION>"));
    EXPECT_EQ(station(0).call, "W1AW");
}

TEST_F(XMLReaderSAXTest, LimitsRefuseOversizedInput)
{
    XMLReaderSAX::Limits limits;
    // The documents below go past these in turn: over 300 bytes against 200, STATION as the fifth
    // level against 4, 11 characters against 10, and a third object against 2.
    limits.maxBytes = 200;
    limits.maxDepth = 4;
    limits.maxElementTextLength = 10;
    limits.maxModelObjects = 2;
    const QByteArray documents[] = {
        "<STATION><CALL>" + QByteArray(300, 'A') + "</CALL></STATION>",
        "<a><b><c><d><STATION/></d></c></b></a>",
        "<STATION><CALL>AAAAAAAAAAA</CALL></STATION>",
        "<DB><STATION/><STATION/><STATION/></DB>",
    };
    for (const QByteArray &document : documents) {
        LogCapture log;
        XMLReaderSAX bounded(limits);
        bounded.setModelObjectDictionary({{QStringLiteral("STATION"), QStringLiteral("TestStation")}});
        EXPECT_FALSE(bounded.parseXMLData(document)) << document.left(40).constData();
        EXPECT_TRUE(log.hasLineStartingWith("XMLReaderSAX:parseErrorOccurred:"));
    }
    XMLReaderSAX bounded(limits);
    bounded.setModelObjectDictionary({{QStringLiteral("STATION"), QStringLiteral("TestStation")}});
    // Sits exactly on two limits, with CALL at depth 4 and 10 characters of text, which shows that
    // a limit itself is still allowed.
    EXPECT_TRUE(bounded.parseXMLData("<a><b><STATION><CALL>AAAAAAAAAA</CALL></STATION></b></a>"));
}

TEST_F(XMLReaderSAXTest, ReadsAFile)
{
    const QString path = TestEnvironment::makeTempDir("xmlreader") + "/station.xml";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<STATION><CALL>W1AW</CALL></STATION>");
    // QFile buffers writes, so the file has to be closed before the reader opens it.
    file.close();
    reader.setModelObjectDictionary({{QStringLiteral("STATION"), QStringLiteral("TestStation")}});
    ASSERT_TRUE(reader.parseXMLFileAtURL(path));
    EXPECT_EQ(station(0).call, "W1AW");
}

} // namespace
