/*
 * Checks how a Radio takes the text lines its radio sends. A line enters parseRadioStream() on the
 * run queue, its first letter gives its kind, and a status line goes by its object word to the
 * parser set with setStatusObjectHandler(), with a flag telling whether it names this client's own
 * handle. Property changes and messages are heard on the main queue, so feed() drains it before a
 * test looks. StatusTokenTables and StatusKeyWalk, which turn key=value text into codes and typed
 * values, are tested by themselves; the last test uses a real connection to a Python fake.
 */
#include "sdr/radio/Radio.h"

#include "platform/DispatchQueue.h"
#include "sdr/link/SdrNotificationCenter.h"
#include "sdr/radio/StatusKeyWalk.h"
#include "sdr/radio/StatusScanner.h"
#include "sdr/radio/StatusTokenTables.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PythonTestServer.h"
#include "tests/support/TestWait.h"

#include <QTcpServer>
#include <gtest/gtest.h>

class QuietDelegate : public RadioDelegate
{
public:
    void radioConnectionStateChange(Radio &, int state) override { states.push_back(state); }
    std::vector<int> states;
};

namespace {

std::shared_ptr<RadioInstance> dispatchTestRecord(int port)
{
    auto record = std::make_shared<RadioInstance>(QStringLiteral("127.0.0.1"), port, QStringLiteral("FLEX-6600"),
                                                  QStringLiteral("1234-5678-9ABC-DEF0"), QStringLiteral("Fake"));
    record->applyVersion(QStringLiteral("3.3.28.0"));
    return record;
}

// The system picks a free port, and the server closes it on return, so that a connection to that
// port is refused rather than left open.
quint16 dispatchTestClosedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Every notification of one name, heard on the main queue.
struct HeardRadioMessages
{
    explicit HeardRadioMessages(const QString &name)
    {
        token = SdrNotificationCenter::defaultCenter().addObserver(name, [this](const SdrNotification &note) {
            // The pointer form of any_cast gives null for another type instead of throwing, so an
            // object of the wrong type shows up in the list as not text.
            const QString *text = std::any_cast<QString>(&note.object);
            objects << (text ? *text : QStringLiteral("<not text>"));
        });
    }
    ~HeardRadioMessages() { SdrNotificationCenter::defaultCenter().removeObserver(token); }
    SdrNotificationCenter::Token token;
    QStringList objects;
};

// A walk over a table whose every key reads as the given reader, what it applied.
QStringList walked(const QString &text, const StatusTokenTable &table, StatusValueReader reader)
{
    StatusScanner scanner(text);
    QStringList applied;
    StatusKeyWalk::walk(
        scanner, table, [reader](int) { return reader; },
        [&](int code, const StatusValue &value) {
            // Applied values become code=value, so slices=4 read as Integer is noted as 1=4;
            // readers other than Integer and Double are shown by value.text.
            applied << QStringLiteral("%1=%2").arg(code).arg(
                reader == StatusValueReader::Integer ? QString::number(value.integer)
                : reader == StatusValueReader::Double ? QString::number(value.number)
                                                      : value.text);
        },
        QStringLiteral("walkTest"));
    return applied;
}

} // namespace

// A radio whose connection never comes up, lines fed on its queue by hand.
class RadioLineDispatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        radio = Radio::create(dispatchTestRecord(4992), QStringLiteral("127.0.0.1"), dispatchTestClosedPort(), delegate,
                              QStringLiteral("Vellumar"));
        ASSERT_TRUE(radio);
        // Waits until the connection attempt has reported a state, so that it does not mix with
        // the lines fed later.
        ASSERT_TRUE(TestWait::until([&] { return !delegate->states.empty(); }));
    }
    void TearDown() override { radio->close(); }
    void feed(const QStringList &lines)
    {
        // The lines are parsed on the radio's run queue in one job. sync() returns when the last
        // line is parsed, and only then can the main queue hold all that the lines posted, so the
        // drain comes second.
        radio->radioRunQueue()->sync([&] {
            for (const QString &line : lines)
                radio->parseRadioStream(line);
        });
        ASSERT_TRUE(DispatchQueue::main()->drain());
    }
    // Records what each object word's parser is handed.
    QStringList &handOn(StatusObject object)
    {
        radio->setStatusObjectHandler(object, [this, object](const QString &rest, bool selfStatus) {
            std::lock_guard lock(mutex);
            // Both texts are put in by one arg() call, so a percent sign in rest is not taken for
            // a placeholder. An entry reads like 6:self:0 RF_frequency=14.1, with 6 for Slice.
            handed << QStringLiteral("%1:%2:%3").arg(int(object)).arg(selfStatus ? "self" : "other", rest);
        });
        return handed;
    }

    std::shared_ptr<QuietDelegate> delegate = std::make_shared<QuietDelegate>();
    std::shared_ptr<Radio> radio;
    std::mutex mutex;
    QStringList handed;
};

TEST_F(RadioLineDispatchTest, HandleVersionAndMessageLinesPublishInOrder)
{
    QStringList heard;
    // Connected without a context object, the lambda runs on the thread that emits, so the check
    // inside proves that changes are published on the main thread.
    QObject::connect(radio.get(), &RadioStateModel::propertyDidChange, [&](const QString &name) {
        EXPECT_TRUE(DispatchQueue::isMainThread());
        heard << name;
    });
    HeardRadioMessages messages(QStringLiteral("com.quenbrysoftware.flex.connected_radio_message"));
    handOn(StatusObject::Slice);
    LogCapture log;
    // The H line has to come before the S lines: 1A2B3C4D then matches the first one, self, and
    // 2B3C4D5E does not, other. The message without a bar is still posted, with an empty text.
    feed({QStringLiteral("V1.4.0.0"), QStringLiteral("H1A2B3C4D"), QStringLiteral("S1A2B3C4D|slice 0 RF_frequency=14.1"),
          QStringLiteral("S2B3C4D5E|slice 1 in_use=0"), QStringLiteral("M10000001|Radio is hot"),
          QStringLiteral("M10000002")});
    EXPECT_EQ(radio->apiVersion(), QStringLiteral("V1.4.0.0"));
    EXPECT_EQ(radio->apiHandle(), QStringLiteral("1A2B3C4D"));
    EXPECT_EQ(radio->clientHandle(), QStringLiteral("0x1A2B3C4D"));
    EXPECT_EQ(heard, (QStringList{QStringLiteral("apiVersion"), QStringLiteral("apiHandle"),
                                  QStringLiteral("clientHandle")}));
    EXPECT_EQ(handed, (QStringList{QStringLiteral("6:self:0 RF_frequency=14.1"), QStringLiteral("6:other:1 in_use=0")}));
    EXPECT_EQ(messages.objects, (QStringList{QStringLiteral("Radio is hot"), QString()}));
    EXPECT_TRUE(log.contains(QStringLiteral("Radio:parseMessageType:seqNumAsString:[10000001] [Radio is hot]")));
    EXPECT_TRUE(log.contains(QStringLiteral("Radio:parseVersionType:[V1.4.0.0]")));
}

TEST_F(RadioLineDispatchTest, LinesOfNoKindOrNoKnownWordChangeAndLogNothing)
{
    // Only Radio has a parser here, so a line with a wrong first letter or without the bar would
    // show in handed if it were let through.
    handOn(StatusObject::Radio);
    QStringList heard;
    QObject::connect(radio.get(), &RadioStateModel::propertyDidChange, [&](const QString &name) { heard << name; });
    LogCapture log;
    feed({QString(), QStringLiteral("X1|radio slices=4"), QStringLiteral("s0|radio slices=4"),
          QStringLiteral("S0|nosuchobject slices=4"), QStringLiteral("S0radio slices=4"), QStringLiteral("S"),
          QStringLiteral("S0|"), QStringLiteral("S0|mixer lineout_gain=50"), QStringLiteral("S0|gps lat=1"),
          QStringLiteral("S0|waveform installed_list=")});
    EXPECT_TRUE(heard.isEmpty()) << heard.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(handed.isEmpty()) << handed.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(RadioLineDispatchTest, ObjectWordsReachTheirParserAndBandLinesTheBandParser)
{
    handOn(StatusObject::Transmit);
    handOn(StatusObject::Interlock);
    handOn(StatusObject::Meter);
    // Seven lines go in and four come out. A band line is kept from the object's parser, even when
    // the words interlock band stand in the middle of the line or nothing follows them.
    feed({QStringLiteral("S0|transmit rfpower=50 tune=0"), QStringLiteral("S0|tranmsit rfpower=50 tune=0"),
          QStringLiteral("S0|transmit band 20 rfpower=50"), QStringLiteral("S0|interlock state=RECEIVE"),
          QStringLiteral("S0|interlock timeout=0 comment=interlock band 3 x=1"), QStringLiteral("S0|interlock band"),
          QStringLiteral("S0|meter 1.src=SLC#1.num=0#")});
    // The first number is the object the parser was set for: tranmsit has a token code of its own,
    // 5, but is handed to the Transmit parser, 4.
    EXPECT_EQ(handed, (QStringList{QStringLiteral("4:other:rfpower=50 tune=0"),
                                   QStringLiteral("4:other:rfpower=50 tune=0"),
                                   QStringLiteral("1:other:state=RECEIVE"),
                                   QStringLiteral("9:other:1.src=SLC#1.num=0#")}));
    // Removing a parser drops its lines again.
    radio->setStatusObjectHandler(StatusObject::Meter, {});
    feed({QStringLiteral("S0|meter 2.src=RAD#")});
    EXPECT_EQ(handed.size(), 4);
}

TEST_F(RadioLineDispatchTest, BadLinesNeverCrashAndReachTheParserWhole)
{
    handOn(StatusObject::Slice);
    const QString longLine = QStringLiteral("S0|slice 0 ") + QString(10 * 1024, QLatin1Char('k'));
    // A missing rest and a lone space both hand on an empty text. An empty handle counts as other,
    // even though no H line has given this radio a handle yet.
    feed({longLine, QStringLiteral("S0|slice"), QStringLiteral("S0|slice "), QStringLiteral("S|slice 3 x")});
    ASSERT_EQ(handed.size(), 4);
    EXPECT_EQ(handed.at(0).size(), QStringLiteral("6:other:0 ").size() + 10 * 1024);
    EXPECT_EQ(handed.mid(1), (QStringList{QStringLiteral("6:other:"), QStringLiteral("6:other:"),
                                          QStringLiteral("6:other:3 x")}));
}

TEST_F(RadioLineDispatchTest, TestStatusMessageParsesAsIfReceived)
{
    handOn(StatusObject::Slice);
    // The handle is set first, or the status line would not count as self. testStatusMessage()
    // leaves the parsing to the run queue, so that queue is drained before the check.
    feed({QStringLiteral("HCAFE")});
    radio->testStatusMessage(QStringLiteral("SCAFE|slice 2 mode=CW"));
    radio->radioRunQueue()->drain();
    EXPECT_EQ(handed, QStringList{QStringLiteral("6:self:2 mode=CW")});
}

TEST(StatusTokenTablesTest, TablesHoldTheirRows)
{
    const StatusTokenTables &tables = StatusTokenTables::shared();
    const std::vector<std::pair<const StatusTokenTable *, int>> counts{
        {&tables.statusTokens, 29},           {&tables.statusRadioTokens, 42},
        {&tables.statusAtuTokens, 5},         {&tables.statusAtuStatusTokens, 9},
        {&tables.statusTransmitTokens, 53},   {&tables.statusInterlockTokens, 21},
        {&tables.statusInterlockStateTokens, 9}, {&tables.statusInterlockReasonTokens, 9},
        {&tables.statusXvtrTokens, 12},       {&tables.statusWanTokens, 8},
        {&tables.clientTokens, 7}};
    for (const auto &[table, rows] : counts)
        EXPECT_EQ(table->rowCount(), rows);
    // "mon_gain" is given twice: one token, the later code.
    EXPECT_EQ(tables.statusTransmitTokens.tokenCount(), 52);
    EXPECT_EQ(tables.statusTransmitTokens.code(u"mon_gain"), int(StatusTransmitKey::MonGainAgain));
    EXPECT_EQ(tables.statusTokens.code(u"tranmsit"), 5);
    EXPECT_EQ(tables.statusTokens.code(u"apd"), 29);
    // An unknown word gives 0, so no row may use 0 as its code.
    EXPECT_EQ(tables.statusTokens.code(u"Radio"), 0) << "case counts";
    EXPECT_EQ(tables.statusInterlockStateTokens.code(u"TRANSMITTING"), 5);
    EXPECT_EQ(tables.statusAtuStatusTokens.code(u"TUNE_MANUAL_BYPASS"), 9);
    EXPECT_EQ(tables.statusInterlockReasonTokens.code(u"NO_TX_ASSIGNED"), 9);

    EXPECT_EQ(tables.filters.size(), 7);
    EXPECT_EQ(tables.filters.value(QStringLiteral("CW")).size(), 8);
    EXPECT_EQ(tables.filters.value(QStringLiteral("CW")).first().label, QStringLiteral("10 Hz"));
    EXPECT_EQ(tables.filters.value(QStringLiteral("CW")).last().label, QStringLiteral("1 KHz"));
    EXPECT_EQ(tables.filters.value(QStringLiteral("DIGL")).size(), 5);
    const FilterSpec lastDigu = tables.filters.value(QStringLiteral("DIGU")).last();
    EXPECT_EQ(lastDigu.label, QStringLiteral("2.8 KHz"));
    EXPECT_EQ(lastDigu.hi, 3000);
    // The lower sideband lies below the carrier, so this filter's middle is negative, while txLo
    // of LSB below is given as a positive 100.
    const FilterSpec narrowDigl = tables.filters.value(QStringLiteral("DIGL")).first();
    EXPECT_EQ((narrowDigl.lo + narrowDigl.hi) / 2, -2210);
    EXPECT_EQ(tables.filters.value(QStringLiteral("LSB")).first().txLo, 100);
    const FilterSpec widestSam = tables.filters.value(QStringLiteral("SAM")).last();
    EXPECT_EQ(widestSam.mode, QStringLiteral("SAM"));
    EXPECT_EQ(widestSam.txHi, 10000);
}

TEST(StatusKeyWalkTest, KeysMatchExactlyAndValuesReadByTheirReader)
{
    const StatusTokenTable &radioKeys = StatusTokenTables::shared().statusRadioTokens;
    const int voice = int(StatusRadioKey::FilterSharpnessVOICELevel);
    // The whole text up to the equals sign is the key, spaces included. A second space or a
    // capital L makes it another, unknown key, and its value is skipped with it.
    EXPECT_EQ(walked(QStringLiteral("filter_sharpness VOICE level=3 slices=4"), radioKeys, StatusValueReader::Integer),
              (QStringList{QStringLiteral("%1=3").arg(voice), QStringLiteral("1=4")}));
    EXPECT_EQ(walked(QStringLiteral("filter_sharpness  VOICE level=3"), radioKeys, StatusValueReader::Integer),
              QStringList{});
    EXPECT_EQ(walked(QStringLiteral("filter_sharpness VOICE Level=3"), radioKeys, StatusValueReader::Integer),
              QStringList{});

    // Expected entries use the table's codes: 1 slices, 2 panadapters, 3 lineout_gain, 23
    // nickname, 36 cal_freq. So cal_freq=-1.25e2 gives 36=-125.
    const struct
    {
        const char *text;
        StatusValueReader reader;
        // An empty value gives nothing as Integer but an empty text as Word. A number too large
        // for 64 bits becomes the largest one, 2^63 - 1, and slices=12abc gives 12, with the walk
        // going on at the next key.
        QStringList applied;
    } cases[] = {
        // A word value ends at the space: what follows runs into the next key ("Radio slices").
        {"nickname=My Radio slices=2", StatusValueReader::Word, {"23=My"}},
        {"nickname=A\nslices=2", StatusValueReader::WordOrNewline, {"23=A", "1=2"}},
        {"nickname=A\nslices=2", StatusValueReader::Word, {"23=A\nslices=2"}},
        {"nickname=two words here", StatusValueReader::RestOfLine, {"23=two words here"}},
        {"cal_freq=-1.25e2 slices=3", StatusValueReader::Double, {"36=-125", "1=3"}},
        {"slices=-7 panadapters=+2", StatusValueReader::Integer, {"1=-7", "2=2"}},
        // A value that is no number skips that key only, never storing the last number under it.
        {"slices=4 panadapters=many lineout_gain=30", StatusValueReader::Integer, {"1=4", "3=30"}},
        {"slices=12abc panadapters=2", StatusValueReader::Integer, {"1=12", "2=2"}},
        // Unknown keys are skipped; a word without "=" ends the walk as a key with no value.
        {"nosuch=1 slices=2 lonely", StatusValueReader::Integer, {"1=2"}},
        {"slices=", StatusValueReader::Integer, {}},
        {"slices=", StatusValueReader::Word, {"1="}},
        {"slices=99999999999999999999999", StatusValueReader::Integer, {"1=9223372036854775807"}},
        {"=5 slices=1", StatusValueReader::Integer, {"1=1"}},
        {"  \n\n", StatusValueReader::Integer, {}},
    };
    LogCapture log;
    for (const auto &row : cases) {
        QStringList expected;
        for (const QString &item : row.applied)
            expected << item;
        EXPECT_EQ(walked(QString::fromUtf8(row.text), radioKeys, row.reader), expected) << row.text;
    }
    EXPECT_TRUE(log.contains(QStringLiteral("Radio:walkTest:value [many] of key [panadapters] is not a number, key skipped")));
}

TEST(StatusKeyWalkTest, WordConversions)
{
    // A word counts as set when it starts with a number other than 0, as 007 and -3 do, or stands
    // for yes or true; a space before it is passed over, but x1 stays false as its digit is not in
    // front.
    for (const auto &[word, flag] : std::vector<std::pair<const char *, bool>>{
             {"1", true}, {"0", false}, {"YES", true}, {"true", true}, {"no", false}, {"", false}, {"007", true},
             {"-3", true}, {" T", true}, {"x1", false}})
        EXPECT_EQ(StatusKeyWalk::boolValue(QString::fromLatin1(word)), flag) << word;
    // Reads the number at the front and drops the rest; without one the result is 0, the same as
    // for a real 0.
    EXPECT_EQ(StatusKeyWalk::integerValue(u" 42abc"), 42);
    EXPECT_EQ(StatusKeyWalk::integerValue(u"abc"), 0);
    EXPECT_DOUBLE_EQ(StatusKeyWalk::doubleValue(u"144.390000"), 144.39);
    EXPECT_DOUBLE_EQ(StatusKeyWalk::doubleValue(u"-"), 0.0);
    // 256 has an all-zero low byte, so a cut to eight bits would wrongly give false.
    EXPECT_TRUE(StatusKeyWalk::flagFromInteger(256)) << "any number but 0 is set";
}

TEST(RadioOnFakeDispatchTest, TheFakeRadiosLinesArePublishedAndReachTheDispatch)
{
    PythonTestServer fake(QStringLiteral("sdr/fakes/fake_flex_radio.py"),
                          {QStringLiteral("--line"), QStringLiteral("V1.4.0.0\\nH1A2B3C4D\\n"),
                           QStringLiteral("--line"), QStringLiteral("S1A2B3C4D|slice 0 mode=USB\\n"),
                           QStringLiteral("--line"), QStringLiteral("M10000001\\n")});
    ASSERT_TRUE(fake.isRunning());
    HeardRadioMessages messages(QStringLiteral("com.quenbrysoftware.flex.connected_radio_message"));
    auto delegate = std::make_shared<QuietDelegate>();
    const auto radio = Radio::create(dispatchTestRecord(fake.port()), QStringLiteral("127.0.0.1"), quint16(fake.port()),
                                     delegate, QStringLiteral("Vellumar"));
    ASSERT_TRUE(radio);
    std::mutex mutex;
    QStringList handed;
    radio->setStatusObjectHandler(StatusObject::Slice, [&](const QString &rest, bool selfStatus) {
        std::lock_guard lock(mutex);
        handed << rest + (selfStatus ? QStringLiteral(" (self)") : QString());
    });
    // The M line is given last. Lines are parsed in order, so once its message has arrived, the
    // earlier ones have been handled too.
    ASSERT_TRUE(TestWait::until([&] { return messages.objects.size() == 1; }));
    EXPECT_EQ(messages.objects, QStringList{QString()});
    EXPECT_EQ(radio->apiVersion(), QStringLiteral("V1.4.0.0"));
    EXPECT_EQ(radio->clientHandle(), QStringLiteral("0x1A2B3C4D"));
    std::lock_guard lock(mutex);
    EXPECT_EQ(handed, QStringList{QStringLiteral("0 mode=USB (self)")});
    radio->close();
}
