// vlmr:// links: the query scan, and what each request does with and
// without a radio.

#include "integration/UrlEventHandler.h"
#include "integration/UrlEventHost.h"
#include "integration/UrlParameters.h"
#include "tests/support/LogCapture.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

TEST(UrlParameters, ScansTheQueryAsTheSchemeDoes)
{
    // The value of a ends at the second equals sign, so 1=2 gives 1, and %20 becomes a space.
    const UrlParameters::Map map = UrlParameters::scanParameters(QStringLiteral("vlmr://x?a=1=2&b=x%20y"));
    EXPECT_EQ(map.value(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_EQ(map.value(QStringLiteral("b")), QStringLiteral("x y"));

    struct Case
    {
        const char *url;
        const char *key;
        const char *value; // nullptr: absent
    };
    // A plus stays a plus, empty pieces and stray question marks are skipped, and the last of two
    // equal keys wins. A bad escape drops its own pair and leaves freq alone. %C3 alone is half a
    // UTF-8 character and is dropped, while %C3%A9 is a whole one. Text after a slash is no query,
    // another scheme gives nothing, and an empty key is kept.
    const Case cases[] = {
        {"vlmr://tune?mode=a+b", "mode", "a+b"},
        {"vlmr://tune?freq=7.030&&&??mode=CW", "mode", "CW"},
        {"vlmr://tune?mode=CW&mode=SSB", "mode", "SSB"},
        {"vlmr://tune?mode", "mode", nullptr},
        {"vlmr://tune?mode=%zz&freq=1", "mode", nullptr},
        {"vlmr://tune?mode=%zz&freq=1", "freq", "1"},
        {"vlmr://tune?mode=%C3", "mode", nullptr},
        {"vlmr://tune?call=%C3%A9", "call", "\xc3\xa9"},
        {"vlmr://tune/mode=CW", "mode", nullptr},
        {"file:///tmp/x?mode=CW", "mode", nullptr},
        {"vlmr://tune?=5", "", "5"},
    };
    for (const Case &c : cases) {
        const UrlParameters parameters{QString::fromUtf8(c.url)};
        const QString value = parameters[QString::fromUtf8(c.key)];
        // An absent key must give a null string. Testing for an empty one would let a present but
        // empty value pass.
        if (c.value)
            EXPECT_EQ(value, QString::fromUtf8(c.value)) << c.url;
        else
            EXPECT_TRUE(value.isNull()) << c.url;
    }
}

// Writes the commands into one list with a prefix for each kind, so a comparison covers their
// order and also shows that nothing else was called. The questions are answered from the fields or
// with fixed values.
struct FakeUrlHost : UrlEventHost
{
    bool connected = false;
    bool pttAllowed = false;
    bool ready = true;
    double splitReported = 0;
    QStringList calls;

    void lookupThisCall(const QString &call) override { calls.append(QStringLiteral("lookup:") + call); }
    void addCallToDxpedions(const QString &call) override { calls.append(QStringLiteral("dxpedition:") + call); }
    bool radioConnected() const override { return connected; }
    bool urlPttAllowed() const override { return pttAllowed; }
    void setPTT(const QString &state) override { calls.append(QStringLiteral("ptt:") + state); }
    // The same answer for any frequency, so FT8 in a result means that the link named no mode.
    QString frequencyToMode(double) const override { return QStringLiteral("FT8"); }
    QString frequencyToBand(double megahertz) const override
    {
        // Both ends are excluded: 7.030 gives 40M, 14.074 gives 20M.
        return megahertz > 7 && megahertz < 7.3 ? QStringLiteral("40M") : QStringLiteral("20M");
    }
    bool readyForRadio() const override { return ready; }
    bool shuttingDown() const override { return false; }
    void queueFrequencyAndModeString(double megahertz, const QString &mode) override
    {
        calls.append(QStringLiteral("queue:%1:%2").arg(megahertz).arg(mode));
    }
    double getSplitKhz() const override { return splitReported; }
    void queueSplitkHz(double kilohertz) override { calls.append(QStringLiteral("split:%1").arg(kilohertz)); }
    void setStatusText(const QString &text) override { calls.append(QStringLiteral("status:") + text); }
    void displayFrequencyAndMode(double megahertz, const QString &text, const QString &band,
                                 const QString &mode) override
    {
        // The number is printed in its short form and the text as it came, so 7.030 shows up as
        // 7.03:7.030.
        calls.append(QStringLiteral("display:%1:%2:%3:%4").arg(megahertz).arg(text, band, mode));
    }
    void displayPower(const QString &power) override { calls.append(QStringLiteral("power:") + power); }
};

class UrlEventHandlerTest : public ::testing::Test
{
protected:
    // The background queue is drained first, so that work it passes to the main queue is there
    // when that one is drained. The other way round could leave such work undone.
    void open(const char *url)
    {
        handler.handleURLEvent(QString::fromUtf8(url));
        background->drain();
        DispatchQueue::main()->drain();
    }

    // The handler is built from the two members before it, so it has to come after them.
    FakeUrlHost host;
    DispatchQueuePtr background = DispatchQueue::createSerial(QStringLiteral("url-test-background"));
    UrlEventHandler handler{host, background};
};

TEST_F(UrlEventHandlerTest, TuneWithoutRadioShowsFrequencyBandModeAndPower)
{
    open("vlmr://tune?freq=7.030&mode=CW&power=5");
    // Without a radio nothing is queued; the values go to the display, and the power follows as a
    // call of its own.
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("display:7.03:7.030:40M:CW"), QStringLiteral("power:5")}));
}

TEST_F(UrlEventHandlerTest, TuneWithRadioClearsASplitTheRigReports)
{
    host.connected = true;
    // The link says nothing about a split, yet the rig reports 2 kHz, so a split of 0 is queued to
    // clear it.
    host.splitReported = 2;
    open("vlmr://tune?freq=14.074");
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("queue:14.074:FT8"), QStringLiteral("split:0"),
                                       QStringLiteral("status:vlmr://tune to 14.074 FT8 ")}));
    host.calls.clear();
    host.splitReported = 0;
    // The rig reports no split now, so the 0 in the link queues nothing. It still ends the status
    // text, where the first link, having no such value, left a bare space.
    open("vlmr://tune?freq=14.074&mode=USB&splitKhz=0");
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("queue:14.074:USB"), QStringLiteral("status:vlmr://tune to 14.074 USB 0")}));
}

TEST_F(UrlEventHandlerTest, TuneWaitsUntilTheRadioSideHasStarted)
{
    host.ready = false;
    int checks = 0;
    // Stands in for the pause between two checks, so no real time passes. The third pause makes
    // the host ready; the request must then be carried out, with the waiting logged once and not
    // three times.
    handler.setWaitPause([&] {
        if (++checks == 3)
            host.ready = true;
    });
    LogCapture log;
    open("vlmr://tune?freq=7.030&mode=CW");
    EXPECT_EQ(checks, 3);
    EXPECT_EQ(log.count(QStringLiteral("waiting for radio controller")), 1);
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("display:7.03:7.030:40M:CW")});
}

TEST_F(UrlEventHandlerTest, RequestsThatDoNothing)
{
    // A radio and the permission are both present, so it is the links themselves that lead to
    // nothing: a tune without a frequency, a state that is neither on nor off, an empty call and
    // an unknown request.
    host.connected = true;
    host.pttAllowed = true;
    LogCapture log;
    open("vlmr://tune?mode=CW&power=5");
    open("vlmr://ptt?state=1");
    open("vlmr://dxpedition?call=");
    open("vlmr://bandmap?call=K1ABC");
    open("");
    EXPECT_TRUE(host.calls.isEmpty()) << host.calls.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("handleURLEvent:unknown scheme parameter")));
    EXPECT_TRUE(log.contains(QStringLiteral("handleURLEvent:No urlString")));
    open("not a url %zz");
    EXPECT_TRUE(log.contains(QStringLiteral("handleURLEvent:malformed URL")));
}

TEST_F(UrlEventHandlerTest, LookupAndDxpeditionHandTheirCallOn)
{
    open("vlmr://lookup?call=K1ABC");
    // CLEAR is handed on like any callsign; its meaning is left to the host.
    open("vlmr://dxpedition?call=CLEAR");
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("lookup:K1ABC"), QStringLiteral("dxpedition:CLEAR")}));
}

TEST_F(UrlEventHandlerTest, PttLinksKeyOnlyWhenAllowed)
{
    host.connected = true;
    LogCapture log;
    open("vlmr://ptt?state=on");
    EXPECT_TRUE(host.calls.isEmpty()) << "links may not key the transmitter by default";
    EXPECT_TRUE(log.contains(QStringLiteral("handleURLEvent:ptt ON refused")));
    host.pttAllowed = true;
    open("vlmr://ptt?state=on");
    // The state is read without regard to case and reaches the host in capitals.
    open("vlmr://ptt?state=Off");
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("ptt:ON"), QStringLiteral("ptt:OFF")}));
    host.calls.clear();
    // The permission stays on, so the missing radio alone stops the request.
    host.connected = false;
    open("vlmr://ptt?state=ON");
    EXPECT_TRUE(host.calls.isEmpty()) << "no radio";
}

} // namespace
