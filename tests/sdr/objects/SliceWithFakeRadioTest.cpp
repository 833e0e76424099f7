// Slices and meters over a real radio connection to the fake radio: its status
// lines define them, its meter packets feed them, and the commands of the
// slice's setters arrive at it. A small dispatch of the test's own stands in
// for the radio's status dispatch here.
#include "platform/DispatchQueue.h"
#include "sdr/link/RadioStreamTables.h"
#include "sdr/objects/BoxedValue.h"
#include "sdr/objects/Meter.h"
#include "sdr/objects/Slice.h"
#include "sdr/radio/Radio.h"
#include "sdr/radio/StatusTokenTables.h"
#include "sdr/radio/VitaManager.h"
#include "tests/sdr/radio/SdrTestPorts.h"
#include "tests/support/PythonTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Reads what the fake has recorded so far. A file that cannot be opened yet gives an empty list,
// so a caller polling for a line simply tries again.
QStringList recordedLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The "slice" and "meter" status objects, as the radio's dispatch hands
// them on.
class StandInDispatch
{
public:
    // Holds the radio weakly because the handlers given to the radio share this object: a strong
    // pointer back would close a cycle that keeps both alive.
    explicit StandInDispatch(std::weak_ptr<Radio> radio) : m_radio(std::move(radio)) {}

    // The text behind "meter".
    void meter(const QString &rest)
    {
        const std::shared_ptr<Radio> radio = m_radio.lock();
        if (!radio)
            return;
        auto meter = Meter::create();
        meter->setupMeter(radio, QStringView(rest).trimmed());
        // The meter's own number is its table key, so the text has to be parsed first:
        // "7.src=SLC#7.num=0" goes in under "7".
        radio->streamTables()->meters.insert(QString::number(meter->meter()), meter);
        m_meters.append(meter);
    }

    // The text behind "slice": its number, then its pairs.
    void slice(const QString &text)
    {
        const std::shared_ptr<Radio> radio = m_radio.lock();
        if (!radio)
            return;
        const QStringView rest = QStringView(text).trimmed();
        // Splits at the first blank: "0 mode=CW lock=0" gives number 0 and pairs "mode=CW lock=0".
        // Without a blank the whole text is the number and the pairs are empty.
        const qsizetype blank = rest.indexOf(u' ');
        const int number = rest.first(blank < 0 ? rest.size() : blank).toInt();
        const QString pairs = blank < 0 ? QString() : rest.mid(blank + 1).toString();
        auto slice = std::static_pointer_cast<Slice>(radio->sliceAt(number));
        if (!slice) {
            // A number that has no slice yet gets one only from a line with in_use=1; other lines
            // for it are dropped.
            if (!pairs.contains(QLatin1String("in_use=1")))
                return;
            slice = Slice::create(radio, number);
            radio->setSliceAt(number, slice);
            // Meters announced ahead of their slice wait in m_meters; the new slice takes those
            // whose source is a slice and whose slice number is its own.
            for (const auto &meter : m_meters) {
                if (meter->meterSource() == Meter::SliceSource && meter->sliceNum() == number)
                    slice->addMeter(meter);
            }
            slice->statusParser(pairs, true);
            return;
        }
        // Later lines go through the slice's own queue. The lambda holds the slice by shared
        // pointer and the pairs by value, so both outlive this call.
        slice->sliceRunQueue()->async([slice, pairs] { slice->statusParser(pairs, false); });
    }

private:
    std::weak_ptr<Radio> m_radio;
    QList<std::shared_ptr<Meter>> m_meters; // on the radio queue only
};

} // namespace

TEST(SliceWithFakeRadio, StatusLinesMeterPacketsAndCommandsTravelThroughTheRadio)
{
    // Chosen and set before the radio exists, because the port search of its stream endpoint
    // starts there. Zero means that no free range was found.
    const quint16 first = HeldUdpPorts::freeRange(VitaManager::bindAttempts);
    ASSERT_NE(first, 0);
    VitaManager::setFirstLocalPortForTests(first);
    const QString record = TestEnvironment::makeTempDir(QStringLiteral("slice-fake")) + QStringLiteral("/received.txt");
    PythonTestServer fake(
        QStringLiteral("sdr/fakes/fake_flex_radio.py"),
        {QStringLiteral("--record"), record, QStringLiteral("--answer"), QStringLiteral("--meters-to-client"),
         QStringLiteral("--line"),
         QStringLiteral("S1A2B3C4D|meter 7.src=SLC#7.num=0#7.nam=LEVEL#7.low=-150.0#7.hi=20.0#7.unit=dBm#7.fps=20#\\n"),
         QStringLiteral("--line"),
         QStringLiteral("S1A2B3C4D|slice 0 in_use=1 RF_frequency=14.074000 mode=USB filter_lo=100 filter_hi=2900 "
                        "active=1 tx=1 client_handle=0x1A2B3C4D\\n"),
         QStringLiteral("--line"), QStringLiteral("S1A2B3C4D|slice 0 mode=CW lock=0\\n")});
    ASSERT_TRUE(fake.isRunning());
    auto record_ = std::make_shared<RadioInstance>(QStringLiteral("127.0.0.1"), fake.port(), QStringLiteral("FLEX-6600"),
                                                   QStringLiteral("1234-5678-9ABC-DEF0"), QStringLiteral("Fake"));
    record_->applyVersion(QStringLiteral("3.3.28.0"));
    std::shared_ptr<Radio> radio = Radio::create(record_, QStringLiteral("127.0.0.1"), quint16(fake.port()), {},
                                                 QStringLiteral("Vellumar"));
    ASSERT_TRUE(radio);
    auto dispatch = std::make_shared<StandInDispatch>(radio);
    radio->setStatusObjectHandler(StatusObject::Meter,
                                  [dispatch](const QString &rest, bool) { dispatch->meter(rest); });
    radio->setStatusObjectHandler(StatusObject::Slice,
                                  [dispatch](const QString &rest, bool) { dispatch->slice(rest); });

    std::shared_ptr<Slice> slice;
    // CW comes from the second slice line, so once it shows, both lines have been parsed. The
    // checks below then read values of the first line that the second did not touch.
    ASSERT_TRUE(TestWait::until([&] {
        slice = std::static_pointer_cast<Slice>(radio->sliceAt(0));
        return slice && slice->sliceMode() == QVariant(QStringLiteral("CW"));
    }));
    EXPECT_EQ(slice->sliceFrequency(), QVariant(QStringLiteral("14.074000")));
    // The filter edges give 2900 - 100 = 2800 Hz.
    EXPECT_EQ(slice->formatSliceFilterBandwidth(), QStringLiteral("2.8 KHz"));
    EXPECT_TRUE(BoxedValue::truth(slice->sliceActive()));
    EXPECT_EQ(slice->clientHandle(), QVariant(QStringLiteral("0x1A2B3C4D")));
    EXPECT_EQ(slice->sliceTitle(), QVariant()); // a V3 radio names the slice itself; this one has not yet

    // Meter 7 reads 1000 in the fake's packets: 7.8125 dBm, through the slice's "LEVEL".
    const std::shared_ptr<Meter> level = slice->meterNamed(QStringLiteral("LEVEL"));
    ASSERT_TRUE(level);
    // Zero is taken as "no packet yet", which works because the awaited value, 1000 / 128 =
    // 7.8125, differs from it.
    ASSERT_TRUE(TestWait::until([&] { return level->value() != 0.0f; }));
    EXPECT_FLOAT_EQ(level->value(), 7.8125f);
    EXPECT_FLOAT_EQ(level->low(), -150.0f);

    slice->setSliceFrequency(QStringLiteral("7.074000"), true);
    slice->setSliceMode(QStringLiteral("LSB"));
    QStringList commands;
    ASSERT_TRUE(TestWait::until([&] {
        commands.clear();
        // Drops the number before the bar: "c20|slice set 0 mode=LSB" becomes "slice set 0
        // mode=LSB". A line without a bar stays whole, since indexOf then gives -1.
        for (const QString &line : recordedLines(record))
            commands.append(line.mid(line.indexOf(QLatin1Char('|')) + 1));
        return commands.contains(QStringLiteral("slice set 0 mode=LSB"));
    }));
    // The tune command has to stand directly before the mode command, in the order the setters
    // were called.
    EXPECT_EQ(commands.indexOf(QStringLiteral("slice tune 0 7.074000 autopan=1")) + 1,
              commands.indexOf(QStringLiteral("slice set 0 mode=LSB")));

    // The first port is a static setting shared with later tests, so it is put back once this
    // radio has closed.
    radio->close();
    VitaManager::setFirstLocalPortForTests(VitaManager::radioStreamPort);
}
