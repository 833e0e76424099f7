/*
 * Keeps the list of station profiles in step with the locations file, the keychain and the table.
 * readLocationPrefs() has to run first: it fills the list and the record of what the keychain
 * holds. Adding, deleting and editing then change the list, emit reloadTable() and write the whole
 * list again, while sorting changes only the list. On each write storeSecrets() passes changed
 * upload keys to the keychain, and copies without keys go to the file. Cells are reached through
 * one table that maps a column identifier to a profile member.
 */
#include "station/StationProfiles.h"

#include "station/ProfileSecrets.h"
#include "station/StationProfilesHost.h"
#include "core/ArchiveFiles.h"
#include "core/ThreadChecks.h"
#include "platform/DebugLog.h"

#include <QCborArray>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>
#include <algorithm>
#include <array>
#include <utility>

namespace {

using TextMember = QString user_location::*;

// The columns of the table: identifier, profile field and tool tip.
struct Column
{
    const char *identifier;
    TextMember member;
    const char *toolTip;
};

// The order here is the column order that columnIdentifiers() reports. The table is static, so the
// pointers columnOf() returns stay valid.
const std::array<Column, 11> &columns()
{
    static const std::array<Column, 11> table{{
        {"call_sign", &user_location::call_sign, "station call sign"},
        {"grid", &user_location::grid, "Station grid square"},
        {"city", &user_location::city, ""},
        {"county", &user_location::county, "Station county"},
        {"state", &user_location::state, "Station state"},
        {"country", &user_location::country, ""},
        {"location_name", &user_location::location_name, "LoTW Location name"},
        {"eqsl_username", &user_location::eqsl_username, "eQSL Username"},
        {"eqsl_nickname", &user_location::eqsl_nickname, "eQSL Nickname"},
        {"qrz_upload_key", &user_location::qrz_upload_key, "QRZ Logbook Upload Key"},
        {"hrdlog_upload_code", &user_location::hrdlog_upload_code, "HRDLOG Upload Code"},
    }};
    return table;
}

const Column *columnOf(const QString &identifier)
{
    for (const Column &column : columns()) {
        if (identifier == QLatin1String(column.identifier))
            return &column;
    }
    return nullptr;
}

// The two upload keys, by identifier.
const std::array<std::pair<const char *, TextMember>, 2> secretFields{{
    {"qrz_upload_key", &user_location::qrz_upload_key},
    {"hrdlog_upload_code", &user_location::hrdlog_upload_code},
}};

} // namespace

StationProfiles::StationProfiles(QString filePath, StationProfilesHost &host, ProfileSecrets &secrets,
                                 QObject *parent)
    : QObject(parent)
    , m_filePath(std::move(filePath))
    , m_host(host)
    , m_secrets(secrets)
{
}

StationProfiles::~StationProfiles() = default;

QString StationProfiles::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/com.quenbrysoftware.Vellumar_LocationSettings.plist");
}

const QStringList &StationProfiles::columnIdentifiers()
{
    // Built once, on the first call, which lets the function return a reference that stays valid.
    static const QStringList identifiers = [] {
        QStringList list;
        for (const Column &column : columns())
            list.append(QString::fromLatin1(column.identifier));
        return list;
    }();
    return identifiers;
}

QString StationProfiles::toolTip(const QString &identifier)
{
    const Column *column = columnOf(identifier);
    // An unknown identifier gives an empty text, and so does a column without a tip, such as
    // "city".
    return column ? QString::fromLatin1(column->toolTip) : QString();
}

bool StationProfiles::isSecretColumn(const QString &identifier)
{
    return std::any_of(secretFields.begin(), secretFields.end(),
                       [&](const auto &field) { return identifier == QLatin1String(field.first); });
}

QString StationProfiles::secretKey(const QString &keychainId, const QString &identifier)
{
    // Keys already saved are found only under exactly this form, so changing it would lose them.
    // Identifier "ab" and column "qrz_upload_key" give "station_profile_ab_qrz_upload_key".
    return QStringLiteral("station_profile_%1_%2").arg(keychainId, identifier);
}

QString StationProfiles::newKeychainId()
{
    // A random name, independent of call, place and row, so edits and sorting do not part a
    // profile from its keys.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void StationProfiles::readLocationPrefs()
{
    bool rewrite = false;
    if (QFileInfo(m_filePath).isReadable()) {
        const QCborValue root = decodeObjectAtPath(m_filePath, locationSettingsClasses());
        if (root.isArray()) {
            m_locations.clear();
            for (const QCborValue &archived : root.toArray()) {
                std::optional<user_location> profile = user_location::initWithCoder(archived);
                if (!profile) {
                    debugLog(QStringLiteral("readLocationsPrefs: an entry that is no station profile was left out"));
                    continue;
                }
                // The new name has to reach the file: otherwise the next start would make another
                // one, and keys saved under this one would not be found.
                if (profile->keychain_id.isEmpty()) {
                    profile->keychain_id = newKeychainId();
                    rewrite = true;
                }
                // Keys in clear come from an older file: they move to the keychain.
                const bool clearKeys = !profile->qrz_upload_key.isEmpty() || !profile->hrdlog_upload_code.isEmpty();
                // loadSecrets() overwrites both key members, so it must not run on a profile that
                // brought its keys along. They stay in the list until the write at the end hands
                // them to the keychain.
                if (clearKeys)
                    rewrite = true;
                else
                    loadSecrets(*profile);
                m_locations.append(*profile);
            }
            emit reloadTable();
            const qsizetype count = m_locations.size();
            debugLog(count == 1 ? QStringLiteral("readLocationsPrefs: %1 Location read").arg(count)
                                : QStringLiteral("readLocationsPrefs: %1 Locations read").arg(count));
        }
    }
    // Also reached when the file was readable but held no usable entry, for example an empty
    // array.
    if (m_locations.isEmpty()) {
        debugLog(QStringLiteral("readLocationsPrefs: No locations settings file, add current location"));
        m_locations.append(readLocation());
        emit reloadTable();
        rewrite = true;
    }
    // One write after the loop, however many entries asked for it.
    if (rewrite)
        writeLocations();
}

user_location StationProfiles::readLocation()
{
    threadCheckWarning();
    user_location profile = m_host.currentStationProfile();
    // Replaces whatever name the host's profile carries, so two profiles added from the same
    // settings keep separate keys.
    profile.keychain_id = newKeychainId();
    return profile;
}

void StationProfiles::locationsAddButtonChanged()
{
    m_locations.append(readLocation());
    emit reloadTable();
    writeLocations();
}

void StationProfiles::locationsDeleteButtonChanged(const QList<int> &selectedRows)
{
    // Rows are sorted, freed of duplicates and then removed from the highest down, because
    // takeAt() moves the later rows up. The selection 2, 0, 2 becomes 0, 2; row 2 goes first, then
    // row 0. Ascending removal would hit the wrong rows, and a duplicate would delete a neighbour.
    QList<int> rows = selectedRows;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<user_location> removed;
    for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
        if (*row >= 0 && *row < m_locations.size())
            removed.append(m_locations.takeAt(*row));
    }
    if (removed.isEmpty())
        return;
    emit reloadTable();
    // The delete that empties the list leaves the file (and the keys) as they
    // were, so the profiles come back at the next start.
    if (m_locations.isEmpty())
        return;
    // The removed profiles must already be out of the list here: forgetSecrets() searches it for
    // others with the same keychain name and would otherwise find the profile itself.
    for (const user_location &profile : std::as_const(removed))
        forgetSecrets(profile);
    writeLocations();
}

void StationProfiles::locationsApplyButtonChanged(int selectedRow)
{
    if (selectedRow >= 0 && selectedRow < m_locations.size())
        m_host.changeLocation(m_locations.at(selectedRow));
}

QString StationProfiles::value(int row, const QString &identifier) const
{
    const Column *column = columnOf(identifier);
    if (!column || row < 0 || row >= m_locations.size())
        return QString();
    // An upload key comes back in plain text; masking is left to the caller, which can ask
    // isSecretColumn().
    return m_locations.at(row).*(column->member);
}

void StationProfiles::setValue(int row, const QString &identifier, const QString &text)
{
    const Column *column = columnOf(identifier);
    if (!column || row < 0 || row >= m_locations.size())
        return;
    // An edited upload key takes this way too: it changes in the list, and the write below sends
    // it to the keychain.
    m_locations[row].*(column->member) = text;
    emit reloadTable();
    writeLocations();
}

void StationProfiles::sortBy(const QString &identifier, bool ascending)
{
    const Column *column = columnOf(identifier);
    if (!column)
        return;
    const TextMember member = column->member;
    // Stable, so rows that compare equal keep their order: sorting by city and then by country
    // leaves the cities in order within each country. The comparison is case-sensitive and puts
    // "Z" before "a".
    std::stable_sort(m_locations.begin(), m_locations.end(),
                     [member, ascending](const user_location &a, const user_location &b) {
                         const int order = QString::compare(a.*member, b.*member);
                         // Descending uses its own "greater than" and not the negated ascending
                         // test, because the sort requires equal elements to compare false both
                         // ways.
                         return ascending ? order < 0 : order > 0;
                     });
    emit reloadTable();
}

void StationProfiles::writeLocations()
{
    QList<user_location> stored;
    stored.reserve(m_locations.size());
    for (const user_location &profile : std::as_const(m_locations)) {
        // Comes before the file is written, so keys in clear from an older file are passed to the
        // keychain before the file that held them is replaced.
        storeSecrets(profile);
        // The keys are cleared in a copy; the list keeps them for the table and for applying a
        // profile.
        user_location withoutKeys = profile;
        // These two members are named directly, not taken from secretFields, so a further secret
        // field must be cleared here as well.
        withoutKeys.qrz_upload_key.clear();
        withoutKeys.hrdlog_upload_code.clear();
        stored.append(withoutKeys);
    }
    if (!encodeLocationSettings(stored, m_filePath)) {
        m_host.tellUser(QStringLiteral("The station profiles could not be saved to \"%1\"; "
                                       "the changes are kept until the program ends.")
                            .arg(QDir::toNativeSeparators(m_filePath)));
    }
}

void StationProfiles::storeSecrets(const user_location &profile)
{
    for (const auto &[identifier, member] : secretFields) {
        const QString key = secretKey(profile.keychain_id, QLatin1String(identifier));
        const QString value = profile.*member;
        const auto kept = m_keptSecrets.constFind(key);
        // Skips a value equal to the recorded one, and an empty value for which nothing is
        // recorded. A recorded "A" that is now empty passes, so the emptied key is saved too.
        if ((kept != m_keptSecrets.cend() && *kept == value) || (kept == m_keptSecrets.cend() && value.isEmpty()))
            continue;
        m_secrets.save(key, value);
        m_keptSecrets.insert(key, value);
    }
}

void StationProfiles::loadSecrets(user_location &profile)
{
    for (const auto &[identifier, member] : secretFields) {
        const QString key = secretKey(profile.keychain_id, QLatin1String(identifier));
        profile.*member = m_secrets.load(key);
        // Recorded even when empty, so the next write sees no change and leaves the keychain
        // alone.
        m_keptSecrets.insert(key, profile.*member);
    }
}

void StationProfiles::forgetSecrets(const user_location &profile)
{
    // Another profile may share the name (a copy of the file's entry).
    const bool shared = std::any_of(m_locations.cbegin(), m_locations.cend(), [&](const user_location &other) {
        return other.keychain_id == profile.keychain_id;
    });
    // The remaining profile still needs the keys stored under the common name.
    if (shared)
        return;
    for (const auto &[identifier, member] : secretFields) {
        const QString key = secretKey(profile.keychain_id, QLatin1String(identifier));
        // Only a key recorded as not empty is overwritten with an empty text; for a key without a
        // record value() gives an empty string, so nothing is saved.
        if (!m_keptSecrets.value(key).isEmpty())
            m_secrets.save(key, QString());
        m_keptSecrets.remove(key);
    }
}
