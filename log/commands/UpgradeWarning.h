#pragma once

#include "core/Setting.h"
#include "core/UserAlert.h"

#include <QString>
#include <functional>

// The warning before a log is upgraded to the version-8 format: once
// accepted it is never shown again; declined, the program quits without
// touching the log, after opening the help page on log revisions.
//
// Main thread only. The alert is asked synchronously: nothing may open the
// log before the user answered.
class UpgradeWarning
{
public:
    static constexpr const char *helpPagePath = "Vellumar%20Help/vlmrfc_db_revisioning.html";

    // Shows the alert and answers the index of the button pressed.
    using AskUser = std::function<int(const UserAlert &alert)>;
    using OpenUrl = std::function<void(const QString &address)>;
    using Quit = std::function<void()>;
    // The address of helpPagePath on the maker's site, asked only when the
    // user declines, so that it follows the site setting of that moment.
    using HelpPageUrl = std::function<QString()>;

    // The answer is kept in the accepted setting.
    UpgradeWarning(Setting<bool> &accepted, HelpPageUrl helpPageUrl, AskUser askUser, OpenUrl openUrl, Quit quit);

    static UserAlert alert();
    bool accepted() const;

    // True when the user accepted now or before; false after Quit, when the
    // program is on its way out.
    bool upgradeWarning();
    // The warning for one log file: shown only when the file is a log of an
    // older version (1 to 7) that opening it would upgrade.
    bool upgradeWarningForLog(const QString &path);
    // The file's log version read without changing it; 0 when it is no log.
    static int logVersion(const QString &path);

private:
    Setting<bool> *m_accepted;
    HelpPageUrl m_helpPageUrl;
    AskUser m_askUser;
    OpenUrl m_openUrl;
    Quit m_quit;
};
