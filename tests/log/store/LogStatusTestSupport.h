/*
 * Gives each test an opened log without contacts and a short way to add one from the few fields
 * that matter to it.
 */
#pragma once

#include "tests/log/store/LogOpenTestSupport.h"

// An open, empty log to which the tests add contacts.
class LogStatusFixture : public LogOpenFixture
{
protected:
    void SetUp() override
    {
        LogOpenFixture::SetUp();
        openAndWait(logPath);
        ASSERT_TRUE(source->dataBaseOpen());
    }

    struct Contact
    {
        QString call;
        QString band;
        QString mode;
        int dxcc = 0;
        bool confirmed = false;
        qint64 startSecs = 1700000000;
    };

    // The callback runs after the fields of c are set and before the object is moved into the
    // record, so it can override any of them, such as the end time of start plus 60 seconds. A
    // refused add fails the test but still returns the record.
    QSORecord add(const Contact &c, const std::function<void(QSOObject &)> &more = {})
    {
        QSOObject qso;
        qso.setCall(c.call);
        qso.setBand_rx(c.band);
        qso.setMode(c.mode);
        qso.setDxcc_id(c.dxcc);
        qso.setQsl_received(c.confirmed ? QStringLiteral("Y") : QStringLiteral("N"));
        qso.setQso_start(QDateTime::fromSecsSinceEpoch(c.startSecs, Qt::UTC));
        qso.setQso_done(QDateTime::fromSecsSinceEpoch(c.startSecs + 60, Qt::UTC));
        if (more)
            more(qso);
        QSORecord record = makeQSORecord(std::move(qso));
        EXPECT_TRUE(source->addRecord(record, false));
        return record;
    }
};
