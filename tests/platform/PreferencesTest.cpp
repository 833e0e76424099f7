/*
 * Exercises the typed preference store against its real file. The tests share that one file, so
 * the fixture empties it before and after each of them. Most tests write through one object, sync,
 * and read through a second one; two put a damaged file or a folder in its place first. Reads that
 * find no usable value give the caller's default, while checkReadable reports on the store as a
 * whole.
 */
#include "platform/Preferences.h"

#include "tests/support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class PreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override { clearStore(); }
    void TearDown() override { clearStore(); }

    static void clearStore()
    {
        Preferences preferences;
        const QString path = preferences.fileName();
        // The path is a folder after the test for an unreadable store and a plain file otherwise,
        // so both kinds of removal are tried and the one that does not fit does nothing.
        QDir(path).removeRecursively();
        QFile::remove(path);
        // QSettings can keep values in memory after its file is gone, so they are cleared as well.
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                           QStringLiteral("quenbrysoftware"), QStringLiteral("Vellumar"));
        settings.clear();
        settings.sync();
    }

    static QByteArray fileContents()
    {
        Preferences preferences;
        QFile file(preferences.fileName());
        // A file that cannot be opened gives no bytes, which makes the checks for expected text
        // fail and not pass unnoticed.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    }
};

TEST_F(PreferencesTest, StoreIsTheVellumarFileOfQuenbrySoftware)
{
    Preferences preferences;
    EXPECT_TRUE(preferences.fileName().endsWith(QStringLiteral("/quenbrysoftware/Vellumar.conf")))
        << preferences.fileName().toStdString();
}

TEST_F(PreferencesTest, BooleansAreWrittenAsZeroOrOneAndReadBack)
{
    {
        Preferences preferences;
        preferences.setBool(QStringLiteral("sounds_enabled"), true);
        preferences.setBool(QStringLiteral("allow_bonjour"), false);
        preferences.sync();
    }
    // Looks at the raw file, because reading back through Preferences would not show whether 1 or
    // true was written.
    const QByteArray contents = fileContents();
    EXPECT_TRUE(contents.contains("sounds_enabled=1")) << contents.toStdString();
    EXPECT_TRUE(contents.contains("allow_bonjour=0")) << contents.toStdString();

    Preferences preferences;
    // Each default is the opposite of the stored value, so a value that got lost would show up as
    // a wrong answer.
    EXPECT_TRUE(preferences.boolValue(QStringLiteral("sounds_enabled"), false));
    EXPECT_FALSE(preferences.boolValue(QStringLiteral("allow_bonjour"), true));
    EXPECT_TRUE(preferences.boolValue(QStringLiteral("absent_key"), true));
}

TEST_F(PreferencesTest, WrongTypesGiveTheDefaultWithAMessage)
{
    {
        Preferences preferences;
        // Each key gets a value that does not fit the getter used on it below: words for a boolean
        // and an integer, bytes for a text, and a text for data.
        preferences.setString(QStringLiteral("sounds_enabled"), QStringLiteral("perhaps"));
        preferences.setString(QStringLiteral("main_tab_view"), QStringLiteral("two"));
        preferences.setData(QStringLiteral("appcontroller_station_call"), QByteArray("\x01\x02", 2));
        preferences.setString(QStringLiteral("confirmed_color_well_color"), QStringLiteral("green"));
        preferences.sync();
    }
    LogCapture log;
    Preferences preferences;
    EXPECT_TRUE(preferences.boolValue(QStringLiteral("sounds_enabled"), true));
    // Asked again with the other default: both answers follow the default, so "perhaps" is not
    // read as either true or false.
    EXPECT_FALSE(preferences.boolValue(QStringLiteral("sounds_enabled"), false));
    EXPECT_EQ(preferences.intValue(QStringLiteral("main_tab_view"), 3), 3);
    EXPECT_EQ(preferences.stringValue(QStringLiteral("appcontroller_station_call"), QStringLiteral("N0CALL")),
              QStringLiteral("N0CALL"));
    EXPECT_TRUE(preferences.dataValue(QStringLiteral("confirmed_color_well_color")).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("Preferences:[sounds_enabled] holds a value of type QString where a boolean belongs")));
    EXPECT_TRUE(log.contains(QStringLiteral("Preferences:[main_tab_view] holds a value of type QString where an integer belongs")));
    // The message gives the key and the type but not the stored value.
    EXPECT_FALSE(log.contains(QStringLiteral("perhaps")));
}

TEST_F(PreferencesTest, NumbersAndTextsReadFromTheirStoredForms)
{
    {
        Preferences preferences;
        preferences.setInt(QStringLiteral("vlmr_udp_port"), 9932);
        preferences.setString(QStringLiteral("appcontroller_station_latitude"), QStringLiteral("51.5"));
        preferences.setStringList(QStringLiteral("stacking_popup_list"),
                                  {QStringLiteral("K1ABC 14.025 0"), QStringLiteral("DL1XX 7.010 1")});
        // QSettings does not tell a list of one entry from a plain string in its file, so reading
        // it back as a list needs a check of its own.
        preferences.setStringList(QStringLiteral("one_entry_list"), {QStringLiteral("only")});
        preferences.sync();
    }
    Preferences preferences;
    EXPECT_EQ(preferences.intValue(QStringLiteral("vlmr_udp_port"), 0), 9932);
    // Written as text and read as a number; the port below goes the other way, from integer to
    // text.
    EXPECT_DOUBLE_EQ(preferences.doubleValue(QStringLiteral("appcontroller_station_latitude"), 0.0), 51.5);
    EXPECT_EQ(preferences.stringValue(QStringLiteral("vlmr_udp_port")), QStringLiteral("9932"));
    EXPECT_EQ(preferences.stringListValue(QStringLiteral("stacking_popup_list")).size(), 2);
    EXPECT_EQ(preferences.stringListValue(QStringLiteral("one_entry_list")), QStringList{QStringLiteral("only")});
    EXPECT_TRUE(preferences.stringListValue(QStringLiteral("absent")).isEmpty());
}

TEST_F(PreferencesTest, DamagedFileIsReportedReadsGiveDefaultsAndTheFileIsKept)
{
    const QString path = Preferences().fileName();
    // The file is written directly here and not through QSettings, so its folder may not exist
    // yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    static const char raw[] = "[General\nsounds_enabled=1\n\x01\x02=\xff\n";
    // Leaves out the zero that ends the literal, so that the later comparison covers exactly the
    // bytes written.
    const QByteArray damaged(raw, sizeof raw - 1);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    LogCapture log;
    Preferences preferences;
    QString message;
    EXPECT_FALSE(preferences.checkReadable(&message));
    EXPECT_TRUE(message.contains(QStringLiteral("is damaged. It was kept as"))) << message.toStdString();
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("Preferences:The preferences file")));
    EXPECT_TRUE(preferences.boolValue(QStringLiteral("floating_prefs"), true));

    // Saving has to work after the damage was found, and must start a new file without touching
    // the one put aside.
    preferences.setBool(QStringLiteral("floating_prefs"), false);
    preferences.sync();
    const QStringList aside = QDir(QFileInfo(path).absolutePath())
                                  .entryList({QStringLiteral("Vellumar.conf.damaged-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QFileInfo(path).absolutePath() + QLatin1Char('/') + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The copy is kept byte for byte, so the user loses nothing that might still be recovered by
    // hand.
    EXPECT_EQ(kept.readAll(), damaged);
    // clearStore removes only the store's own path, so a copy left here would make the count above
    // two on the next run.
    kept.remove();
    EXPECT_FALSE(Preferences().boolValue(QStringLiteral("floating_prefs"), true));
    // The damaged text had this key, but its settings are not carried over into the new file.
    EXPECT_FALSE(Preferences().contains(QStringLiteral("sounds_enabled")));
}

TEST_F(PreferencesTest, UnreadableStoreIsReportedAndReadsGiveDefaults)
{
    const QString path = Preferences().fileName();
    ASSERT_TRUE(QDir().mkpath(path)); // a folder where the file belongs cannot be read as one
    Preferences preferences;
    QString message;
    EXPECT_FALSE(preferences.checkReadable(&message));
    // The wording differs from that for a damaged file, and nothing is said about a kept copy.
    EXPECT_TRUE(message.contains(QStringLiteral("cannot be read"))) << message.toStdString();
    EXPECT_EQ(preferences.intValue(QStringLiteral("main_tab_view"), 2), 2);
}

TEST_F(PreferencesTest, ReadableStoreNeedsNoMessage)
{
    Preferences preferences;
    preferences.setInt(QStringLiteral("main_tab_view"), 1);
    preferences.sync();
    QString message;
    // Uses a new object on a file that has been written, and the message must be left empty.
    EXPECT_TRUE(Preferences().checkReadable(&message));
    EXPECT_TRUE(message.isEmpty());
}

} // namespace
