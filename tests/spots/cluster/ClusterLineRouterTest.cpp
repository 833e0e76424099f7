/*
 * Checks how text from a cluster node is sorted into prompt replies and display outputs.
 * ClusterPrompts is armed first, then asked about a piece of text, and answers with the reply to
 * send. ClusterLineRouter shares that object, takes finished lines plus an unfinished tail, and
 * reports through callbacks that recordInto ties to a Recorded. RecordingHandler takes the place
 * of the spot intake, so a test sees which lines the router offered as spots.
 */
#include "spots/cluster/ClusterLineHandler.h"
#include "spots/cluster/ClusterLineRouter.h"
#include "spots/cluster/ClusterPrompts.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

using Reply = ClusterPrompts::Reply;

class RecordingHandler : public ClusterLineHandler
{
public:
    // A line containing "-#" is reported as a dropped skimmer and so not taken; other lines are
    // taken while takeSpots is true. The colour is set before that decision, so a dropped line is
    // coloured too.
    bool handleSpotString(const QString &line, ClusterDisplayLine &display, bool &droppedSkimmer) override
    {
        offered.append(line);
        display.colour = QStringLiteral("red");
        droppedSkimmer = line.contains(QLatin1String("-#"));
        return !droppedSkimmer && takeSpots;
    }
    bool takeSpots = true;
    QStringList offered;
};

struct Recorded
{
    QStringList status;
    QList<ClusterDisplayLine> shown;
    QStringList wwv;
    QList<Reply> replies;
};

// The callbacks hold a reference to r, so r must outlive the router built from them. The fourth
// output does nothing and leaves no trace in r.
ClusterLineRouter::Outputs recordInto(Recorded &r)
{
    return {[&r](const QString &line) { r.status.append(line); },
            [&r](const ClusterDisplayLine &line) { r.shown.append(line); },
            [&r](const QString &line) { r.wwv.append(line); }, [] {},
            [&r](Reply reply) { r.replies.append(reply); }};
}

// Pads with blanks up to length, which lets a test stand on either side of a length limit.
QString spotLine(qsizetype length, const QString &spotter = QStringLiteral("W3LPL:"))
{
    QString line = QStringLiteral("DX de %1 14025.0 JA1ABC CW").arg(spotter);
    return line.leftJustified(length, u' ');
}

} // namespace

TEST(ClusterPrompts, LoginPromptWords)
{
    // A colon is not required, as "Please enter your callsign" shows, and "qrx: login: later"
    // shows that a prompt word in the middle of a line does not count.
    const struct
    {
        const char *line;
        bool login;
    } cases[] = {{"login: ", true},          {"Please enter your CALL: ", true}, {"Callsign : ", true},
                 {"Votre indicatif: ", true}, {"javAPRSSrvr 4.3", true},        {"Please enter your callsign", true},
                 {"qrx: login: later", false}, {"Welcome to the node", false}};
    for (const auto &c : cases)
        EXPECT_EQ(ClusterPrompts::isLoginPrompt(QString::fromLatin1(c.line)), c.login) << c.line;
    EXPECT_TRUE(ClusterPrompts::isPasswordPrompt(QStringLiteral("PASSWORD: ")));
    EXPECT_TRUE(ClusterPrompts::isPasswordPrompt(QStringLiteral("Mot de passe: ")));
}

TEST(ClusterPrompts, EachPromptIsAnsweredOnceAndOnlyWhenArmed)
{
    ClusterPrompts prompts;
    EXPECT_EQ(prompts.test(QStringLiteral("login: ")), Reply::none); // not connected yet
    prompts.armLoginPrompt();
    EXPECT_EQ(prompts.test(QStringLiteral("password: ")), Reply::none); // before the call
    EXPECT_EQ(prompts.test(QStringLiteral("login: ")), Reply::sendCallSign);
    // The first answer used up the arming, so a node that repeats its prompt is not sent the call
    // twice.
    EXPECT_EQ(prompts.test(QStringLiteral("login: ")), Reply::none);

    prompts.armPasswordPrompt(false); // no password held
    EXPECT_EQ(prompts.test(QStringLiteral("password: ")), Reply::none);
    prompts.armPasswordPrompt(true);
    EXPECT_EQ(prompts.test(QStringLiteral("password: ")), Reply::sendPassword);
    EXPECT_EQ(prompts.test(QStringLiteral("password: ")), Reply::none);
}

TEST(ClusterPrompts, PasswordInASpotCommentIsNeverAnswered)
{
    ClusterPrompts prompts;
    prompts.armLoginPrompt();
    prompts.test(QStringLiteral("login:"));
    prompts.armPasswordPrompt(true);
    EXPECT_EQ(prompts.test(spotLine(80)), Reply::none);
    // The prompt word here is part of a spotter's comment; a reply would send the password when
    // the node had not asked for it.
    EXPECT_EQ(prompts.test(QStringLiteral("DX de K1ABC: 14000.0 W1AW password: please")), Reply::none);
    prompts.armPasswordPrompt(true); // a later login on the same connection
    // After the spot lines above, arming no longer makes the object wait, even with a password
    // held.
    EXPECT_FALSE(prompts.waitingForPasswordPrompt());
}

TEST(ClusterLineRouter, SpotLineLengthsAndWhereEachLineGoes)
{
    ClusterPrompts prompts;
    Recorded r;
    ClusterLineRouter router(prompts, recordInto(r));
    RecordingHandler handler;
    router.setLineHandler(&handler);

    // The lengths sit on two limits: 74 against 75 decides whether a "DX de" line is offered to
    // the handler, 30 against 31 whether a plain line reaches the WWV output.
    const QString short74 = spotLine(74);
    const QString spot75 = spotLine(75);
    const QString skimmer = spotLine(80, QStringLiteral("DL1ABC-#:"));
    const QString line30(30, u'w');
    const QString line31(31, u'w');
    router.processInputStream({QString(), short74, spot75, skimmer, line30, line31, QString()}, QString());

    EXPECT_EQ(handler.offered, (QStringList{spot75, skimmer}));
    EXPECT_EQ(r.status, (QStringList{spot75, skimmer}));
    ASSERT_EQ(r.shown.size(), 5); // empty pieces are skipped
    EXPECT_EQ(r.shown.at(0).text, QLatin1Char('\n') + short74);
    EXPECT_TRUE(r.shown.at(0).colour.isEmpty());
    EXPECT_EQ(r.shown.at(1).colour, QStringLiteral("red")); // the intake's colour
    // Neither a taken spot nor a dropped skimmer reaches the WWV panel.
    EXPECT_EQ(r.wwv, (QStringList{short74, line31}));
}

TEST(ClusterLineRouter, PromptInTheUnfinishedTailIsAnsweredAtOnceButNotShown)
{
    ClusterPrompts prompts;
    prompts.armLoginPrompt();
    Recorded r;
    ClusterLineRouter router(prompts, recordInto(r));
    // The second argument is text without a line end. A node waits after its prompt without ending
    // the line, so a reply that needed a finished line would never be sent.
    router.processInputStream({QStringLiteral("Welcome")}, QStringLiteral("login: "));
    EXPECT_EQ(r.replies, QList<Reply>{Reply::sendCallSign});
    ASSERT_EQ(r.shown.size(), 1);
    // Completed later, it is shown and not answered again.
    router.processInputStream({QStringLiteral("login: W1AW")}, QString());
    EXPECT_EQ(r.shown.size(), 2);
    EXPECT_EQ(r.replies.size(), 1);
}
