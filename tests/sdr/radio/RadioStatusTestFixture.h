#pragma once

#include "platform/DispatchQueue.h"
#include "sdr/link/SdrNotificationCenter.h"
#include "sdr/objects/Slice.h"
#include "sdr/radio/Radio.h"
#include "tests/support/TestWait.h"

#include <QTcpServer>
#include <gtest/gtest.h>
#include <mutex>

class StatusTestDelegate : public RadioDelegate
{
public:
    void radioConnectionStateChange(Radio &, int state) override
    {
        std::lock_guard lock(mutex);
        states.push_back(state);
    }
    bool told()
    {
        std::lock_guard lock(mutex);
        return !states.empty();
    }
    std::mutex mutex;
    std::vector<int> states;
};

// Every notification of the given names, in arrival order, heard on the main
// queue: "name" alone, with the object kept for the tests that look at it.
// Slice announcements come late (100 ms): those of another test's radio,
// still on their way, are not counted.
struct HeardStatusNotes
{
    explicit HeardStatusNotes(const QStringList &names, std::shared_ptr<Radio> radio = nullptr)
    {
        for (const QString &name : names)
            tokens << SdrNotificationCenter::defaultCenter().addObserver(name, [this, radio](const SdrNotification &note) {
                if (const std::shared_ptr<Slice> slice = note.objectAs<Slice>(); slice && radio && slice->radio() != radio)
                    return;
                heard << note.name;
                objects.push_back(note.object);
            });
    }
    ~HeardStatusNotes()
    {
        for (const SdrNotificationCenter::Token token : tokens)
            SdrNotificationCenter::defaultCenter().removeObserver(token);
    }
    QList<SdrNotificationCenter::Token> tokens;
    QStringList heard;
    std::vector<std::any> objects;
};

// A radio whose connection was refused, so nothing but the test feeds it:
// status lines are parsed on its queue, then the main queue is drained so
// the published values can be read.
class RadioStatusTest : public ::testing::Test
{
protected:
    void SetUp() override { startRadio(true); }
    void TearDown() override
    {
        if (radio)
            radio->close();
    }
    void startRadio(bool multiFlex)
    {
        if (radio)
            radio->close();
        auto record = std::make_shared<RadioInstance>(QStringLiteral("127.0.0.1"), 4992, QStringLiteral("FLEX-6600"),
                                                      QStringLiteral("1234-5678-9ABC-DEF0"), QStringLiteral("Fake"));
        record->applyVersion(QStringLiteral("3.3.28.0"));
        record->supportsMultiFlex = multiFlex;
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        const quint16 port = closed.serverPort();
        closed.close();
        delegate = std::make_shared<StatusTestDelegate>();
        radio = Radio::create(record, QStringLiteral("127.0.0.1"), port, delegate, QStringLiteral("Vellumar"));
        ASSERT_TRUE(radio);
        ASSERT_TRUE(TestWait::until([&] { return delegate->told(); }));
    }
    // Parses the lines ("S…" status and "H…" handle lines) in order, then
    // runs every main-queue job they queued.
    void feed(const QStringList &lines)
    {
        radio->radioRunQueue()->sync([&] {
            for (const QString &line : lines)
                radio->parseRadioStream(line);
        });
        ASSERT_TRUE(DispatchQueue::main()->drain());
    }
    void feed(const QString &line) { feed(QStringList{line}); }

    std::shared_ptr<StatusTestDelegate> delegate;
    std::shared_ptr<Radio> radio;
};
