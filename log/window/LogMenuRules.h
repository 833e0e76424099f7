#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Which online logbooks are set up (the station call and the service's
// account settings filled in), as the delegate answers each time.
struct LogServicesInUse
{
    bool clubLog = false;
    bool eqsl = false;
    bool qrz = false;
    bool lotw = false;
    bool hrdLog = false;
};

// When the items of the log menu and of the log table's context menu are
// enabled, by how many rows are selected and which logbooks are in use.
class LogMenuRules
{
public:
    // The log menu's items, by name, in menu order.
    static const QStringList &logMenuItemNames();
    // False for a name not in the list.
    static bool logMenuItemEnabled(const QString &name, quint64 selected, const LogServicesInUse &services);

    // The context menu's items are addressed by position; separators count.
    static constexpr int contextMenuSize = 34;
    static bool isContextMenuSeparator(int position);
    struct ContextItem
    {
        bool touched = false; // false: left as it is
        bool enabled = false;
        bool hide = false;    // hidden from then on
        QString title;        // empty: title left as it is
    };
    // callHistoryCount: the logged contacts of the clicked contact's base
    // call when one row is selected and it is the clicked row, -1 otherwise
    // or when the base call is not known.
    static ContextItem contextMenuItem(int position, quint64 selected, bool clickedRowSelected,
                                       const LogServicesInUse &services, int callHistoryCount);
};
