/*
 * Picks the Find command's target: an active log panel wins, then the main page decides, and on
 * the cluster page its own tab.
 */
#include "app/FindRouting.h"

FindRouting::Target FindRouting::findTarget(bool logPanelActive, int mainTab, int clusterTab)
{
    if (logPanelActive)
        return Target::LogWindow;
    if (mainTab == clusterPage) {
        if (clusterTab == 0)
            return Target::ClusterConsole;
        if (clusterTab == 1)
            return Target::SpotTable;
        return Target::None;
    }
    if (mainTab == awardsPage)
        return Target::Award;
    return Target::None;
}
