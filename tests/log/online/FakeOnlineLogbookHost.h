/*
 * Answers the questions of the online-logbook clients from plain public fields and records what
 * they ask the program to do. The getters read a field when they are called, so a test can change
 * a switch or a credential after the client has been built. Statuses, sounds, notifications and
 * opened windows are appended to lists, which keeps their order and lets a test wait for a given
 * length. Work that needs the real program, such as the confirmation pass, goes through callbacks
 * that the test fills in.
 */
#pragma once

#include "log/online/OnlineLogbookHost.h"
#include "records/QSOObject.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The program around the online-logbook clients: switches, fields, sounds and
// notifications recorded; confirmation files go to the real confirmation pass.
class FakeOnlineLogbookHost : public OnlineLogbookHost
{
public:
    bool soundsOn() const override { return sounds; }
    bool supressUploadAlerts() const override { return suppress; }
    bool qrzUploadComments() const override { return comments; }
    QString qrzUploadAPIKeyField() const override { return key; }
    QString stationCallSign() const override { return station; }
    bool clubLogComments() const override { return clubComments; }
    bool clubLogMarkQSL() const override { return clubMarkQSL; }
    QString clubLogEmailField() const override { return clubEmail; }
    QString clubLogPasswordField() const override { return clubPassword; }
    QString qrzLastReport() const override { return lastReport; }
    // The current text changes in both cases, but only a call with store set is added to
    // storedReports, so a test can tell a shown value from a saved one. The hook runs last and
    // already finds the new entry in the list.
    void setQrzLastReport(const QString &text, bool store) override
    {
        lastReport = text;
        if (store) {
            storedReports.append(text);
            if (onStore)
                onStore();
        }
    }
    bool eQSLComments() const override { return eqslComments; }
    QString eQSLUsernameField() const override { return eqslUser; }
    QString eQSLPasswordField() const override { return eqslPassword; }
    QString eQSLNickNameField() const override { return eqslNickname; }
    QString eqslLastReport() const override { return eqslReport; }
    // Same split as for QRZ, without a hook: eqslReport follows each call and storedEqslReports
    // only those that store.
    void setEqslLastReport(const QString &text, bool store) override
    {
        eqslReport = text;
        if (store)
            storedEqslReports.append(text);
    }
    bool hrdLogMarkQSL() const override { return hrdLogMark; }
    QString hrdLogUploadKeyField() const override { return hrdLogCode; }
    OnAirStation onAirStation() const override { return onAir; }
    bool lotwComments() const override { return lotwStamp; }
    QString lotwWebUsernameField() const override { return lotwUser; }
    QString lotwWebPasswordField() const override { return lotwWebPassword; }
    QString lotwPasswordField() const override { return lotwPassword; }
    QString lotwLocationField() const override { return lotwLocation; }
    QString lotwAppLocation() const override { return tqslSaved; }
    void setLotwAppLocation(const QString &path) override { tqslSaved = path; }
    std::optional<QString> tqslCommandLineSwitches() const override { return tqslSwitches; }
    // Returns the prepared choice and counts how often it was asked for. It does not save the
    // path; that happens only if the caller passes it to setLotwAppLocation().
    QString chooseTqslProgram() override
    {
        ++tqslChooserShown;
        return tqslChosen;
    }
    QString lotwLastReport() const override { return lotwReport; }
    void setLotwLastReport(const QString &text, bool store) override
    {
        lotwReport = text;
        if (store)
            storedLotwReports.append(text);
    }
    // Picks the list that belongs to the field and appends, so earlier texts stay available. A
    // field not named here lands in uploadStatus, which means that a new service's texts would mix
    // with those until it gets a branch of its own. The hook runs after the append.
    void setServiceStatus(OnlineLogbookField field, const QString &text) override
    {
        (field == OnlineLogbookField::qrzErrorTextField       ? confirmStatus
         : field == OnlineLogbookField::clubLogErrorTextField ? clubLogStatus
         : field == OnlineLogbookField::eQSLErrorTextField    ? eqslStatus
         : field == OnlineLogbookField::HRDLOG_ErrorTextField ? hrdLogStatus
         : field == OnlineLogbookField::lotwErrorTextField    ? lotwStatus
                                                              : uploadStatus)
            .append(text);
        if (onStatus)
            onStatus(text);
    }
    // The upload sounds and the ding share one list, so their order relative to each other can be
    // checked.
    void playUploadSound(bool ok) override { soundsPlayed.append(ok ? QStringLiteral("ok") : QStringLiteral("error")); }
    void playDingSound() override { soundsPlayed.append(QStringLiteral("ding")); }
    void selectMainTab(int tab) override { mainTabs.append(tab); }
    void showNotification(const QString &title, const QString &text, const QString &image) override
    {
        notifications.append(QStringList{title, text, image});
    }
    // Derived from the call alone, for example "/thumbs/K1AB", so that a test can recognise it in
    // the third part of a notification.
    QString thumbnailImageForQSO(const QSOObject &qso) override { return QStringLiteral("/thumbs/") + qso.call(); }
    void openLookupPreferences(int tab) override { prefsTabs.append(tab); }
    // Keeps only the title; the other two texts are dropped.
    void showHtmlErrorWindow(const QString &, const QString &, const QString &title) override
    {
        htmlWindows.append(title);
    }
    void prepareConfirmationDownload() override { ++prepared; }
    bool optionKeyDown() const override { return option; }
    // The path is recorded before the pass is started, so a file counts as handed over even if the
    // pass is cancelled later. The confirm callback has to be set by then, because calling an
    // empty std::function throws.
    bool confirmAdif(const QString &path, std::function<void(bool)> finished) override
    {
        handedOver.append(path);
        return confirm(path, std::move(finished));
    }
    bool confirmWithAdifRunning() const override { return adifRunning(); }
    bool bandMapCalculationRunning() const override { return false; }
    QString adifReportsPath() const override { return reportsPath; }
    QString debugPath() const override { return debugFolder; }
    RecordCompletionHost *adifHost() override { return adif; }

    bool sounds = true;
    bool suppress = false;
    bool comments = true;
    bool option = false;
    QString key = QStringLiteral("ABCD-1234-EFGH-5678");
    bool clubComments = true;
    bool clubMarkQSL = false;
    QString clubEmail = QStringLiteral("op@example.org");
    QString clubPassword = QStringLiteral("p&ss=word");
    QString station = QStringLiteral("W1AW");
    // The three last-report fields differ in form: a date here, twelve digits without separators
    // for eQSL, and a date with time to the second for LoTW. A test that replaces one should keep
    // its form.
    QString lastReport = QStringLiteral("2026-01-01");
    QString reportsPath;
    QString debugFolder;
    bool eqslComments = true;
    QString eqslUser = QStringLiteral("W1AW");
    QString eqslPassword = QStringLiteral("pass");
    QString eqslNickname;
    QString eqslReport = QStringLiteral("202601010000");
    bool hrdLogMark = true;
    QString hrdLogCode = QStringLiteral("c0de");
    OnAirStation onAir;
    bool lotwStamp = true;
    QString lotwUser = QStringLiteral("w1aw");
    QString lotwWebPassword = QStringLiteral("web pass&word");
    QString lotwPassword;
    QString lotwLocation;
    QString tqslSaved;
    QString tqslChosen;
    int tqslChooserShown = 0;
    // Without a value by default, which is different from an empty string of switches.
    std::optional<QString> tqslSwitches;
    QString lotwReport = QStringLiteral("2024-03-01 12:00:00");
    QStringList storedLotwReports, lotwStatus;
    QStringList storedEqslReports, eqslStatus, hrdLogStatus;
    // Not owned; the test that sets it must keep the object alive while the clients run.
    RecordCompletionHost *adif = nullptr;
    std::function<bool(const QString &, std::function<void(bool)>)> confirm;
    // Has a default, unlike confirm, so tests that never start a confirmation pass need not set
    // it.
    std::function<bool()> adifRunning = [] { return false; };
    std::function<void()> onStore;
    std::function<void(const QString &)> onStatus;
    QStringList storedReports, uploadStatus, confirmStatus, clubLogStatus, soundsPlayed, handedOver, htmlWindows;
    QList<QStringList> notifications;
    QList<int> prefsTabs, mainTabs;
    int prepared = 0;
};
