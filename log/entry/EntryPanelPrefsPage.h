#pragma once

#include "log/entry/EntryPanelSettings.h"

#include <QWidget>
#include <functional>
#include <vector>

class EntryPanelPreferences;
class LookupController;
class LookupPages;
class QPushButton;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QTabWidget;

// The entry panel's page of the preferences window: the callbooks and the
// weather service, the online logbooks, the alarms and the contest and
// sharing choices, on the pages of prefsLookupTabView (0 callbooks, 1 online
// logbooks, 2 alarms, 3 contest and sharing). Each control stores its value
// at once and tells the panel (lookupPrefsChanged). Passwords, upload keys
// and session keys are shown masked and never leave the secrets' keeping.
class EntryPanelPrefsPage : public QWidget
{
    Q_OBJECT

public:
    EntryPanelPrefsPage(LookupController *controller, EntryPanelSettings *settings, QWidget *parent = nullptr);

    QTabWidget *prefsLookupTabView() const { return m_tabs; }
    // Shows what the settings and the panel hold now.
    void refresh();

private:
    QWidget *buildCallbookPage();
    QWidget *buildUploadPage();
    QWidget *buildAlarmPage();
    QWidget *buildContestPage();
    void addContestShowBoxes(QFormLayout *form);
    void addSharePane(QWidget *page, QFormLayout *form);
    void addContestChoice(QFormLayout *form);
    QCheckBox *addSwitch(QFormLayout *form, const QString &title, EntryPanelSettings::Switch which);
    void addText(QFormLayout *form, const QString &title, EntryPanelSettings::Text which);
    void addShownText(QFormLayout *form, const QString &title, EntryPanelSettings::Text which);
    void addReportDate(QFormLayout *form, const QString &title, EntryPanelSettings::Text which);
    void addSecret(QFormLayout *form, const QString &key);
    QComboBox *addPopup(QFormLayout *form, const QString &title, EntryPanelSettings::Popup which,
                        const QStringList &items);
    // A callbook account's status line, found by the program by its name.
    void addStatusField(QFormLayout *form, const QString &title, const QString &name);
    // name: the object name the program finds the field by (none when empty).
    void addErrorField(QFormLayout *form, const QString &title, const QString &name = QString());
    void addAccountStatus(QFormLayout *form);
    // A button that opens one of the lookup pages (a sign-up or home page).
    QPushButton *addPageButton(QFormLayout *form, const QString &title, const char *name,
                               void (LookupPages::*open)());
    void changed(const QString &key);

    LookupController *m_controller;
    EntryPanelSettings *m_settings;
    EntryPanelPreferences &m_prefs;
    QTabWidget *m_tabs;
    QComboBox *m_primary = nullptr;
    QComboBox *m_secondary = nullptr;
    QComboBox *m_weather = nullptr;
    QComboBox *m_specificDxcc = nullptr;
    QComboBox *m_exchangeMap = nullptr;
    QComboBox *m_contest = nullptr;
    std::vector<QLineEdit *> m_sessionKeyFields;
    std::vector<std::function<void()>> m_refreshers;
};
