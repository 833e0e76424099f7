#pragma once

#include "log/entry/EntryField.h"
#include "log/entry/LookupController.h"

#include <QColor>
#include <QFont>
#include <QWidget>
#include <array>

class EntryPanelSettings;
class LookupController;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;

// The entry panel on screen: the tab view dxContestTabView with the DX tab
// (index 0) and the contest tab, one line edit per field, the contest check
// boxes, the log buttons and the row of lookup pages (LookupPageControls).
// It shows the controller's texts and hands the operator's edits and clicks
// to it; it holds no logic of its own.
class EntryPanelView : public QWidget
{
    Q_OBJECT

public:
    EntryPanelView(LookupController *controller, EntryPanelSettings *settings, QWidget *parent = nullptr);

    QTabWidget *dxContestTabView() const { return m_tabs; }
    QLineEdit *lineEdit(EntryField field) const { return m_edits[size_t(field)]; }
    QPushButton *logButton() const { return m_logButton; }
    QPushButton *logAndClearButton() const { return m_logAndClearButton; }
    // The command buttons beside the log buttons: look-up, time-on,
    // time-off, beam and reverse beam.
    QPushButton *lookupButton() const { return m_lookupButton; }
    QPushButton *timeOnButton() const { return m_timeOnButton; }
    QPushButton *timeOffButton() const { return m_timeOffButton; }
    QPushButton *beamButton() const { return m_beamButton; }
    QPushButton *reverseBeamButton() const { return m_reverseBeamButton; }
    // The look every command button of the panel shares (look-up,
    // show-previous, time-on, time-off, log, beam, reverse beam and the
    // call stack's add button): a flat square button with a 13-point title,
    // bold for the look-up and log buttons. Buttons added to the panel later
    // take it from here.
    static void applyCommandButtonLook(QPushButton *button, bool bold);
    // Controls of other parts among the command buttons, after the beam buttons.
    void addCommandWidget(QWidget *widget);
    // The field's title beside it.
    QLabel *title(EntryField field) const { return m_titles[size_t(field)]; }
    // The duplicate light and the show-previous button beside it.
    QPushButton *dupButton() const { return m_dupButton; }
    QPushButton *showPreviousButton() const { return m_showPreviousButton; }
    // The time-on warning mark, the looked-up station's local time and the
    // lookup progress indicators of the DX and contest tabs.
    QLabel *utcWarningTextField() const { return m_utcWarning; }
    QLabel *localTimeTextView() const { return m_localTime; }
    QProgressBar *progressIndicator(int tab) const { return tab == 0 ? m_dxProgress : m_contestProgress; }
    // The folder of the lamp pictures ("green_ball.png" …); a missing one shows nothing.
    void setLampFolder(const QString &folder);

    // The text styles of mode labels: a mode the radio has natively in bold
    // 12-point system font, a missing one in grey 12-point system font.
    struct TextStyle
    {
        QFont font;
        QColor colour;
    };
    static TextStyle nativeModeStyle();
    static TextStyle missingModeStyle();
    // A value the program changed (a mapped mode, a name from the log):
    // Helvetica Bold 14 points, italic.
    static QFont changedValueFont();
    // The longest text a field is expected to show (a full time stamp, the
    // longest entity name, a full bearing line); empty for fields that may
    // scroll. The field is made at least wide enough to show it whole.
    static QString longestValue(EntryField field);

protected:
    // Notes whether a field was left with Tab, Backtab or otherwise.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildDXTab();
    QWidget *buildContestTab();
    QWidget *buildFieldGrid(std::initializer_list<std::pair<EntryField, const char *>> fields, int rows);
    QLineEdit *makeEdit(EntryField field);
    QCheckBox *makeCheckBox(const QString &title, int which);
    void focusCallSign(int tab);
    void colourLinkFields(const QColor &colour);
    // The field's colour, tooltip and font as the controller holds them.
    void applyFieldStyle(EntryField field);
    void fitToLongestValue(EntryField field);
    QWidget *buildFurnitureRow();
    QPushButton *makeCommandButton(const QString &title, const char *name, bool bold);
    void showDuplicateLight();
    void showTimeOnWarning();
    void applyContestFieldsVisibility();
    // Gives the parts of the QSL-via field's text the colour; no parts clears it.
    void colourQslVia(const QList<LookupController::TextRange> &ranges, const QColor &colour);

    LookupController *m_controller;
    EntryPanelSettings *m_settings;
    QTabWidget *m_tabs;
    // The check boxes of the DX and contest tabs, the page of the tab shown.
    QStackedWidget *m_tabOptions = nullptr;
    QHBoxLayout *m_commandRow = nullptr;
    std::array<QLineEdit *, entryFieldCount> m_edits{};
    std::array<QLabel *, entryFieldCount> m_titles{};
    QPushButton *m_dupButton = nullptr;
    QPushButton *m_showPreviousButton = nullptr;
    QLabel *m_utcWarning = nullptr;
    QLabel *m_localTime = nullptr;
    QProgressBar *m_dxProgress = nullptr;
    QProgressBar *m_contestProgress = nullptr;
    QString m_lampFolder;
    int m_focusOutMovement = 0;
    QPushButton *m_logButton = nullptr;
    QPushButton *m_logAndClearButton = nullptr;
    QPushButton *m_lookupButton = nullptr;
    QPushButton *m_timeOnButton = nullptr;
    QPushButton *m_timeOffButton = nullptr;
    QPushButton *m_beamButton = nullptr;
    QPushButton *m_reverseBeamButton = nullptr;
};
