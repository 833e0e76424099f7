#pragma once

#include "log/entry/CallbookAccountStatus.h"
#include "station/UploadIdentities.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <mutex>

class EntryPanelSettings;
class LookupController;
class LookupControllerHost;

// The entry panel's preferences as the panel's logic holds them: the load at
// start (loadPrefs), the save (savePrefs, refused before a load), the choices
// of its pop-ups, the specific-call alarm set, and the secrets.
//
// Passwords and the two upload keys (QRZ Logbook key, HRDLOG code) are kept
// in the keychain under their preference keys and in memory here; a plain
// preference left by an older version moves into the keychain and is removed
// from the file. The callbook session keys are kept in memory for the run
// only; a plain entry left by an older version is removed. No secret is
// written to the preference file or the debug log.
//
// Main thread, except the session keys and the specific-call set, which the
// lookup jobs read and write from their queues.
class EntryPanelPreferences : public QObject
{
    Q_OBJECT

public:
    // The session keys the callbook logins hand over.
    enum class SessionKey { qrz, qrzCQ, hamQTH };

    EntryPanelPreferences(LookupController &controller, EntryPanelSettings &settings, LookupControllerHost *host,
                          QObject *parent = nullptr);
    ~EntryPanelPreferences() override;

    // The keys of the secrets kept in the keychain, in the order they load.
    static const QStringList &secretKeys();
    // How the operator knows a secret: "Club Log password" for its key.
    static QString secretTitle(const QString &key);
    // The preference keys under which older versions kept the session keys.
    static QString legacyKey(SessionKey which);

    // The pop-ups' items, in menu order (the callbook pop-ups without
    // "QRZ CD", so an item's index is its callbook number).
    static const QStringList &lookupServiceTitles();
    static const QStringList &weatherServiceTitles();
    static const QStringList &alarmTypeTitles();
    static const QStringList &specificCallBandTitles();
    static const QStringList &shareImageTitles();
    static const QStringList &exchangeMapTitles();
    // The callbook service name of a number; "Unknown" outside the table.
    static QString callBookIndexToName(int index);

    void loadPrefs();
    void savePrefs();
    bool prefsLoaded() const { return m_prefsLoaded; }

    // ---- The contest tab's show check boxes ----
    // Sets the nine boxes from their keys (off when absent); at waking.
    void loadVisibilityPrefs();
    // Stores the nine boxes as integers; after the show/hide action.
    void saveVisibilityPrefs();
    bool contestFieldShown(int which) const { return m_contestShown.at(size_t(which)); }
    // The operator clicked a box: it is stored and the panel told.
    void showHideContestField(int which, bool shown);
    void reloadSpecificCalls();
    QSet<QString> specificAlarmSet() const;
    // No call, prefix, band or comment keyword is longer than this.
    static constexpr qsizetype longestSpecificCallEntry = 64;
    // Why entries of the specific-call list were skipped at its last load,
    // one line each; empty when every entry is in use.
    QStringList specificCallProblems() const;
    // The skip-duplicates box as the last load or save left it: a box
    // changed since takes effect at the next save.
    bool alarmSkipDuplicates() const { return m_alarmSkipDuplicates; }

    // ---- Callbook pop-ups ----
    int primaryLookUpServiceIndex() const { return m_primaryIndex; }
    int secondaryLookUpServiceIndex() const { return m_secondaryIndex; }
    // The secondary callbook is offered only with a primary one.
    bool secondaryLookupEnabled() const { return m_primaryIndex != 0; }
    void selectPrimaryLookupService(int index);
    void selectSecondaryLookupService(int index);
    QString primaryLookupServiceName() const;
    QString secondaryLookupServiceName() const;

    // ---- Weather and local time ----
    const QStringList &weatherTitles() const { return m_weatherTitles; }
    int weatherServiceIndex() const { return m_weatherIndex; }
    void selectWeatherService(int index);
    // Start step: the stored service; without local weather allowed its item goes.
    void applyWeatherService(bool allowLocalWeather);
    bool forecastButtonVisible() const { return m_forecastVisible; }
    // The service index of the weather service asked last (its credits page).
    int lastWeatherService() const { return m_lastWeatherService; }
    void setLastWeatherService(int service) { m_lastWeatherService = service; }
    // The first item of the weather pop-up shows no local time at all.
    bool localTimeShown() const { return m_weatherIndex != 0; }
    bool autoLookupTime() const { return m_autoLookupTime; }
    void checkAutoLookupTime();

    // The band-and-mode alarm box is offered only with both band and mode on.
    bool bandAndModeAlarmEnabled() const;

    // ---- Specific-DXCC alarm pop-up ----
    const QStringList &specificDxccTitles() const { return m_specificDxccTitles; }
    const QString &selectedSpecificDxcc() const { return m_selectedSpecificDxcc; }
    void loadDXCCPopupFromArray(const QStringList &names);
    void selectSpecificDxcc(const QString &title);

    // ---- Secrets ----
    // The secrets load from the keychain on the main queue after loadPrefs;
    // one the keyring gives only after its time limit (it waited for the
    // operator to unlock it) comes in later and loaded is emitted again.
    bool secretsLoaded() const { return m_secretsLoaded; }
    QString secret(const QString &key) const { return m_secrets.value(key); }
    // An edit of a password or key field; stored in the keychain by savePrefs.
    void setSecret(const QString &key, const QString &value);
    // The online-logbook identities as the panel's fields hold them; setting
    // them stores the texts and keeps the keys as edits the next save puts
    // in the keychain, and the page shows them.
    UploadIdentities uploadIdentities() const;
    void setUploadIdentities(const UploadIdentities &identities);
    QString sessionKey(SessionKey which) const;
    void setSessionKey(SessionKey which, const QString &value);
    // Whether the callbook's user name and password no longer both equal
    // the ones the last load or save kept.
    bool credentialsChanged(SessionKey which) const;
    // What the callbook services report of the accounts, for the lookup page.
    CallbookAccountStatus &accountStatus() { return m_accountStatus; }
    // The controls show the choices again (enabling follows the switches).
    void announceChoices() { emit choicesChanged(); }

signals:
    // The panel's preference controls show the loaded values again.
    void loaded();
    // The contest tab's show check boxes changed.
    void contestVisibilityChanged();
    // A choice the controls show changed (pop-up lists, enabling, forecast).
    void choicesChanged();

private:
    void loadSecrets();
    void takeLateSecret(const QString &key, const QString &value);
    void forgetLegacySessionKeys();
    // Keeps the callbooks' user names and passwords as they stand now.
    void rememberCredentials();
    struct Credentials
    {
        QString username, password;
        bool operator==(const Credentials &) const = default;
    };
    Credentials currentCredentials(SessionKey which) const;
    void saveSecrets();
    void loadCallbookPopups();
    int storedCallbookIndex(int textWhich, int popupWhich) const;
    QString sentSerialText() const;
    void checkUploadKey(const QString &key);

    LookupController &m_controller;
    EntryPanelSettings &m_settings;
    LookupControllerHost *m_host;
    bool m_prefsLoaded = false;
    int m_primaryIndex = 0;
    int m_secondaryIndex = 0;
    QStringList m_weatherTitles;
    int m_weatherIndex = 0;
    bool m_forecastVisible = false;
    std::atomic<int> m_lastWeatherService{0}; // set by the weather lookups on their queue
    bool m_autoLookupTime = false;
    bool m_alarmSkipDuplicates = false;
    QStringList m_specificDxccTitles;
    QString m_selectedSpecificDxcc;
    QHash<QString, QString> m_secrets;
    QSet<QString> m_changedSecrets;
    QSet<QString> m_awaitedSecrets; // asked of the keychain, nothing typed since
    bool m_secretsLoaded = false;
    std::array<bool, 9> m_contestShown{};

    mutable std::mutex m_sharedMutex; // guards what the lookup queues touch
    QSet<QString> m_specificAlarmSet;
    QStringList m_specificCallProblems;
    QHash<int, QString> m_sessionKeys;
    QHash<int, Credentials> m_keptCredentials; // main thread
    CallbookAccountStatus m_accountStatus;
};
