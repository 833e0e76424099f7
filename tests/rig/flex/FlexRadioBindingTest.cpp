// The binding's slices and GUI clients: the roles the rig uses as VFOs, the
// slice notifications and their bad objects, and which GUI client is bound.

#include "platform/Preferences.h"
#include "tests/rig/flex/FlexTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

QString frequencyOf(const std::shared_ptr<Slice> &slice)
{
    return slice ? slice->sliceFrequency().toString() : QStringLiteral("none");
}

} // namespace

// The roles on a multiFLEX radio follow only the bound client's slices; on a
// single-user radio every slice counts; without state 2 there are none.
TEST_F(FlexBindingTest, RolesFollowTheBoundClientsSlices)
{
    port.multiFlex = true;
    port.clients = {client(QStringLiteral("0x11"), "A1", "SmartSDR-Win", "Desk"),
                    client(QStringLiteral("0x22"), "B2", "SmartSDR-Mac", "Shack")};
    binding->selectGuiClient(QStringLiteral("Desk"));
    announce(0, QStringLiteral("in_use=1 RF_frequency=14.074000 active=1 tx=0 client_handle=0x11"));
    announce(1, QStringLiteral("in_use=1 RF_frequency=14.075000 active=1 tx=1 client_handle=0x22"));
    announce(2, QStringLiteral("in_use=1 RF_frequency=14.080000 active=0 tx=1 client_handle=0x11"));

    FlexRadioBinding::Roles roles = binding->roles();
    EXPECT_EQ(frequencyOf(roles.active), QStringLiteral("14.074000"));
    EXPECT_EQ(frequencyOf(roles.alternate), QStringLiteral("14.080000")) << "the other client's 14.075 is not ours";
    EXPECT_EQ(frequencyOf(roles.transmit), QStringLiteral("14.080000"));
    EXPECT_EQ(sliceTitles, (QStringList{"VFO A", "VFO B", "VFO C"}));

    binding->selectGuiClient(QStringLiteral("Shack"));
    EXPECT_EQ(frequencyOf(binding->activeVFO()), QStringLiteral("14.075000"));
    EXPECT_EQ(binding->alternateVFO(), nullptr);

    port.multiFlex = false;
    EXPECT_EQ(frequencyOf(binding->activeVFO()), QStringLiteral("14.074000"));
    EXPECT_EQ(frequencyOf(binding->alternateVFO()), QStringLiteral("14.080000"));

    for (int state : {0, 1, 4, 7, 8}) {
        binding->setConnectionState(state);
        EXPECT_EQ(binding->activeVFO(), nullptr) << state;
        EXPECT_EQ(binding->transmitVFO(), nullptr) << state;
    }
}

// A client is titled by station, else program, else id, and the selection
// finds it by that same title (the first client was bound before).
TEST_F(FlexBindingTest, TheSelectedClientIsFoundByItsTitleAndBound)
{
    port.multiFlex = true;
    port.clients = {client(QStringLiteral("0x1"), "ID1", "Prog1", "Station1"),
                    client(QStringLiteral("0x2"), "ID2", "Prog2", nullptr),
                    client(QStringLiteral("0x3"), "ID3", nullptr, ""), client(QStringLiteral("0x4"), nullptr, nullptr, nullptr)};
    EXPECT_EQ(binding->guiClientTitles(), (QStringList{"Station1", "Prog2", "ID3"}));
    const struct
    {
        const char *title;
        const char *bound;
    } cases[] = {{"Station1", "bind ID1"}, {"Prog2", "bind ID2"}, {"ID3", "bind ID3"}, {"Gone", "bind ID1"}};
    for (const auto &c : cases) {
        binding->selectGuiClient(QString::fromLatin1(c.title));
        binding->bindToSelectedClient();
        EXPECT_EQ(port.calls().last(), QString::fromLatin1(c.bound)) << c.title;
    }
}

// The client-list notification rebuilds the pop-up: the saved title when
// listed, else the first; an empty list clears the choice and tells the operator.
TEST_F(FlexBindingTest, TheClientListRebuildsThePopUp)
{
    Preferences().setString(QString::fromLatin1(FlexRadioBinding::selectedGuiClientKey), QStringLiteral("Prog2"));
    port.multiFlex = true;
    port.clients = {client(QStringLiteral("0x1"), "ID1", "Prog1", "Station1"), client(QStringLiteral("0x2"), "ID2", "Prog2", nullptr)};
    LogCapture log;
    binding->clientListChangedNotification({});
    EXPECT_EQ(clientTitles, (QStringList{"Station1", "Prog2"}));
    EXPECT_EQ(selectedClient, QStringLiteral("Prog2"));
    EXPECT_TRUE(log.contains(QStringLiteral("flexClientListChangedNotification:2 clients")));
    binding->bindToSelectedClient();
    EXPECT_EQ(port.calls().last(), QStringLiteral("bind ID2"));

    port.clients.removeLast();
    binding->clientListChangedNotification({});
    EXPECT_EQ(selectedClient, QStringLiteral("Station1"));
    EXPECT_TRUE(log.contains(QStringLiteral("flexClientListChangedNotification:1 client")));

    port.clients.clear();
    binding->clientListChangedNotification({});
    EXPECT_TRUE(clientTitles.isEmpty());
    EXPECT_TRUE(binding->selectedGuiClientTitle().isEmpty());
    EXPECT_TRUE(notes.contains(QStringLiteral("No GUI Clients|There are no multiFLEX GUI clients to bind to.")));
    binding->bindToSelectedClient();
    EXPECT_TRUE(log.contains(QStringLiteral("bindToSelectedClient:No Client to bind to")));
}

// A slice number announced again replaces the old slice; notifications
// without a slice, of another radio or for an unknown slice change nothing.
TEST_F(FlexBindingTest, SliceNotificationsReplaceRemoveAndRefuseWithALogLine)
{
    LogCapture log;
    const std::shared_ptr<Slice> first = announce(0, QStringLiteral("in_use=1 RF_frequency=7.000000 active=1"));
    const std::shared_ptr<Slice> again = announce(0, QStringLiteral("in_use=1 RF_frequency=7.100000 active=1"));
    ASSERT_EQ(binding->flexSlices().size(), 1);
    EXPECT_EQ(binding->flexSlices().first(), again);
    EXPECT_TRUE(log.contains(QStringLiteral("sliceCreated:Notification remove old slice")));

    binding->sliceCreatedNotification({QStringLiteral("SliceCreated"), {}, {}});
    binding->sliceCreatedNotification({QStringLiteral("SliceCreated"), QStringLiteral("text"), {}});
    std::shared_ptr<Slice> foreign = Slice::create(link, 1);
    port.otherRadio.insert(foreign.get(), QStringLiteral("Other"));
    binding->sliceCreatedNotification({QStringLiteral("SliceCreated"), foreign, {}});
    binding->sliceDeletedNotification({QStringLiteral("SliceDeleted"), foreign, {}});
    EXPECT_EQ(binding->flexSlices().size(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("sliceCreated:Notification did not contain an object")));
    EXPECT_TRUE(log.contains(QStringLiteral("sliceCreated:Notification Object is not a Slice")));
    EXPECT_TRUE(log.contains(
        QStringLiteral("sliceCreated:Slice thisSliceNumber:[1] belongs to radio:[Other] not to selected radio:[Fake]")));
    EXPECT_TRUE(log.contains(
        QStringLiteral("sliceDeleted:Slice thisSliceNumber:[1] belongs to radio:[Other] not to selected radio:[Fake]")));

    port.otherRadio.clear();
    binding->sliceDeletedNotification({QStringLiteral("SliceDeleted"), foreign, {}});
    EXPECT_TRUE(log.contains(QStringLiteral("sliceDeleted:Not Found")));
    binding->sliceDeletedNotification({QStringLiteral("SliceDeleted"), again, {}});
    EXPECT_TRUE(binding->flexSlices().isEmpty());
    EXPECT_TRUE(sliceTitles.isEmpty());

    // Closing forgets every slice.
    announce(3, QStringLiteral("in_use=1 RF_frequency=7.000000 active=1"));
    binding->closeRadio();
    EXPECT_TRUE(binding->flexSlices().isEmpty());
}

// A second slice is asked for on the first one's frequency, antenna and mode.
TEST_F(FlexBindingTest, CreateFlexSliceCopiesTheFirstSlice)
{
    binding->createFlexSlice();
    announce(0, QStringLiteral("in_use=1 RF_frequency=14.025000 mode=CW rxant=ANT2 active=1"));
    binding->createFlexSlice();
    EXPECT_EQ(port.calls(), (QStringList{"new slice", "new slice 14.025000 ANT2 CW"}));
}
