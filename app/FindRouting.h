#pragma once

// Where the Find command goes: the panel on screen.
class FindRouting
{
public:
    enum class Target {
        None,
        LogWindow,
        ClusterConsole,
        SpotTable,
        // The shown award's data source; the page says which.
        Award,
    };
    // The main window's page numbers that count here.
    static constexpr int clusterPage = 3;
    static constexpr int awardsPage = 5;

    // The log on screen wins; else the selected main page decides, with the
    // DX-clusters page's console (0) or spot table (1).
    static Target findTarget(bool logPanelActive, int mainTab, int clusterTab);
};
