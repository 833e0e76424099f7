#pragma once

#include "core/QBMegahertzFormatter.h"
#include "rig/core/StackObject.h"
#include "rig/core/StackSortControl.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class QMimeData;
class StackSortTableModel;
class StackSortWindow;

// The stack editor: a copy of the call stack's entries that the operator
// reorders by dragging, edits and deletes; OK hands the list back to the
// stack pop-up and "stacking_popup_list", Cancel drops the changes. A double
// click tunes to the entry. Its window (StackSortWindow) is made on the
// first startEditing and kept. Main thread only.
class StackSortController : public QObject, public StackSortControl
{
    Q_OBJECT

public:
    struct Services
    {
        // The pop-up's entries, newest first, and the pop-up rebuilt from a list.
        std::function<QList<StackObject>()> loadStackObjectArrayFromPopup;
        std::function<void(const QList<StackObject> &entries)> loadPopupFromStackObjectArray;
        // Stores the entry texts under "stacking_popup_list".
        std::function<void(const QStringList &texts)> storeStackEntries;
        std::function<bool()> portIsOpen;
        std::function<double()> getSplitKhz;
        std::function<void(double megahertz)> queueTuneWithFrequency;
        std::function<void(double kilohertz)> queueSplitkHz;
        std::function<void(const QString &call)> lookupThisCall;
        std::function<void()> beep;
    };

    // The pasteboard type of dragged rows: a keyed archive of row numbers.
    static QString rowsMimeType() { return QStringLiteral("application/x-vellumar-stack-rows"); }
    static QString rowsClassName() { return QStringLiteral("NSIndexSet"); }
    // Longer entry texts are no call, frequency and split.
    static constexpr int maximumEntryLength = 256;

    explicit StackSortController(Services services, QObject *parent = nullptr);
    ~StackSortController() override;

    // StackSortControl
    void setWindowAppearance(bool dark) override;
    void setDeleteButtonImage(const QString &imageName) override;
    void startEditing() override;
    void addStringToObjectStack(const QString &entry) override;
    bool windowVisible() const override;

    void endEditing(bool accepted);
    void okButtonPressed() { endEditing(true); }
    void cancelButtonPressed() { endEditing(false); }
    void deleteButtonPressed();
    void myDoubleClickAction();
    void tableViewSelectionDidChange(const QList<int> &rows);
    // A cell edit; an empty value (or one with a blank, which would split the
    // entry) is refused with a beep.
    bool setObjectValue(int row, const QString &column, const QString &value);

    // Drag and drop of rows within the editor's own table.
    QMimeData *writeRowsWithIndexes(const QList<int> &rows) const;
    bool acceptDrop(const QMimeData *data, int row);

    static const QStringList &columnIdentifiers();
    const QList<StackObject> &sourceDataArray() const { return m_sourceDataArray; }
    const QList<int> &selectedRows() const { return m_selectedRows; }
    bool deleteButtonEnabled() const { return !m_selectedRows.isEmpty(); }
    StackSortTableModel *model() const { return m_model; }
    StackSortWindow *window() const;

signals:
    void deleteButtonEnabledChanged(bool enabled);
    void selectionCleared();

private:
    StackSortWindow *ensureWindow();
    void reloadTable();
    void clearSelection();
    void removeRows(const QList<int> &rows);

    Services m_services;
    QList<StackObject> m_sourceDataArray;
    QList<int> m_selectedRows;
    QBMegahertzFormatter m_qbMegahertzFormatter;
    StackSortTableModel *m_model = nullptr;
    QPointer<StackSortWindow> m_window;
    bool m_dark = false;
    QString m_deleteImageName;
};
