/*
 * Feeds whole status lines to a radio and checks the properties, records, notifications and log
 * texts they leave behind. The word after "S0|" selects the kind of line, and its keys are then
 * applied from left to right. Within a test the radio keeps its state from one feed to the next,
 * so later checks often prove that an earlier value survived a line that should not touch it. The
 * order of the feeds is therefore part of each such test. Some lines are cut short or carry
 * unknown words on purpose.
 */
#include "tests/sdr/radio/RadioStatusTestFixture.h"
#include "tests/support/LogCapture.h"

namespace {

// The names announced (did-change) by the radio, in order.
struct AnnouncedNames
{
    // The callback also checks that it runs on the main thread, so a property announced from the
    // radio queue fails the test that listens.
    explicit AnnouncedNames(Radio &radio)
    {
        connection = QObject::connect(&radio, &RadioStateModel::propertyDidChange, [this](const QString &name) {
            EXPECT_TRUE(DispatchQueue::isMainThread()) << name.toStdString();
            names << name;
        });
    }
    // The radio outlives this object, and the callback writes through its address, so the
    // connection must end here.
    ~AnnouncedNames() { QObject::disconnect(connection); }
    QMetaObject::Connection connection;
    QStringList names;
};

} // namespace

TEST_F(RadioStatusTest, RadioLinePublishesOnTheMainQueueInKeyOrder)
{
    AnnouncedNames announced(*radio);
    feed(QStringLiteral("S0|radio slices=4 panadapters=4 callsign=W1AW nickname=My Radio"));
    // Only the first three names are compared, in the order of their keys on the line; whatever is
    // announced after them is left open.
    EXPECT_EQ(announced.names.mid(0, 3), (QStringList{QStringLiteral("availableSlices"),
                                                      QStringLiteral("availablePanadapters"),
                                                      QStringLiteral("radioCallsign")}));
    EXPECT_EQ(radio->availableSlices(), 4);
    EXPECT_EQ(radio->radioCallsign(), QStringLiteral("W1AW"));
    EXPECT_EQ(radio->radioName(), QStringLiteral("My")); // cut at the first space

    feed(QStringLiteral("S0|radio filter_sharpness CW level=2 front_speaker_mute=1 lineout_mute=256 headphone_mute=3 "
                        "gateway=10.0.0.1 cal_freq=15.0 pll_done=1"));
    // "filter_sharpness CW" has no "=" of its own: it directs the level that follows to the CW
    // setting, and the rest of the line is still read.
    EXPECT_EQ(radio->filterSharpnessCWLevel(), 2);
    EXPECT_EQ(radio->frontSpeakerMute(), std::optional<qint64>(1)); // an integer, not a flag
    // 256 is 0x100, whose low byte is 0, so the speaker counts as not muted; 3 leaves a nonzero
    // byte and mutes the headset.
    EXPECT_EQ(radio->masterSpeakerMute(), false);                   // the low byte only
    EXPECT_EQ(radio->masterHeadsetMute(), true);
    EXPECT_EQ(radio->gateway(), QStringLiteral("10.0.0.1"));

    // The oscillator part and the spot action end what the line applies.
    feed({QStringLiteral("S0|radio oscillator state=gpsdo setting=auto locked=1 tcxo_present=1 slices=1"),
          QStringLiteral("S0|radio spot_action=none slices=2 panadapters=1")});
    // Still 4 from the first line: slices=1 stands behind the oscillator word and slices=2 behind
    // the spot action, so neither is applied.
    EXPECT_EQ(radio->availableSlices(), 4);
    EXPECT_EQ(radio->availablePanadapters(), 4);
}

TEST_F(RadioStatusTest, TunerAmplifierAndApdLines)
{
    feed(QStringLiteral("S0|atu status=TUNE_SUCCESSFUL atu_enabled=1 memories_enabled=1 using_mem=0"));
    EXPECT_EQ(radio->atuStatus(), 4);
    EXPECT_EQ(radio->atuEnabled(), true);
    EXPECT_EQ(radio->atuMemoriesEnabled(), true);
    EXPECT_EQ(radio->atuUsingMemories(), false);
    feed(QStringLiteral("S0|atu status=NOT_A_STATE atu memories_enabled=0"));
    // An unknown state word clears the status instead of leaving the 4 from before. The stray
    // "atu" behind it is passed over and the key after that still counts.
    EXPECT_EQ(radio->atuStatus(), std::nullopt);
    EXPECT_EQ(radio->atuMemoriesEnabled(), false);

    feed({QStringLiteral("S0|amplifier 0x11 model=PGXL serial_num=123 ant=ANT1 state=IDLE"),
          QStringLiteral("S0|amplifier 0x22 state=OPERATE extra=1")});
    // One record serves both lines. The second brings a new handle and state but no model, serial
    // number or antenna, so those stay from the first, and its unknown key does no harm.
    const std::optional<Amplifier> amplifier = radio->amplifier();
    ASSERT_TRUE(amplifier);
    EXPECT_EQ(amplifier->handle, QStringLiteral("0x22"));
    EXPECT_EQ(amplifier->model, QStringLiteral("PGXL"));
    EXPECT_EQ(amplifier->serial_number, QStringLiteral("123"));
    EXPECT_EQ(amplifier->antenna, QStringLiteral("ANT1"));
    EXPECT_EQ(amplifier->state, QStringLiteral("OPERATE"));
    EXPECT_EQ(radio->amplifierState(), QStringLiteral("OPERATE"));

    // Logged at every level, never stored.
    radio->setDebugLogLevel(0);
    LogCapture log;
    feed(QStringLiteral("S0|apd enable=1 configurable=x ant=ANT2 rx_error_mHz=12 unknown=7"));
    EXPECT_TRUE(log.contains(QStringLiteral("parseApdStatusToken:active:[1]")));
    EXPECT_TRUE(log.contains(QStringLiteral("parseApdStatusToken:ant:[ANT2]")));
    EXPECT_TRUE(log.contains(QStringLiteral("parseApdStatusToken:err mhz:[12]")));
    // The value x gives no entry for this key, yet the keys behind it are still logged.
    EXPECT_FALSE(log.contains(QStringLiteral("parseApdStatusToken:configurable:[")));
}

TEST_F(RadioStatusTest, TransmitLineAndThePowerWhileTuning)
{
    feed(QStringLiteral("S0|transmit freq=14.074000 lo=100 hi=2900 rfpower=50 iambic_mode=1 am_carrler_level=30 "
                        "vox=1 monitor=1 mon_gain=40 tx_antenna=ANT2"));
    // Frequency and filter edges are kept as text, so the trailing zeros remain.
    EXPECT_EQ(radio->transmitFrequency(), QStringLiteral("14.074000"));
    EXPECT_EQ(radio->transmitFilterHi(), QStringLiteral("2900"));
    EXPECT_EQ(radio->rfPowerLevel(), 50);
    EXPECT_EQ(radio->cwIambicMode(), QStringLiteral("B"));
    // The level is taken from am_carrler_level here and from am_carrier_level in the next feed;
    // both spellings must stay accepted, as must "tranmsit" for the line itself.
    EXPECT_EQ(radio->amCarrierLevel(), 30);
    EXPECT_EQ(radio->voxEnabled(), true);
    EXPECT_EQ(radio->txAntenna(), QStringLiteral("ANT2"));
    // mon_gain=40 does not set the sidetone gain.
    EXPECT_EQ(radio->sidetoneGain(), std::nullopt);

    // The same line's "tune" is still on its way when the power is tested.
    feed(QStringLiteral("S0|tranmsit tune=1 rfpower=60 am_carrier_level=35 iambic_mode=0"));
    // rfpower=60 got through because no earlier line had switched tuning on when the key was
    // tested.
    EXPECT_EQ(radio->tuneEnabled(), true);
    EXPECT_EQ(radio->rfPowerLevel(), 60);
    EXPECT_EQ(radio->amCarrierLevel(), 35);
    EXPECT_EQ(radio->cwIambicMode(), QStringLiteral("A"));
    // Tuning: the power keys are dropped, even behind a "tune=0" on the same line.
    feed(QStringLiteral("S0|transmit tune=0 rfpower=70 tunepower=20"));
    EXPECT_EQ(radio->tuneEnabled(), false);
    // 60 is left from the line before and the tune power was never set. The tune=0 is stored, but
    // too late to let the power keys of its own line pass.
    EXPECT_EQ(radio->rfPowerLevel(), 60);
    EXPECT_EQ(radio->tunePowerLevel(), RadioStateModel::initialTunePowerLevel);

    AnnouncedNames announced(*radio);
    feed({QStringLiteral("S0|transmit band 1 rfpower=5 tunepower=5"), QStringLiteral("S0|interlock band 20 tx_allowed=0")});
    // Tuning is off by now, so the silence is due to the word "band" and not to the dropping of
    // power keys.
    EXPECT_TRUE(announced.names.isEmpty());
}

// The state word becomes a number, TRANSMITTING being 5, while reason and source stay text. A
// timeout of "abc" is stored as 0, and tx_allowed=2 counts as true because it is not zero. An
// unknown state word clears the stored state.
TEST_F(RadioStatusTest, InterlockWordsAreConvertedWhenStored)
{
    feed(QStringLiteral("S0|interlock state=TRANSMITTING reason=BAD_MODE source=SW timeout=abc tx_allowed=2 "
                        "acc_txreq_polarity=1 amplifier=0x11 tx_client_handle=0x22"));
    EXPECT_EQ(radio->interlockState(), 5);
    EXPECT_EQ(radio->interlockReason(), QStringLiteral("BAD_MODE"));
    EXPECT_EQ(radio->pttSource(), QStringLiteral("SW"));
    EXPECT_EQ(radio->interlockTimeoutValue(), 0);
    EXPECT_EQ(radio->txAllowed(), true);
    EXPECT_EQ(radio->accTxReqPolarity(), 1);
    EXPECT_EQ(radio->amplifierHandles(), QStringLiteral("0x11"));
    feed(QStringLiteral("S0|interlock state=NO_SUCH_STATE"));
    EXPECT_EQ(radio->interlockState(), std::nullopt);
}

TEST_F(RadioStatusTest, BadLinesSkipWhatTheyCannotSayAndKeepTheRest)
{
    LogCapture log;
    // Apart from the first, these lines break off before a key or its value. The first shows that
    // a bad value costs only its own key: slices stays unset, panadapters is stored.
    feed({QStringLiteral("S0|radio slices=abc panadapters=2"), QStringLiteral("S0|radio backlight"),
          QStringLiteral("S0|transmit rfpow"), QStringLiteral("S0|atu status"), QStringLiteral("S0|amplifier"),
          QStringLiteral("S0|apd"), QStringLiteral("S0|interlock state"), QStringLiteral("S0|wan enabled"),
          QStringLiteral("S0|profile"), QStringLiteral("S0|profile global list")});
    EXPECT_EQ(radio->availableSlices(), std::nullopt);
    EXPECT_EQ(radio->availablePanadapters(), 2);
    EXPECT_EQ(radio->backlight(), std::nullopt);
    EXPECT_TRUE(log.contains(QStringLiteral("value [abc] of key [slices] is not a number")));
    EXPECT_EQ(radio->globalProfiles(), std::nullopt);
    EXPECT_TRUE(log.contains(QStringLiteral("parseProfileToken:no value, line dropped:[global list]")));
}

TEST_F(RadioStatusTest, ClientLinesKeepTheListAndTellWhoWasRemoved)
{
    // This line tells the radio its own handle, 1. It must come first, or the removal of
    // 0x00000001 further down could not be recognised as the radio's own client.
    feed(QStringLiteral("H00000001"));
    HeardStatusNotes notes({QStringLiteral("com.quenbrysoftware.flex.available_client_list_changed"),
                            QStringLiteral("com.quenbrysoftware.flex.someone_killed_us")});
    LogCapture log;
    feed({QStringLiteral("S0|client"), QStringLiteral("S0|client 0x00000002"),
          QStringLiteral("S0|client 0x00000002 connected client_id=ABC program=SmartSDR-Win station=Desk local_ptt=1"),
          QStringLiteral("S0|client 0x00000001 connected program=Vellumar"),
          QStringLiteral("S0|client 0x00000002 connected program=Maestro forced=0"),
          QStringLiteral("S0|client 0x00000003 disconnected"), QStringLiteral("S0|client 0x00000002 hibernating")});
    EXPECT_TRUE(log.contains(QStringLiteral("parseClientToken:no client handle")));
    EXPECT_TRUE(log.contains(QStringLiteral("parseClientToken:no client status")));
    EXPECT_TRUE(log.contains(QStringLiteral("parseClientToken:disconnected client 0x00000003")));
    QList<Client> clients = radio->guiClients();
    // Handle 2 connected twice but is listed once, and the later record took the first one's place
    // ahead of handle 1.
    ASSERT_EQ(clients.size(), 2);
    EXPECT_EQ(clients.at(0).clientHandle, QStringLiteral("0x00000002"));
    EXPECT_EQ(clients.at(0).program, QStringLiteral("Maestro"));
    EXPECT_FALSE(clients.at(0).localPtt); // the later record, whole
    // Seven lines give five announcements, which matches the five that have both a handle and a
    // status word. The two incomplete ones are only logged.
    EXPECT_EQ(notes.heard.count(QStringLiteral("com.quenbrysoftware.flex.available_client_list_changed")), 5);

    feed(QStringLiteral("S0|client 0x00000001 disconnected"));
    EXPECT_EQ(radio->guiClients().size(), 1);
    // The list change is the last note heard, so the note about our own removal comes before it.
    EXPECT_EQ(notes.heard.last(), QStringLiteral("com.quenbrysoftware.flex.available_client_list_changed"));
    EXPECT_TRUE(notes.heard.contains(QStringLiteral("com.quenbrysoftware.flex.someone_killed_us")));
    EXPECT_TRUE(log.contains(QStringLiteral("parseClientToken:removing us! 0x00000001")));
}

TEST_F(RadioStatusTest, AFloodOfClientsIsCappedAndTheDroppedAreNotAnnounced)
{
    HeardStatusNotes notes({QStringLiteral("com.quenbrysoftware.flex.available_client_list_changed")});
    QStringList lines;
    // The handles run from 0x00000000 to 0x000003e7, eight hex digits each and all different, so
    // no line replaces an earlier client and the list must hit its limit.
    for (int client = 0; client < 1000; ++client)
        lines << QStringLiteral("S0|client 0x%1 connected program=P").arg(client, 8, 16, QLatin1Char('0'));
    LogCapture log;
    feed(lines);
    EXPECT_EQ(radio->guiClients().size(), Radio::maxGuiClients);
    // One announcement for each client that was let in; the lines refused at the limit add none.
    EXPECT_EQ(notes.heard.size(), Radio::maxGuiClients);
    EXPECT_TRUE(log.contains(QStringLiteral("parseClientToken:client list full")));
}

TEST_F(RadioStatusTest, SingleClientRadiosDoNotAnnounceTheClientList)
{
    // Starts the radio anew as a single-client one, before the observer is set up.
    startRadio(false);
    HeardStatusNotes notes({QStringLiteral("com.quenbrysoftware.flex.available_client_list_changed")});
    feed(QStringLiteral("S0|client 0x00000002 connected"));
    // The client is still recorded; only the announcement is left out.
    EXPECT_EQ(radio->guiClients().size(), 1);
    EXPECT_TRUE(notes.heard.isEmpty());
}

TEST_F(RadioStatusTest, WanAndProfileLines)
{
    feed(QStringLiteral("S0|wan server_connected=1 radio_authenticated=0 upnp_supported=Yes public_tls_port=4994 "
                        "enabled=1 unknown=9"));
    EXPECT_EQ(radio->server_connected(), true);
    EXPECT_EQ(radio->radio_authenticated(), false);
    // The word Yes is taken as true just like a 1, while "enabled" below keeps its integer.
    EXPECT_EQ(radio->upnp_supported(), true);
    EXPECT_EQ(radio->public_tls_port(), 4994);
    EXPECT_EQ(radio->wan_enabled(), std::optional<qint64>(1));

    // The "other" kind and the unknown key change none of the lists or names checked below.
    feed({QStringLiteral("S0|profile global list=Default^My Contest^"), QStringLiteral("S0|profile tx list=SSB^CW"),
          QStringLiteral("S0|profile mic list=Heil^"), QStringLiteral("S0|profile other list=X^"),
          QStringLiteral("S0|profile global current=My Contest"), QStringLiteral("S0|profile tx current=CW 2"),
          QStringLiteral("S0|profile mic current=Heil"), QStringLiteral("S0|profile mic unknown=1")});
    EXPECT_EQ(radio->globalProfiles(), (QStringList{QStringLiteral("Default"), QStringLiteral("My Contest")}));
    EXPECT_EQ(radio->txProfiles(), QStringList{QStringLiteral("SSB")}); // no closing "^": the last name is lost
    EXPECT_EQ(radio->micProfiles(), QStringList{QStringLiteral("Heil")});
    EXPECT_EQ(radio->currentGlobalProfile(), QStringLiteral("My Contest"));
    // A profile name runs to the end of the line, spaces included, unlike the nickname on the
    // radio line.
    EXPECT_EQ(radio->currentTxProfile(), QStringLiteral("CW 2"));
    EXPECT_EQ(radio->currentMicProfile(), QStringLiteral("Heil"));
}

TEST_F(RadioStatusTest, TheGlobalProfileIsStoredBeforeTheLineIsDone)
{
    std::optional<QString> readOnTheQueue;
    radio->radioRunQueue()->sync([&] {
        radio->parseRadioStream(QStringLiteral("S0|profile global current=Field Day"));
        // Read inside the same job, before the main queue is drained, so the value must have been
        // stored by the parser itself.
        readOnTheQueue = radio->currentGlobalProfile();
    });
    EXPECT_EQ(readOnTheQueue, QStringLiteral("Field Day"));
    ASSERT_TRUE(DispatchQueue::main()->drain());
}
