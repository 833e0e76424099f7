/*
 * Drives an Equalizer against a recording link in both directions: status text is applied through
 * the main queue, while setters store at once and send their commands from the equalizer's own
 * queue. Each queue has to be drained before its results are read.
 */
#include "sdr/objects/Equalizer.h"

#include "tests/sdr/fakes/RecordingRadioLink.h"
#include "tests/support/TestWait.h"

#include <gtest/gtest.h>

namespace {

struct Heard
{
    // The lambda keeps this, so a Heard must stay where it was built and outlive the equalizer's
    // last change.
    explicit Heard(Equalizer &equalizer)
    {
        QObject::connect(&equalizer, &Equalizer::propertyDidChange, [this](const QString &name) { names << name; });
    }
    QStringList names;
};

} // namespace

TEST(EqualizerTest, StatusLevelsTakeTheScFormOrTenLess)
{
    auto link = std::make_shared<RecordingRadioLink>();
    const auto sc = Equalizer::create(QStringLiteral("rx"), link);
    Heard heard(*sc);
    sc->statusParser(u"rxsc mode=1 63Hz=3 125Hz=0 rx=9 bogus=4", false);
    ASSERT_TRUE(DispatchQueue::main()->drain());
    EXPECT_TRUE(sc->eqEnabled());
    EXPECT_EQ(sc->eqBandValue(0), 3.0);
    EXPECT_EQ(heard.names, (QStringList{"eqEnabled", "eqBand0Value"})) << "nothing for a band already at 0";

    const auto legacy = Equalizer::create(QStringLiteral("tx"), link);
    legacy->statusParser(u"tx mode=1 63Hz=3 125Hz=0 250Hz=10 500Hz=x 1000Hz", false);
    ASSERT_TRUE(DispatchQueue::main()->drain());
    // Without the sc form a value arrives ten too high: 3 becomes -7, 10 becomes 0, and the
    // unreadable x counts as 0 and gives -10. 1000Hz has no value and keeps its 0.
    EXPECT_EQ(legacy->eqBandValues(), (QList<double>{-7, -10, 0, -10, 0, 0, 0, 0}));
    EXPECT_TRUE(link->commands().isEmpty()) << "status never sends";
}

TEST(EqualizerTest, SettersSendTheScFormFromTheirQueue)
{
    auto link = std::make_shared<RecordingRadioLink>();
    const auto equalizer = Equalizer::create(QStringLiteral("rx"), link);
    equalizer->setEqBand0Value(2.5);
    EXPECT_EQ(equalizer->eqBandValue(0), 2.5);
    equalizer->setEqBand3Value(0.0);
    equalizer->setEqBand3Value(-4.0);
    equalizer->setEqEnabled(false);
    equalizer->setEqEnabled(false);
    ASSERT_TRUE(equalizer->eqRunQueue()->drain());
    // The stored 2.5 loses its fraction only in the command.
    EXPECT_EQ(link->commands(), (QStringList{"eq rxsc 63Hz=2", "eq rxsc 500Hz=-4", "eq rxsc mode=0", "eq rxsc mode=0"}))
        << "an unchanged band sends nothing; the switch always sends";
    EXPECT_EQ(equalizer->eqRunQueue()->label(), QStringLiteral("com.quenbrysoftware.qbsdr.eqQueue-rx"));
    EXPECT_EQ(Equalizer::eqBandNames().at(4), QStringLiteral("1 KHz"));
}
