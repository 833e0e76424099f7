#pragma once

#include <QString>
#include <array>
#include <memory>

class ClusterSpotsDataSource;
class DXSpotObject;
class SpotTableActionHost;
class SpotTableCellHost;
class SpotTableHost;

// The spot table's actions on the selected spot: the double click and the
// context menu's items, with the menu's titles and enable rules. The menu's
// positions are fixed (Item); 2 and 14 are separators. Main thread.
class SpotTableActions
{
public:
    enum Item {
        HideAlarm = 0,
        ShowAlarm = 1,
        FirstSeparator = 2,
        LookUpSpot = 3,
        LookUpWeb = 4,
        CallHistory = 5,
        DxccHistory = 6,
        TuneToSpot = 7,
        RotateToSpot = 8,
        ReplyToSpot = 9,
        LookUpSpotter = 10,
        DeleteSpot = 11,
        ShowQSLWindow = 12,
        OpenNote = 13,
        SecondSeparator = 14,
        CopyIOTA = 15,
        CopySOTA = 16,
        CopyPOTA = 17,
        ItemCount = 18
    };
    // The object name of each item, for the menu and its tests.
    static const char *itemId(int item);

    // What the menu shows for the selected spot (none: every action off).
    struct MenuState
    {
        std::array<bool, ItemCount> enabled{};
        QString lookUpTitle;
        QString lookUpWebTitle; // "" keeps the menu's own title
    };
    MenuState menuState(const DXSpotObject *spot) const;

    SpotTableActions(ClusterSpotsDataSource &source, SpotTableHost &tableHost, SpotTableCellHost &cellHost,
                     SpotTableActionHost &actionHost);

    // The table's double click on a shown column; firstColumn is the
    // column shown first.
    void myDoubleClickAction(const std::shared_ptr<DXSpotObject> &spot, bool firstColumn, int row, int column);
    // The menu item at a position acts on the selected spot.
    void trigger(int item);

    void hideAlarm(bool hidden);
    void lookUpSpot();
    void lookUpWeb();
    void callHistory();
    void dxccHistory();
    void lookUpSpotter();
    void tuneToSpot();
    void rotateToSpot();
    void replyToSpot();
    void deleteSpot();
    void showQSLWindow(bool beepWithout = true);
    void copyReference(int item);
    void openNote();

    static QString originLabel(int origin);
    // A WSJT-X decode that calls anyone ("CQ", "QRZ", "DE").
    static bool answerableDecode(const DXSpotObject &spot);
    static QString noteLine(const DXSpotObject &spot);

private:
    std::shared_ptr<DXSpotObject> selected() const;
    void rotateTo(const DXSpotObject &spot, const QString &band);

    ClusterSpotsDataSource &m_source;
    SpotTableHost &m_tableHost;
    SpotTableCellHost &m_cellHost;
    SpotTableActionHost &m_actionHost;
};
