/*
 * Asks for consent before a log of an older format is updated, and remembers an OK in a setting so
 * that later calls pass without asking. upgradeWarningForLog reads the log's version through a
 * read-only open and goes to the question only for an older format; upgradeWarning can also be
 * called directly, and then asks whatever the log's version.
 */
#include "log/commands/UpgradeWarning.h"

#include "core/ThreadChecks.h"
#include "log/store/QSODatabase.h"
#include "log/store/QSOSchema.h"
#include "platform/DebugLog.h"
#include "platform/Preferences.h"

#include <QFileInfo>

namespace {
constexpr int kOkButton = 0;
constexpr int kNewestFormat = 8;
} // namespace

UpgradeWarning::UpgradeWarning(Setting<bool> &accepted, HelpPageUrl helpPageUrl, AskUser askUser, OpenUrl openUrl,
                               Quit quit)
    : m_accepted(&accepted)
    , m_helpPageUrl(std::move(helpPageUrl))
    , m_askUser(std::move(askUser))
    , m_openUrl(std::move(openUrl))
    , m_quit(std::move(quit))
{
}

UserAlert UpgradeWarning::alert()
{
    UserAlert alert;
    alert.message = QStringLiteral("Update Log to v8 db");
    alert.informativeText = QStringLiteral(
        "Vellumar needs to update your log.\nIt will create a backup of the existing log in the same folder which you "
        "will only need if you decide to go back to an earlier version of Vellumar.\n\nPress Quit to exit without "
        "updating.\n\nPress OK to update and we won't ask again.");
    alert.buttons = {QStringLiteral("OK"), QStringLiteral("Quit")};
    alert.style = UserAlert::Style::Warning;
    return alert;
}

bool UpgradeWarning::accepted() const
{
    return m_accepted->value();
}

bool UpgradeWarning::upgradeWarning()
{
    threadCheckWarning();
    if (accepted()) {
        debugLog(QStringLiteral("upgradeWarning:User previously accepted v8 db upgrade warning"));
        return true;
    }
    debugLog(QStringLiteral("upgradeWarning:Update Log to v8 db: upgrade warning"));
    // The answer is the index of the pressed button, so OK must stay first in the alert's list.
    // With nobody to ask, the update counts as accepted.
    const int answer = m_askUser ? m_askUser(alert()) : kOkButton;
    if (answer != kOkButton) {
        debugLog(QStringLiteral("upgradeWarning:User rejected upgrade warning"));
        // A refusal is not stored, so the question comes again next time. The caller still gets
        // false after the quit request and must not go on to open the log.
        if (m_openUrl)
            m_openUrl(m_helpPageUrl ? m_helpPageUrl() : QString());
        if (m_quit)
            m_quit();
        return false;
    }
    debugLog(QStringLiteral("upgradeWarning:User accepted v8 db upgrade warning"));
    m_accepted->set(true);
    Preferences().sync();
    return true;
}

int UpgradeWarning::logVersion(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return 0;
    QSODatabase database;
    if (!database.open(path, QSODatabase::OpenMode::ReadOnly))
        return 0;
    const int version = database.readVersion();
    database.close();
    return version;
}

bool UpgradeWarning::upgradeWarningForLog(const QString &path)
{
    const int version = logVersion(path);
    // Versions 1 to 7 lead to the question. A version of 0, which logVersion also gives for a
    // missing or unopenable file, passes, so true does not mean the log is readable.
    if (version < 1 || version >= kNewestFormat)
        return true;
    return upgradeWarning();
}
