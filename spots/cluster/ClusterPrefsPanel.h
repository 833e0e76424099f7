#pragma once

#include <QWidget>

class ClusterSettings;
class ClusterWindowHost;
class QCheckBox;
class QComboBox;
class QLineEdit;

// The cluster's preferences beside its text window: the login call,
// password and keep-alive minutes, auto-connect, and the boxes the spot
// intake, the band-opening alarms and the WWV panel read. Each change is
// stored at once; the password goes to the keychain, never the preferences.
class ClusterPrefsPanel : public QWidget
{
    Q_OBJECT

public:
    ClusterPrefsPanel(ClusterSettings &settings, ClusterWindowHost &host, QWidget *parent = nullptr);

    void loadPrefs();
    void savePrefs();

    void changedPingMinutes();
    void changedPassword();
    void changedBandOpenings();

    QLineEdit *dxclusterCallSignTextField() const { return m_callSign; }
    QLineEdit *dxclusterPasswordTextField() const { return m_password; }
    QLineEdit *dxclusterPingMinutesTextField() const { return m_pingMinutes; }
    QCheckBox *reconnectCheckBox() const { return m_reconnect; }
    QCheckBox *bandOpeningsButton() const { return m_bandOpenings; }
    QCheckBox *myCountryButton() const { return m_myCountry; }
    QCheckBox *sameDXCCButton() const { return m_sameDXCC; }
    QComboBox *bandOpeningThresholdPopUp() const { return m_threshold; }

private:
    QCheckBox *addCheckBox(const QString &title, const QString &toolTip);
    void buildLayout();
    void loadPassword();
    void enableBandOpeningBoxes();

    ClusterSettings &m_settings;
    ClusterWindowHost &m_host;
    QLineEdit *m_callSign;
    QLineEdit *m_password;
    QLineEdit *m_pingMinutes;
    QCheckBox *m_reconnect;
    QCheckBox *m_stripPrefix;
    QCheckBox *m_skimmerLookup;
    QCheckBox *m_bandOpenings;
    QCheckBox *m_myCountry;
    QCheckBox *m_sameDXCC;
    QCheckBox *m_wwvRepeat;
    QComboBox *m_threshold;
    // What the keychain holds, so that only a changed password is written.
    QString m_storedPassword;
};
