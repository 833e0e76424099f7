#pragma once

#include "spots/cluster/ClusterConsole.h"
#include "spots/cluster/ClusterSpotPicker.h"

#include <QFont>
#include <QList>
#include <QWidget>
#include <optional>

class ClusterPrefsPanel;
class ClusterSettings;
class ClusterWindowHost;
class DXClusterController;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;

// The DX Clusters page's "Cluster" sub-tab: the node's text, the node and
// command pop-ups, the command line, the connect button and activity light,
// the auto-tune and auto-lookup switches (with their menu items), the
// scrolling button, the first- and second-spot buttons, a find bar and the
// preferences. It is the session's console; a spot line chosen in the text
// is looked up and tuned to.
class ClusterConsoleWindow : public QWidget, public ClusterConsole
{
    Q_OBJECT

public:
    ClusterConsoleWindow(DXClusterController &controller, ClusterSettings &settings, ClusterWindowHost &host,
                         QWidget *parent = nullptr);
    ~ClusterConsoleWindow() override;

    // ClusterConsole
    void showStatus(const QString &text) override;
    void appendText(const ClusterDisplayLine &line) override;
    void showNodeList(const QStringList &titles, int selected, const QString &versionText) override;
    void showSessionState(bool loggedIn) override;
    void showAutoConnectDisabled() override;
    void setActivityLight(Light light) override;
    void updateScrollingIndicator() override;
    void startClusterWindow() override;
    void selectedPanel() override;
    void findAction() override;

    void loadDXCommands();
    void loadPrefs();
    void savePrefs();
    void buttonTitles();

    void selectedCommand(int index);
    void userEnteredText();
    // Appends to the text window at once, after any text still waiting,
    // keeping it to its size limit and keeping a selection on the text it
    // covered.
    void appendTextToView(const QString &text, const QString &colour = QString());
    // Shows what the session handed over since the last frame: the latest
    // status, and the lines, laid out and trimmed once for the batch.
    void flushPendingText();
    bool hasPendingText() const { return !m_pendingText.isEmpty() || m_pendingStatus.has_value(); }
    void changeFont(const QFont &font);
    void changedAutoTune();
    void changedAutoLookup();
    void toggleAutoTune();
    void toggleAutoLookup();
    void scrollingDisabledButtonPressed();
    void lastSpot() { m_picker.lastSpot(); }
    void previousSpot() { m_picker.previousSpot(); }

    QFont clusterFont() const { return m_clusterFont; }
    bool autoTune() const;
    bool autoLookup() const;
    QPlainTextEdit *clusterTextView() const { return m_text; }
    QLineEdit *userInputTextField() const { return m_input; }
    QComboBox *commandsPopUp() const { return m_commands; }
    QComboBox *clusterPopUp() const { return m_nodes; }
    QPushButton *connectButton() const { return m_connect; }
    QPushButton *autoTuneButton() const { return m_autoTune; }
    QPushButton *autoLookupButton() const { return m_autoLookup; }
    QToolButton *scrollingDisabledButton() const { return m_scrolling; }
    QLineEdit *findField() const { return m_findField; }
    QAction *autoTuneMenuItem() const { return m_autoTuneMenuItem; }
    QAction *autoLookupMenuItem() const { return m_autoLookupMenuItem; }
    ClusterPrefsPanel *prefsPanel() const { return m_prefs; }

private:
    void buildControls();
    QWidget *buildTopRow();
    QWidget *buildCommandRow();
    QWidget *buildFindBar();
    void connectControls();
    void loadFont();
    void fitInputFieldToFont();
    void clusterSelectionChanged();
    void findNext(bool backwards);
    void openFontDialog();
    void showScrollingIdle();

    void insertPendingText();

    DXClusterController &m_controller;
    ClusterSettings &m_settings;
    ClusterWindowHost &m_host;
    ClusterSpotPicker m_picker;
    QFont m_clusterFont;
    QString m_lastSelectedText;
    // Set while trimming moves the selection: that move starts no look-up.
    bool m_selectionChangeLookupSuspended = false;
    bool m_scrollingBlinkRed = false;
    // The session's lines not yet in the text window; a node in full flow
    // sends many between two frames.
    QList<ClusterDisplayLine> m_pendingText;
    std::optional<QString> m_pendingStatus;
    QTimer *m_textFlush = nullptr;

    QComboBox *m_nodes = nullptr;
    QPushButton *m_connect = nullptr;
    QToolButton *m_light = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_listVersion = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QWidget *m_findBar = nullptr;
    QLineEdit *m_findField = nullptr;
    QComboBox *m_commands = nullptr;
    QLineEdit *m_input = nullptr;
    QPushButton *m_autoTune = nullptr;
    QPushButton *m_autoLookup = nullptr;
    QPushButton *m_lastSpot = nullptr;
    QPushButton *m_previousSpot = nullptr;
    QPushButton *m_font = nullptr;
    QToolButton *m_scrolling = nullptr;
    QAction *m_autoTuneMenuItem = nullptr;
    QAction *m_autoLookupMenuItem = nullptr;
    ClusterPrefsPanel *m_prefs = nullptr;
};
