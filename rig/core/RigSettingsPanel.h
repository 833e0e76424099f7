#pragma once

#include "rig/core/RigPreferences.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
struct RigSettingsRules;

// The rig settings: one control per preference key, named after its key so
// scripts and tests find it. It shows a RigPreferences and gives one back;
// the controller decides what they mean.
class RigSettingsPanel : public QWidget
{
    Q_OBJECT

public:
    explicit RigSettingsPanel(QWidget *parent = nullptr);

    // Fills the driver pop-up with the model table: English titles as the
    // items' data (what is stored), translated titles shown, separators as
    // separator items so every model keeps its number.
    static void addRadioDriverNamesToPopup(QComboBox *popup);

    void showPrefs(const RigPreferences &prefs);
    void collectPrefs(RigPreferences &prefs) const;
    void applyRules(const RigSettingsRules &rules);

    QComboBox *radioDriverPopUp() const { return m_driver; }
    QComboBox *radioPortTypePopUp() const { return m_portType; }
    QComboBox *radioPortNamePopUp() const { return m_portName; }
    QLineEdit *radioTCPTextField() const { return m_tcpAddress; }
    // The rig control switch: made here with the other settings, but kept
    // out of the panel's form; the window shows it at its top.
    QCheckBox *rigControlCheckBox() const;
    // The English title of the selected driver; empty with none selected.
    QString selectedDriverTitle() const;
    // The selected radio type; negative with none selected.
    int selectedDriverType() const;
    void selectDriverType(int type);
    int selectedPortType() const;
    void selectPortType(int portType);
    void setPortNames(const QStringList &names);
    // Shows the port name the preferences hold for their port type.
    void showPortName(const RigPreferences &prefs);
    // The pop-up bound to a key; none when the key has no pop-up here.
    QComboBox *popup(const QString &key) const;
    // The check box and the field bound to a key; none when it has none here.
    QCheckBox *checkBox(const QString &key) const;
    QLineEdit *field(const QString &key) const;
    // Plain access for the controller, which keeps no widget types.
    bool isRigControlChecked() const;
    void setRigControlChecked(bool on);
    void setRigControlToolTip(const QString &text);
    QString rigControlToolTip() const;
    // The rig button's title while opening ("Opening..."); empty: its own.
    void setRigControlTitle(const QString &title);
    QString rigControlTitle() const;
    void setPortNameToolTip(const QString &text);
    QString portNameText() const;
    void setPortNameText(const QString &text);
    QString tcpAddressText() const;
    void setTcpAddressText(const QString &text);
    QString portTypeTitle() const;
    bool hasPortTypes() const;
    void selectPortTypeTitle(const QString &title);
    bool hasDrivers() const;
    int driverCount() const;
    // The address field's tool tip and the example it shows while empty.
    void setTcpAddressHints(const QString &toolTip, const QString &placeholder);
    bool isChecked(const QString &key) const;
    // Enables the control bound to a key; none: nothing happens.
    void setControlEnabled(const QString &key, bool on);
    void setChecked(const QString &key, bool on);
    QString fieldText(const QString &key) const;
    void setFieldText(const QString &key, const QString &text);
    int popupIndex(const QString &key) const;
    int popupCount(const QString &key) const;
    // Ignored outside the pop-up's items.
    void setPopupIndex(const QString &key, int index);
    void setPopupItems(const QString &key, const QStringList &titles);
    void setPopupItemText(const QString &key, int index, const QString &title);
    // The title a key's pop-up shows; empty when it has none.
    QString popupTitle(const QString &key) const;
    // Refills a pop-up, keeping the title it showed when the new list has it.
    void setPopupTitles(const QString &key, const QStringList &titles);
    // Selects the title in a key's pop-up ("radio_serial_port_name": the
    // port pop-up); false when the pop-up does not hold it.
    bool selectPopupTitle(const QString &key, const QString &title);

signals:
    void driverChanged();
    void portTypeChanged();
    // Any other setting the operator changed, by its key ("port_name_popup"
    // for the port pop-up).
    void settingChanged(const QString &key);
    // A control whose key the settings' save leaves alone changed.
    void ownKeyChanged(const QString &key);
    // The operator clicked the rig-control check box.
    void rigControlClicked();
    // The operator chose a radio set in its pop-up.
    void radioSetChosen(int index);

private:
    void addControl(const RigPreferences::Key &key);
    QWidget *makeCheckBox(const QString &key);
    QWidget *makePopup(const QString &key, const QStringList &titles);
    QWidget *makeField(const QString &key);
    void connectOwnStore(QWidget *control, const QString &key);
    void addPortControls();
    static QStringList popupTitles(const QString &key);

    QFormLayout *m_form = nullptr;
    QHash<QString, QWidget *> m_controls;
    QComboBox *m_driver = nullptr;
    QComboBox *m_portType = nullptr;
    QComboBox *m_portName = nullptr;
    QLineEdit *m_tcpAddress = nullptr;
    QLineEdit *m_rigName = nullptr;
};
