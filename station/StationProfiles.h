#pragma once

#include "core/user_location.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class ProfileSecrets;
class StationProfilesHost;

// The station profiles: one per place the operator works from, in one ordered
// list (the order of the table and of the file), kept in the locations file
// and shown in the locations window. Profiles are added from the current
// station settings, edited in place, deleted, sorted and applied.
//
// The upload keys (QRZ Logbook key, HRDLOG code) never go to the file: each
// profile carries a stable keychain name in the file and its keys are kept in
// the keychain under that name. A file of an older version that holds keys in
// clear gives them to the keychain and is written again without them.
//
// Main thread only; the list has no lock.
class StationProfiles : public QObject
{
    Q_OBJECT

public:
    StationProfiles(QString filePath, StationProfilesHost &host, ProfileSecrets &secrets, QObject *parent = nullptr);
    ~StationProfiles() override;

    // The locations file in the user's configuration folder.
    static QString defaultFilePath();
    // The column identifiers of the locations table, in column order.
    static const QStringList &columnIdentifiers();
    static QString toolTip(const QString &identifier);
    // The upload keys, shown masked.
    static bool isSecretColumn(const QString &identifier);
    // The keychain key of one upload key of a profile.
    static QString secretKey(const QString &keychainId, const QString &identifier);

    const QString &filePath() const { return m_filePath; }
    const QList<user_location> &locations_array() const { return m_locations; }

    // At start, after the preferences have loaded: the file's profiles, or one
    // made from the current settings (and the file written) when there is none.
    void readLocationPrefs();
    // A new profile of the current station settings.
    user_location readLocation();

    void locationsAddButtonChanged();
    // Deletes the profiles of the selected rows (rows beyond the list are
    // ignored); nothing selected changes nothing.
    void locationsDeleteButtonChanged(const QList<int> &selectedRows);
    // Applies the profile of the one selected row (-1 for none).
    void locationsApplyButtonChanged(int selectedRow);

    // The cell of the row under the column identifier; empty for an unknown
    // identifier or a row beyond the list.
    QString value(int row, const QString &identifier) const;
    // A cell edit: stored into the row's profile and the file written.
    void setValue(int row, const QString &identifier, const QString &text);
    // A header click: the list is sorted by the column; the file keeps the old
    // order until the next write.
    void sortBy(const QString &identifier, bool ascending);

signals:
    // The list changed: the table shows it again.
    void reloadTable();

private:
    // Writes the whole list (the upload keys to the keychain, the rest to the
    // file); tells the operator when the file could not be written.
    void writeLocations();
    void storeSecrets(const user_location &profile);
    void loadSecrets(user_location &profile);
    void forgetSecrets(const user_location &profile);
    static QString newKeychainId();

    const QString m_filePath;
    StationProfilesHost &m_host;
    ProfileSecrets &m_secrets;
    QList<user_location> m_locations;
    // What the keychain holds, so a write stores only what changed.
    QHash<QString, QString> m_keptSecrets;
};
