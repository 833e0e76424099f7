#include "core/Setting.h"
#include "platform/Preferences.h"

#include <QSettings>
#include <gtest/gtest.h>

namespace {

class Numbers : public SettingsGroup
{
public:
    Setting<bool> sounds{*this, "setting_test_switch", true};
    Setting<int> port{*this, "setting_test_port", 9932};
    Setting<double> offset{*this, "setting_test_offset", 0.25};
    Setting<QString> plan{*this, "setting_test_plan", QStringLiteral("USA")};
    Setting<QByteArray> frame{*this, "setting_test_frame", QByteArray()};
};

const char *const kKeys[] = {"setting_test_switch", "setting_test_port", "setting_test_offset", "setting_test_plan",
                             "setting_test_frame"};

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

} // namespace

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
