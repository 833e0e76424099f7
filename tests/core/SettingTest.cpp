#include "core/Setting.h"
#include "platform/Preferences.h"
#include "platform/PreferencesBatch.h"

#include <QSettings>
#include <gtest/gtest.h>

#include <thread>

namespace {

class Numbers : public SettingsGroup
{
public:
    Setting<bool> sounds{*this, "setting_test_switch", true};
    Setting<int> port{*this, "setting_test_port", 9932};
    Setting<double> offset{*this, "setting_test_offset", 0.25};
    Setting<QString> plan{*this, "setting_test_plan", QStringLiteral("USA")};
    Setting<QByteArray> frame{*this, "setting_test_frame", QByteArray()};
    Setting<QStringList> recent{*this, "setting_test_recent", QStringList()};
    Setting<int> shownIndex{*this, "setting_test_index", 0, SettingReads::fromStore};
};

const char *const kKeys[] = {"setting_test_switch", "setting_test_port", "setting_test_offset", "setting_test_plan",
                             "setting_test_frame",  "setting_test_recent", "setting_test_index"};

struct SettingFixture : ::testing::Test
{
    static void storeRaw(const char *key, const QVariant &value)
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(Preferences::organisation),
                           QLatin1String(Preferences::application));
        settings.setValue(QLatin1String(key), value);
    }
    static void clear()
    {
        Preferences preferences;
        for (const char *key : kKeys)
            preferences.remove(QLatin1String(key));
        preferences.sync();
    }
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
};


TEST_F(SettingFixture, AbsentKeysGiveTheDefaults)
{
    Numbers settings;
    EXPECT_TRUE(settings.sounds.value());
    EXPECT_EQ(settings.port.value(), 9932);
    EXPECT_DOUBLE_EQ(settings.offset.value(), 0.25);
    EXPECT_EQ(settings.plan.value(), QStringLiteral("USA"));
    EXPECT_TRUE(settings.frame.value().isEmpty());
    EXPECT_FALSE(settings.port.isStored());
}

// What an older run or a hand edit left: texts holding numbers are read as
// numbers; a value of the wrong type gives the default.
TEST_F(SettingFixture, StoredValuesAreReadAndWrongTypesGiveTheDefaults)
{
    storeRaw("setting_test_port", QStringLiteral("2300"));
    storeRaw("setting_test_offset", QStringLiteral("1.5"));
    storeRaw("setting_test_frame", QByteArray("geometry"));
    storeRaw("setting_test_plan", QStringLiteral("IARU R1"));
    {
        Numbers settings;
        EXPECT_EQ(settings.port.value(), 2300);
        EXPECT_DOUBLE_EQ(settings.offset.value(), 1.5);
        EXPECT_EQ(settings.frame.value(), QByteArray("geometry"));
        EXPECT_EQ(settings.plan.value(), QStringLiteral("IARU R1"));
        EXPECT_TRUE(settings.port.isStored());
    }
    storeRaw("setting_test_port", QStringLiteral("x"));
    storeRaw("setting_test_offset", QByteArray("\x01\x02"));
    storeRaw("setting_test_frame", 7);
    Numbers settings;
    EXPECT_EQ(settings.port.value(), 9932);
    EXPECT_DOUBLE_EQ(settings.offset.value(), 0.25);
    EXPECT_TRUE(settings.frame.value().isEmpty());
}

// A value set is stored at once, read back by a fresh group, and announced
// once; setting the same value again announces nothing.
TEST_F(SettingFixture, SetStoresAndAnnouncesEachChangeOnce)
{
    Numbers settings;
    QStringList changes;
    QObject context;
    QObject::connect(&settings, &SettingsGroup::changed, &context, [&](const QString &key) { changes.append(key); });
    double seenOffset = 0;
    settings.offset.onChanged(&context, [&](double offset) { seenOffset = offset; });

    settings.port.set(12060);
    settings.offset.set(-0.5);
    settings.frame.set(QByteArray("frame"));
    settings.port.set(12060);

    EXPECT_EQ(changes, QStringList({QStringLiteral("setting_test_port"), QStringLiteral("setting_test_offset"),
                                    QStringLiteral("setting_test_frame")}));
    EXPECT_DOUBLE_EQ(seenOffset, -0.5);
    Numbers reread;
    EXPECT_EQ(reread.port.value(), 12060);
    EXPECT_DOUBLE_EQ(reread.offset.value(), -0.5);
    EXPECT_EQ(reread.frame.value(), QByteArray("frame"));
    EXPECT_EQ(Preferences().intValue(QStringLiteral("setting_test_port"), 0), 12060);
}

// Lists of texts: stored whole, read back in order by a fresh group; a list of
// one text survives the store (which cannot tell it from a plain text); a
// reset removes the key and gives the default again.
TEST_F(SettingFixture, TextListsRoundTripAndResetRemovesTheKey)
{
    Numbers settings;
    QStringList changes;
    QObject context;
    QObject::connect(&settings, &SettingsGroup::changed, &context, [&](const QString &key) { changes.append(key); });

    settings.recent.set({QStringLiteral("/logs/b.sql"), QStringLiteral("/logs/a.sql")});
    EXPECT_EQ(Numbers().recent.value(), QStringList({QStringLiteral("/logs/b.sql"), QStringLiteral("/logs/a.sql")}));
    settings.recent.set({QStringLiteral("/logs/only.sql")});
    EXPECT_EQ(Numbers().recent.value(), QStringList({QStringLiteral("/logs/only.sql")}));

    settings.recent.reset();
    EXPECT_TRUE(settings.recent.value().isEmpty());
    EXPECT_FALSE(settings.recent.isStored());
    EXPECT_TRUE(Numbers().recent.value().isEmpty());
    settings.recent.reset();
    EXPECT_EQ(changes.count(QStringLiteral("setting_test_recent")), 3);
}

// A setting read from the store sees what other code wrote there directly;
// a kept setting sees it only once loaded. Storing the default for the
// first time is announced, storing the stored value again is not.
TEST_F(SettingFixture, SettingsReadFromTheStoreSeeDirectWrites)
{
    Numbers settings;
    QStringList changes;
    QObject context;
    QObject::connect(&settings, &SettingsGroup::changed, &context, [&](const QString &key) { changes.append(key); });

    Preferences().setInt(QStringLiteral("setting_test_index"), 3);
    Preferences().setInt(QStringLiteral("setting_test_port"), 4000);
    EXPECT_EQ(settings.shownIndex.value(), 3);
    EXPECT_EQ(settings.port.value(), 9932);
    settings.port.load();
    EXPECT_EQ(settings.port.value(), 4000);

    Preferences().remove(QStringLiteral("setting_test_index"));
    EXPECT_EQ(settings.shownIndex.value(), 0);
    settings.shownIndex.set(0);
    settings.shownIndex.set(0);
    settings.shownIndex.set(2);
    EXPECT_EQ(Preferences().intValue(QStringLiteral("setting_test_index"), -1), 2);
    EXPECT_EQ(changes, QStringList({QStringLiteral("setting_test_port"), QStringLiteral("setting_test_index"),
                                    QStringLiteral("setting_test_index")}));
}

// Settings loaded while a batch is open read what stores of their own read:
// values stored before the batch, stored meanwhile through other stores
// (also directly in the file's format) and removed meanwhile. A setting
// loaded on another thread is not served by this thread's batch.
TEST_F(SettingFixture, SettingsLoadedInABatchReadWhatTheStoreHolds)
{
    Preferences().setInt(QStringLiteral("setting_test_port"), 4000);
    storeRaw("setting_test_plan", QStringLiteral("IARU"));
    {
        PreferencesBatch batch;
        Preferences *const outer = PreferencesBatch::current();
        ASSERT_NE(outer, nullptr);
        {
            PreferencesBatch nested;
            EXPECT_EQ(PreferencesBatch::current(), outer);
        }
        EXPECT_EQ(PreferencesBatch::current(), outer) << "a nested batch leaves the outer one open";

        Numbers settings;
        EXPECT_EQ(settings.port.value(), 4000);
        EXPECT_EQ(settings.plan.value(), QStringLiteral("IARU"));
        EXPECT_TRUE(settings.sounds.value());

        Preferences().setBool(QStringLiteral("setting_test_switch"), false);
        storeRaw("setting_test_offset", 1.5);
        Preferences().remove(QStringLiteral("setting_test_port"));
        settings.sounds.load();
        settings.offset.load();
        settings.port.load();
        EXPECT_FALSE(settings.sounds.value());
        EXPECT_DOUBLE_EQ(settings.offset.value(), 1.5);
        EXPECT_EQ(settings.port.value(), 9932);

        bool batchOnOtherThread = true;
        int portOnOtherThread = 0;
        std::thread([&] {
            batchOnOtherThread = PreferencesBatch::current() != nullptr;
            Numbers elsewhere;
            portOnOtherThread = elsewhere.port.value();
        }).join();
        EXPECT_FALSE(batchOnOtherThread);
        EXPECT_EQ(portOnOtherThread, 9932);
    }
    EXPECT_EQ(PreferencesBatch::current(), nullptr);
    EXPECT_FALSE(Numbers().sounds.value());
}

} // namespace
