#pragma once

#include "spots/views/SpotTableSettings.h"

#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class ClusterSpotsDataSource;
class DXSpotObject;
class QAction;
class QCheckBox;
class QFontDialog;
class QLabel;
class QPushButton;
class QTableView;
class QToolButton;
class SpotFilterPanel;
class SpotTableCellHost;
class SpotTableHost;
class SpotTableModel;
class SpotTableActionHost;
class SpotTableActions;
class SpotTableMenu;
class QModelIndex;

// The spot table's window: the filter controls, the table of the shown spots
// with its column boxes and font, the spot counts, the auto-scroll and
// pause lamps, and the store's clear and hide commands. Made by
// ClusterSpotsDataSource, which forwards the delegate's calls here. The
// rows are the list the filter job last published, taken without waiting.
class SpotTableWindow : public QWidget
{
    Q_OBJECT

public:
    SpotTableWindow(ClusterSpotsDataSource &source, SpotTableHost &tableHost, SpotTableCellHost &cellHost,
                    SpotTableSettings &settings, QWidget *parent = nullptr);
    ~SpotTableWindow() override;

    // ---- What the delegate asks through the controller ----
    void startClusterTable();
    void oneSecondTimer();
    void selectSpotByCall(const QString &call);
    void findAction();
    void selectedPanel();

    // Return (or keypad Enter) on a row: looks the spot up; with Shift also
    // tunes, hands the call to the contest helper and turns the antenna.
    // Presses within 0.5 s of the last one are ignored.
    void returnKeyPressed(int row, bool shiftHeld);
    // Applies the column boxes and saves them.
    void showColumnVisibility();
    void changeFont(const QFont &font);
    void setScrollingPause(bool paused);
    // The operator picked a column to sort by.
    void sortByColumn(int column, Qt::SortOrder order);

    // The double click and the context menu, acting through the host.
    void enableActions(SpotTableActionHost &actionHost);
    SpotTableActions *actions() const { return m_actions.get(); }
    SpotTableMenu *contextMenu() const { return m_menu; }
    // The menu opens at a point of the table's viewport: scrolling pauses, a
    // clicked row other than the selected one is selected first, and the
    // items follow the selected spot. menuDidClose ends the pause.
    void menuWillOpen(const QPoint &position);
    void menuDidClose();
    void doubleClicked(const QModelIndex &index);

    // The table's font panel, made at its first use.
    QFontDialog *fontPanel();
    QTableView *table() const { return m_table; }
    SpotTableModel *model() const { return m_model; }
    SpotFilterPanel *filterPanel() const { return m_filterPanel; }
    QLabel *countLabel() const { return m_countLabel; }
    QLabel *perMinuteLabel() const { return m_perMinuteLabel; }
    QToolButton *autoScrollLamp() const { return m_autoScrollLamp; }
    QToolButton *pauseLamp() const { return m_pauseLamp; }
    QCheckBox *allowSuspendBox() const { return m_allowSuspend; }
    QAction *columnBox(int column) const { return m_columnBoxes[size_t(column)]; }
    QPushButton *clearLookupsButton() const { return m_clearLookups; }
    QPushButton *clearAllButton() const { return m_clearAll; }
    QPushButton *hideAlarmsButton() const { return m_hideAlarms; }

    static constexpr qint64 returnKeyDebounceMs = 500;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    QWidget *buildStatusRow();
    void connectControls();
    void readColumnPrefs();
    void readFont();
    void applyDefaultColumnWidths();
    void takeShownList();
    std::optional<int> selectedRowPosition() const;
    void keepSelectedRowInPlace(int scrolledTo, std::optional<int> selectedAt);
    void showSpotCounts();
    void restoreSelection();
    void selectRow(int row, bool scroll);
    void selectionChanged();
    void clearSelectedSpot();
    void setScrollingSuspensionOption(bool allowed);
    void scrollToTop();
    void blinkLamps();
    enum class Lamp { grey, red, yellow };
    void loadLampImages();
    // Grey is the dark or the light grey ball, as the windows are.
    QString lampImageName(Lamp lamp) const;
    void setLamp(QToolButton *lamp, Lamp which);

    ClusterSpotsDataSource &m_source;
    SpotTableHost &m_tableHost;
    SpotTableCellHost &m_cellHost;
    SpotTableSettings &m_settings;
    SpotTableModel *m_model = nullptr;
    SpotFilterPanel *m_filterPanel = nullptr;
    QTableView *m_table = nullptr;
    QLabel *m_countLabel = nullptr;
    QLabel *m_perMinuteLabel = nullptr;
    QToolButton *m_autoScrollLamp = nullptr;
    QToolButton *m_pauseLamp = nullptr;
    QCheckBox *m_allowSuspend = nullptr;
    QToolButton *m_columnsButton = nullptr;
    QPushButton *m_fontButton = nullptr;
    QPushButton *m_clearLookups = nullptr;
    QPushButton *m_clearAll = nullptr;
    QPushButton *m_hideAlarms = nullptr;
    std::array<QAction *, SpotTableSettings::columnCount> m_columnBoxes{};
    qint64 m_keyDebounce = 0;
    bool m_takingList = false;
    bool m_listStale = false;
    bool m_pauseLampLit = false;
    bool m_autoScrollLampRed = false;
    QHash<QString, QIcon> m_lampImages;
    QFontDialog *m_fontPanel = nullptr;
    std::unique_ptr<SpotTableActions> m_actions;
    SpotTableMenu *m_menu = nullptr;
    bool m_loadingFontPanel = false;
};
