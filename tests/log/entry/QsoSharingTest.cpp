/*
 * Checks how a logged contact becomes a message to share, from the composed text through the menu
 * action to the entry panel. Composing is tested with a fixed present time, so the wording that
 * depends on the contact's age does not hang on the clock. The menu action gets its selection
 * count, its record source and its share function from the test, which collects the resulting
 * alerts through a temporary presenter. The last test goes through the panel's controller, where
 * the message ends up in the log while the matching settings stay disabled.
 */
#include "log/entry/QsoSharing.h"

#include "log/entry/EntryPanelPrefsPage.h"
#include "tests/log/entry/EntryTestSupport.h"
#include "tests/support/LogCapture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Stands in for the present. Ages are subtracted from it, so 7200 seconds gives 12:00 UTC in the
// text.
const QDateTime sharedAt(QDate(2024, 5, 1), QTime(14, 0), QTimeZone::utc());

QSOObject sharedContact(const QString &mode, qint64 endedSecondsAgo)
{
    QSOObject qso;
    qso.setCall(QStringLiteral("K1ABC"));
    qso.setMode(mode);
    qso.setDxcc_country(QStringLiteral("United States"));
    qso.setBand_rx(QStringLiteral("20M"));
    qso.setFirst_name(QStringLiteral("Ann"));
    qso.setCity(QStringLiteral("Boston"));
    qso.setState(QStringLiteral("MA"));
    qso.setDistance(100.0);
    // A negative age leaves the end time unset, which composeMessage words like a contact that has
    // just ended.
    if (endedSecondsAgo >= 0)
        qso.setQso_done(sharedAt.addSecs(-endedSecondsAgo));
    return qso;
}

TEST(QsoSharingTest, TheFourFormsByDetailsAndAge)
{
    QsoSharing::Options plain;
    // @MYCALL is replaced by the station call sign, here W1AW.
    plain.lastLine = QStringLiteral("73 de @MYCALL #vlmr #hamradio");
    plain.stationCallSign = QStringLiteral("W1AW");
    QsoSharing::Options details = plain;
    details.includeDetails = true;
    // The contact's distance is in kilometres; with this off it is converted, so 100.0 km reads
    // 62.1 mi.
    details.kmDistance = false;
    struct Case
    {
        const char *mode;
        qint64 endedSecondsAgo; // -1: no end time
        const QsoSharing::Options *options;
        const char *message;
    };
    // The rows pin the age limit: 3600 seconds is still "just logged", while 3601 names the time.
    // That end is 12:59:59, shown as 12:59, so seconds are cut off and not rounded. They also pin
    // the article, "an" before FT4 and FST4 and "a" before SSB and CW.
    const Case cases[] = {
        {"FT4", 600, &plain, "I just logged an FT4 QSO with K1ABC in United States on 20M.\n73 de W1AW #vlmr #hamradio"},
        {"FT4", 7200, &plain,
         "I logged an FT4 QSO with K1ABC in United States on 20M at 2024-05-01 12:00 UTC.\n73 de W1AW #vlmr #hamradio"},
        {"SSB", 3600, &plain, "I just logged a SSB QSO with K1ABC in United States on 20M.\n73 de W1AW #vlmr #hamradio"},
        {"SSB", -1, &plain, "I just logged a SSB QSO with K1ABC in United States on 20M.\n73 de W1AW #vlmr #hamradio"},
        {"FST4", 60, &details,
         "I just logged an FST4 QSO with K1ABC, Ann in Boston, MA, United States on 20M (62.1 mi).\n"
         "73 de W1AW #vlmr #hamradio"},
        {"CW", 3601, &details,
         "I logged a CW QSO with K1ABC, Ann in Boston, MA, United States on 20M at 2024-05-01 12:59 UTC (62.1 mi).\n"
         "73 de W1AW #vlmr #hamradio"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QsoSharing::composeMessage(sharedContact(QString::fromLatin1(c.mode), c.endedSecondsAgo), *c.options,
                                             sharedAt),
                  QString::fromUtf8(c.message))
            << c.mode << " " << c.endedSecondsAgo;

    // Kilometres, missing details and a last line without the placeholder.
    details.kmDistance = true;
    details.lastLine = QStringLiteral("good DX");
    // With name, city and state emptied, their separators remain in the text, hence "K1ABC,  in ,
    // , United States".
    QSOObject bare = sharedContact(QStringLiteral("FT8"), 0);
    bare.setFirst_name(QString());
    bare.setCity(QString());
    bare.setState(QString());
    EXPECT_EQ(QsoSharing::composeMessage(bare, details, sharedAt),
              QStringLiteral("I just logged an FT8 QSO with K1ABC,  in , , United States on 20M (100.0 km).\ngood DX"));
}

TEST(QsoSharingTest, TheMenuActionNeedsExactlyOneSelectedContact)
{
    std::vector<UserAlert> alerts;
    // The lambda refers to a local vector, so the presenter has to be removed again before this
    // test ends.
    UserAlertPresenter::setPresenter([&alerts](const UserAlert &alert) { alerts.push_back(alert); });
    QStringList shared;
    const auto share = [&shared](const QSORecord &qso) { shared << qso->call(); };
    const QSORecord contact = makeQSORecord(sharedContact(QStringLiteral("SSB"), 0));

    // A count of two is refused although the source could deliver a contact; the next call has the
    // right count but gets an empty record. The third call shares and raises no alert, which
    // leaves two alerts in total.
    EXPECT_FALSE(QsoSharing::tweetSelectedQSO(2, [&] { return contact; }, share));
    EXPECT_FALSE(QsoSharing::tweetSelectedQSO(1, [] { return QSORecord(); }, share));
    EXPECT_TRUE(QsoSharing::tweetSelectedQSO(1, [&] { return contact; }, share));
    // Drained while the collecting presenter is still installed, so that alerts waiting on the
    // main queue reach the vector.
    DispatchQueue::main()->drain();
    UserAlertPresenter::setPresenter(nullptr);

    EXPECT_EQ(shared, QStringList{QStringLiteral("K1ABC")});
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("No Single QSO Selected"));
    EXPECT_EQ(alerts[0].informativeText, QStringLiteral("Please select the single QSO you want to tweet in the Log Panel"));
    EXPECT_EQ(alerts[1].informativeText, QStringLiteral("Please select the single QSO you want to share in the Log Panel"));
}

class EntryPanelSharing : public EntryPanelFixture
{
};

TEST_F(EntryPanelSharing, TheShareIsOnlyLoggedAndThePaneStaysDisabledUnderItsNotice)
{
    settings->setOn(EntryPanelSettings::Switch::twitterIncludeDetails, false);
    LogCapture log;
    // Without an end time the wording is "just logged" whatever the clock says, which matters
    // because shareQSO takes no reference time.
    const QString message = controller->shareQSO(makeQSORecord(sharedContact(QStringLiteral("FT8"), -1)));
    // The two blanks after "de" are where the placeholder was: no station call is set here, so it
    // is replaced by nothing.
    EXPECT_EQ(message, QStringLiteral("I just logged an FT8 QSO with K1ABC in United States on 20M.\n73 de  #vlmr #hamradio"));
    EXPECT_TRUE(log.contains(QStringLiteral("sharingQSO:[%1], [%2]").arg(message.size()).arg(message)));

    EntryPanelPrefsPage page(controller.get(), settings.get());
    auto *status = page.findChild<QLabel *>(QStringLiteral("twitterStatusTextField"));
    ASSERT_TRUE(status);
    // Emptied first, so the text checked below can only come from displaySharingStatus.
    status->clear();
    controller->displaySharingStatus();
    EXPECT_EQ(status->text(), QsoSharing::sharingStatusText());
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Live tweeting of logged QSOs is not available.")));
    // The controls are found by object name. A renamed one would make findChild return null, and
    // these lines dereference the result directly.
    EXPECT_FALSE(page.findChild<QCheckBox *>(QStringLiteral("tweet_logged_qsos"))->isEnabled());
    EXPECT_FALSE(page.findChild<QCheckBox *>(QStringLiteral("twitter_include_details"))->isEnabled());
    EXPECT_FALSE(page.findChild<QComboBox *>(QStringLiteral("twitter_include_qsl_image_popup"))->isEnabled());
    EXPECT_FALSE(page.findChild<QLineEdit *>(QStringLiteral("twitter_last_line"))->isEnabled());
}

} // namespace
