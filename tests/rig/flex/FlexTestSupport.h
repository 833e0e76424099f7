/*
 * Runs a real FlexRadioBinding against a fake radio port that records commands instead of sending
 * them. A test sets the port's public fields to decide what the binding reads, then calls the
 * binding or announces slices. The outcome shows in three places: the port's recorded calls, the
 * commands on the recording link, and the fixture's copies of what the hooks were last given.
 */
#pragma once

#include "platform/DispatchQueue.h"
#include "rig/flex/FlexRadioBinding.h"
#include "rig/flex/FlexRadioPort.h"
#include "sdr/link/SdrNotification.h"
#include "sdr/objects/Meter.h"
#include "sdr/objects/Slice.h"
#include "tests/rig/core/RigTestSupport.h"
#include "tests/sdr/fakes/RecordingRadioLink.h"

#include <QHash>
#include <QStringList>
#include <gtest/gtest.h>
#include <mutex>

// The open radio as the binding sees it: what a test sets, and a record of
// the radio commands the binding and the command set gave.
class FakeFlexPort : public FlexRadioPort
{
public:
    bool open = true;
    bool multiFlex = false;
    QString name = QStringLiteral("Fake");
    QList<Client> clients;
    // Both optionals start filled; a test resets one to nullopt to play a radio that has no such
    // value.
    std::optional<int> interlock = 1;
    std::optional<qint64> power = 100;
    QHash<QString, std::shared_ptr<Meter>> meters;
    // Slices of another radio, by slice.
    QHash<const Slice *, QString> otherRadio;

    bool isOpen() const override { return open; }
    QString radioName() const override { return open ? name : QString(); }
    // The lookup falls back to name, so a slice counts as this radio's own until a test enters it
    // in otherRadio. The key is the object's address: another slice with the same number is not
    // affected.
    QString radioNameOf(const Slice &slice) const override { return otherRadio.value(&slice, name); }
    bool supportsMultiFlex() const override { return multiFlex; }
    QString description() const override { return QStringLiteral("Radio ip: \t127.0.0.1"); }
    QList<Client> guiClients() const override { return open ? clients : QList<Client>(); }
    // Tests compare these texts literally, so a changed word or space here breaks their
    // expectations.
    void cmdBind(const QString &clientId) override { add(QStringLiteral("bind ") + clientId); }
    void cmdNewSlice() override { add(QStringLiteral("new slice")); }
    void cmdNewSlice(const QString &frequency, const QString &antenna, const QString &mode) override
    {
        // The three-argument arg() fills all places in one pass, so a percent sign inside a value
        // is not taken for a place marker. 14.025000, ANT2 and CW give "new slice 14.025000 ANT2
        // CW".
        add(QStringLiteral("new slice %1 %2 %3").arg(frequency, antenna, mode));
    }
    void cmdRemoveSlice(int number) override { add(QStringLiteral("remove slice %1").arg(number)); }
    void setTxState(bool transmit) override { add(QStringLiteral("xmit %1").arg(int(transmit))); }
    std::optional<int> interlockState() const override { return interlock; }
    std::optional<qint64> rfPowerLevel() const override { return power; }
    // An unknown short name gives a null pointer, the hash's default value.
    std::shared_ptr<Meter> meterWithShortName(const QString &shortName) const override { return meters.value(shortName); }
    void cmdSendCwx(const QString &text) override { add(QStringLiteral("cwx send ") + text); }
    void cmdSendWPM(int wordsPerMinute) override { add(QStringLiteral("cw wpm %1").arg(wordsPerMinute)); }
    void cmdSendCWXClear() override { add(QStringLiteral("cwx clear")); }

    // The copy is made under the lock, so a test can read it while another thread goes on adding
    // commands.
    QStringList calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    void add(const QString &call)
    {
        std::lock_guard lock(m_mutex);
        m_calls << call;
    }
    mutable std::mutex m_mutex;
    QStringList m_calls;
};

// A binding on the fake port, in connection state 2, with helpers that
// announce slices as the SDR client does.
class FlexBindingTest : public ::testing::Test
{
protected:
    FlexBindingTest()
    {
        // Cleared before the binding is built, so that no choice saved by an earlier test is there
        // to be found.
        clearPreferences();
        FlexRadioBinding::Hooks hooks;
        hooks.showSlices = [this](const QStringList &titles) { sliceTitles = titles; };
        hooks.showGuiClients = [this](const QStringList &titles, const QString &selected) {
            clientTitles = titles;
            selectedClient = selected;
        };
        // Title and text are joined as "title|text", so one string comparison checks both.
        hooks.notify = [this](const QString &title, const QString &text) { notes << title + QLatin1Char('|') + text; };
        binding = std::make_unique<FlexRadioBinding>(port, std::move(hooks));
        binding->setConnectionState(FlexRadioBinding::connectedState);
    }

    // A slice of the radio link with its first status line, announced.
    std::shared_ptr<Slice> announce(int number, const QString &status)
    {
        std::shared_ptr<Slice> slice = Slice::create(link, number);
        // The status is parsed before the notification goes out, so the binding meets a slice that
        // already has its frequency and flags.
        slice->statusParser(status, true);
        slices.push_back(slice);
        binding->sliceCreatedNotification({QStringLiteral("SliceCreated"), slice, {}});
        return slice;
    }
    static Client client(const QString &handle, const char *id, const char *program, const char *station)
    {
        Client made;
        made.clientHandle = handle;
        made.clientStatus = QStringLiteral("connected");
        // A null pointer becomes nullopt, but "" becomes a string that is present and empty. The
        // title tests need both cases.
        auto optional = [](const char *text) { return text ? std::optional<QString>(QString::fromLatin1(text)) : std::nullopt; };
        made.clientId = optional(id);
        made.program = optional(program);
        made.station = optional(station);
        return made;
    }
    // The commands the slices sent, once their queues have run dry.
    QStringList sliceCommands()
    {
        // Commands still waiting in a slice's run queue have not reached the link, so each queue
        // is drained before the list is read.
        for (const std::shared_ptr<Slice> &slice : slices)
            EXPECT_TRUE(slice->sliceRunQueue()->drain());
        return link->commands();
    }

    // Declared before binding, which holds on to this very object, since its mutex rules out a
    // copy; it is built first and destroyed last.
    FakeFlexPort port;
    std::shared_ptr<RecordingRadioLink> link = std::make_shared<RecordingRadioLink>();
    std::unique_ptr<FlexRadioBinding> binding;
    // Keeps announced slices alive after the binding has dropped them, so their queues can still
    // be drained.
    std::vector<std::shared_ptr<Slice>> slices;
    QStringList sliceTitles;
    QStringList clientTitles;
    QString selectedClient;
    QStringList notes;
};
