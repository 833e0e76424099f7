/*
 * Checks the controller's field texts with no view attached: setters, mode changes, tab selection
 * and clearing act on the fields, and the tests read them back by EntryField. Many values exist
 * twice, in a DX field and its contest twin, and the expectations record which operations write
 * both and which write one. Report rewriting also depends on stored preferences and on the kind of
 * the previous mode, so the order of the mode changes matters. The fake host records beeps and
 * mode mappings, and the last test calls static text helpers without a fixture.
 */
#include "tests/log/entry/EntryTestSupport.h"

#include "platform/Preferences.h"
#include "tests/support/LogCapture.h"

using Field = EntryField;

namespace {

class FieldsTest : public EntryPanelFixture
{
};

TEST_F(FieldsTest, NotesSettersAndTheirRedundancyRule)
{
    controller->setNOTE(QStringLiteral("first"));
    EXPECT_EQ(controller->text(Field::notesTextField), QStringLiteral("first"));
    EXPECT_EQ(controller->text(Field::contestNotesTextField), QString()) << "setNOTE sets the DX notes only";

    controller->addToNoteTextField(QStringLiteral("second"));
    EXPECT_EQ(controller->text(Field::notesTextField), QStringLiteral("first, second"));
    EXPECT_EQ(controller->text(Field::contestNotesTextField), QStringLiteral("first, second"));

    set(Field::contestNotesTextField, QStringLiteral("other"));
    // "first" is already in the DX notes, compared without regard to case, so nothing is appended.
    // The contest notes are still overwritten with the DX text, which replaces "other".
    controller->addToNoteTextField(QStringLiteral("FIRST"));
    EXPECT_EQ(controller->text(Field::notesTextField), QStringLiteral("first, second"));
    EXPECT_EQ(controller->text(Field::contestNotesTextField), QStringLiteral("first, second"));

    // An empty addition leaves the notes alone, without a trailing comma.
    controller->addToNoteTextField(QString());
    EXPECT_EQ(controller->text(Field::notesTextField), QStringLiteral("first, second"));
}

TEST_F(FieldsTest, RadioSettersFillBothTabs)
{
    // The band comes from the frequency: 14.074 gives 20M, which the loop below expects in both
    // tabs although no band was set.
    controller->setLogFrequency(QStringLiteral("14.074"));
    controller->setLogMode(QStringLiteral("FT8"));
    controller->setRstSent(QStringLiteral("-10"));
    controller->setRCVD(QStringLiteral("5NN CT"));
    for (auto [dx, contest, value] : {std::tuple{Field::megahertzTextField, Field::contestMegahertzTextField, "14.074"},
                                      std::tuple{Field::bandTextField, Field::contestBandTextField, "20M"},
                                      std::tuple{Field::modeTextField, Field::contestModeTextField, "FT8"},
                                      std::tuple{Field::rstsTextField, Field::contestRstsTextField, "-10"}}) {
        EXPECT_EQ(controller->text(dx), QString::fromLatin1(value));
        EXPECT_EQ(controller->text(contest), QString::fromLatin1(value));
    }
    EXPECT_EQ(controller->text(Field::contestSrxStringTextField), QStringLiteral("5NN CT"));

    // A frequency in the band already shown leaves the band fields alone.
    set(Field::contestBandTextField, QStringLiteral("typed"));
    // 14.2 is still 20M, so the text typed over the contest band stays, while the mode is written
    // all the same.
    controller->manualFrequencyChange(QStringLiteral("14.2"), QStringLiteral("USB"));
    EXPECT_EQ(controller->text(Field::contestBandTextField), QStringLiteral("typed"));
    EXPECT_EQ(controller->text(Field::contestModeTextField), QStringLiteral("USB"));
    // Moving to 7.1 changes the band, and now the typed text is replaced.
    controller->manualFrequencyChange(QStringLiteral("7.1"), QStringLiteral("LSB"));
    EXPECT_EQ(controller->text(Field::contestBandTextField), QStringLiteral("40M"));

    controller->setLogTimeOn(QDateTime(QDate(2024, 5, 1), QTime(14, 3, 27), Qt::UTC));
    // An invalid time gives an empty field rather than a malformed date.
    controller->setLogTimeOff(QDateTime());
    EXPECT_EQ(controller->text(Field::utcTextField), QStringLiteral("2024-05-01 14:03:27"));
    EXPECT_EQ(controller->text(Field::utcEndTextField), QString());
}

TEST_F(FieldsTest, ModeChangesRewriteTheReportsOncePerClassUntilTheOperatorEditsOne)
{
    {
        // Three of the four reports are stored; ssb received is left out on purpose of the check
        // further down. The object is gone before the first mode change.
        Preferences preferences;
        preferences.setString(QStringLiteral("persistant_fields_cw_rst_sent"), QStringLiteral("599"));
        preferences.setString(QStringLiteral("persistant_fields_cw_rst_received"), QStringLiteral("579"));
        preferences.setString(QStringLiteral("persistant_fields_ssb_rst_sent"), QStringLiteral("59"));
    }
    // CW fills sent and received on both tabs; one field of each tab is sampled here.
    controller->modeHasChanged(QStringLiteral("CW"));
    EXPECT_EQ(controller->text(Field::rstsTextField), QStringLiteral("599"));
    EXPECT_EQ(controller->text(Field::contestRstrTextField), QStringLiteral("579"));

    set(Field::rstsTextField, QStringLiteral("559"));
    controller->modeHasChanged(QStringLiteral("RTTY"));
    EXPECT_EQ(controller->text(Field::rstsTextField), QStringLiteral("559")) << "same class: no rewrite";

    // USB is another class, so the sent report changes to 59. With no stored ssb received report,
    // the 579 from CW stays.
    controller->modeHasChanged(QStringLiteral("USB"));
    EXPECT_EQ(controller->text(Field::rstsTextField), QStringLiteral("59"));
    EXPECT_EQ(controller->text(Field::rstrTextField), QStringLiteral("579")) << "unstored key leaves the field";

    // Beginning to edit a report freezes them. CW would otherwise bring back 599, but the field
    // keeps 59.
    controller->controlTextDidBeginEditing(Field::contestRstrTextField);
    controller->modeHasChanged(QStringLiteral("CW"));
    EXPECT_EQ(controller->text(Field::rstsTextField), QStringLiteral("59")) << "frozen for the run";
    EXPECT_TRUE(controller->rstFrozen());
}

TEST_F(FieldsTest, ClearLogFieldsKeepsRadioDataReportsAndTheRunningSerial)
{
    // A mark in each field shows afterwards which ones were cleared. A field added to EntryField
    // is expected to be cleared unless it is named in the list below.
    for (int index = 0; index < entryFieldCount; ++index)
        controller->setText(EntryField(index), QStringLiteral("x"));
    controller->clearLogFields();
    const QList<Field> kept = {Field::megahertzTextField,        Field::modeTextField,       Field::bandTextField,
                               Field::powTextField,              Field::rstsTextField,       Field::rstrTextField,
                               Field::contestMegahertzTextField, Field::contestModeTextField, Field::contestBandTextField,
                               Field::contestPowTextField,       Field::contestRstsTextField, Field::contestRstrTextField,
                               Field::contestIDTextField,        Field::contestStxTextField,
                               Field::contestStxStringTextField, Field::bearingDisplayTextField};
    for (int index = 0; index < entryFieldCount; ++index) {
        const auto field = EntryField(index);
        EXPECT_EQ(controller->text(field), kept.contains(field) ? QStringLiteral("x") : QString())
            << entryFieldName(field).toStdString();
    }
    // Clears more than clearLogFields does: the power goes too, while the report still stays.
    controller->clearRadioFields();
    EXPECT_EQ(controller->text(Field::contestPowTextField), QString());
    EXPECT_EQ(controller->text(Field::rstsTextField), QStringLiteral("x"));
}

TEST_F(FieldsTest, ActiveCallSignFollowsTheSelectedTab)
{
    set(Field::callSignTextField, QStringLiteral(" k1abc/"));
    set(Field::contestCallSignTextField, QStringLiteral("w1aw "));
    // Spaces around the call and the trailing slash are dropped and the rest is upper-cased: "
    // k1abc/" becomes K1ABC.
    EXPECT_EQ(controller->activeCallSign(), QStringLiteral("K1ABC"));
    // The controller selects the contest tab as 2.
    controller->selectTab(2);
    EXPECT_EQ(controller->activeCallSign(), QStringLiteral("W1AW"));
}

TEST_F(FieldsTest, ModeLabelEditsMapTheRadioModeOrBeep)
{
    LogCapture log;
    // The mode field is still empty, so there is nothing to map and the host beeps instead.
    controller->userChangedModeLabelDX();
    EXPECT_EQ(host.beeps, 1);
    set(Field::modeTextField, QStringLiteral("FT4"));
    controller->userChangedModeLabelDX();
    set(Field::contestModeTextField, QStringLiteral("CW"));
    controller->userChangedModeLabelContest();
    // The host records radio mode, then the typed one. Two entries mean the empty edit above
    // mapped nothing.
    EXPECT_EQ(host.modeMappings, (QStringList{QStringLiteral("USB>FT4"), QStringLiteral("USB>CW")}));
    EXPECT_EQ(log.count(QStringLiteral("userChangedModeLabelDX:radio mode:[USB] userEnteredMode:[FT4]")), 1);
    // Matches the common start of the name, so a total of 1 shows that neither the beep nor the
    // contest edit logged such a line.
    EXPECT_EQ(log.count(QStringLiteral("userChangedModeLabel")), 1);
}

TEST(EntryTextOperations, AppendStringAndFlagRange)
{
    // The new text is the first argument and the existing text the second, so "B" added to "A"
    // gives "AB", with no separator.
    EXPECT_EQ(LookupController::appendStringToLogEntryField(QStringLiteral("B"), QStringLiteral("A")), QStringLiteral("AB"));
    EXPECT_EQ(LookupController::appendStringToLogEntryField(QStringLiteral("B"), QString()), QStringLiteral("B"));
    EXPECT_EQ(LookupController::appendStringToLogEntryField(QString(), QStringLiteral("A")), QStringLiteral("A"));

    const QString stamp = QStringLiteral("CLUBLOG 2024-05-01 14:03");
    struct Case
    {
        QString text;
        qsizetype location, length;
    };
    // In the first case the flag's 7 characters are followed by 17 for the space, date, space and
    // time. The second text has 20 characters and too few after the flag, so the range runs from 2
    // to the end: 18. A missing flag gives location -1 and length 0.
    const Case cases[] = {
        {QStringLiteral("x ") + stamp + QStringLiteral(" and more"), 2, 7 + 17},
        {QStringLiteral("x CLUBLOG 0123456789"), 2, 18}, // ends 10 before the end: to the end
        {QStringLiteral("nothing here"), -1, 0},
    };
    for (const Case &test : cases) {
        const auto range = LookupController::flagRange(QStringLiteral("CLUBLOG"), test.text);
        EXPECT_EQ(range.location, test.location) << test.text.toStdString();
        EXPECT_EQ(range.length, test.length) << test.text.toStdString();
    }
}

} // namespace
