/*
 * Declares a tool window whose controls are open to outside code: each accessor returns the widget
 * itself, so a caller can fill, read or connect it without the window in between. The window keeps
 * a pointer to its helper and overrides the show and hide events.
 */
#pragma once

#include <QWidget>

class LogCompletionDataSource;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// The contest helper's tool window: its call field, the clocks and rate,
// the SKCC line, the list of earlier contacts and its controls. It tells the
// helper when it is shown or hidden.
class ContestHelperWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ContestHelperWindow(LogCompletionDataSource *helper, QWidget *parent = nullptr);

    // The accessors are const but return non-const pointers, so even a caller holding a const
    // window can change the widgets.
    QTableView *logCompletionTable() const { return m_table; }
    QLineEdit *callTextField() const { return m_callText; }
    QLabel *lastQSOTextField() const { return m_lastQSO; }
    QLabel *lastBandChangeTextField() const { return m_lastBandChange; }
    QLabel *qsosPerMinuteTextField() const { return m_rate; }
    QLabel *bandTextField() const { return m_band; }
    QLabel *skccTextField() const { return m_skcc; }
    QCheckBox *displayQSOButton() const { return m_displayQSOButton; }
    QCheckBox *clusterButton() const { return m_clusterButton; }
    QComboBox *bandsPopup() const { return m_bandsPopup; }
    QDateTimeEdit *datePicker() const { return m_datePicker; }
    QPushButton *nowButton() const { return m_nowButton; }
    QPushButton *resetTimersButton() const { return m_resetTimersButton; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void showTexts();
    void prefsChanged();

    // Neither this pointer nor the widget pointers below have an initialiser, so the constructor
    // must set each one before an accessor or event handler reads it.
    LogCompletionDataSource *m_helper;
    QTableView *m_table;
    QLineEdit *m_callText;
    QLabel *m_lastQSO;
    QLabel *m_lastBandChange;
    QLabel *m_rate;
    QLabel *m_band;
    QLabel *m_skcc;
    QCheckBox *m_displayQSOButton;
    QCheckBox *m_clusterButton;
    QComboBox *m_bandsPopup;
    QDateTimeEdit *m_datePicker;
    QPushButton *m_nowButton;
    QPushButton *m_resetTimersButton;
};
