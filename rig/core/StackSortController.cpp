/*
 * Keeps the working copy of the call stack while the operator edits it, and carries out what the
 * window and the table model report. The model reads the list straight from here, so a change to
 * the number or order of entries is followed by reloadTable. Selected rows are plain row numbers
 * into that list and lose their meaning when it changes. Work outside the editor goes through the
 * Services callbacks, which are tested before use because each may be unset.
 */
#include "rig/core/StackSortController.h"

#include "core/UserAlert.h"
#include "platform/DebugLog.h"
#include "platform/KeyedArchive.h"
#include "rig/core/StackSortTableModel.h"
#include "rig/core/StackSortWindow.h"

#include <QCborArray>
#include <QCborMap>
#include <QLocale>
#include <QMimeData>
#include <algorithm>
#include <cmath>

namespace {

// Marks the drag data with the editor that made it: rows of another editor's
// (or another program's) list mean nothing here.
constexpr const char *dragSourceProperty = "vellumarStackEditor";

// The split as the split formatter reads it: a decimal with "."; 0 when it is no number.
double splitKilohertz(const QString &text)
{
    bool ok = false;
    const double kilohertz = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(kilohertz) ? kilohertz : 0.0;
}

} // namespace

const QStringList &StackSortController::columnIdentifiers()
{
    static const QStringList columns{QStringLiteral("call"), QStringLiteral("mhz"), QStringLiteral("split")};
    return columns;
}

// The model becomes a child of this object and is deleted with it. It has to exist before the
// window, whose constructor hands it to the table.
StackSortController::StackSortController(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_model(new StackSortTableModel(*this))
{
}

// The window has no parent, so it is deleted here, ahead of the model and the controller it refers
// to. The QPointer is null if the window is already gone, and deleting null does nothing.
StackSortController::~StackSortController() { delete m_window.data(); }

StackSortWindow *StackSortController::ensureWindow()
{
    if (!m_window) {
        m_window = new StackSortWindow(*this);
        // A new window has missed earlier appearance calls, so it gets the remembered values
        // before it is shown.
        m_window->applyAppearance(m_dark, m_deleteImageName);
    }
    return m_window;
}

void StackSortController::setWindowAppearance(bool dark)
{
    m_dark = dark;
    if (m_window)
        m_window->applyAppearance(m_dark, m_deleteImageName);
}

void StackSortController::setDeleteButtonImage(const QString &imageName)
{
    m_deleteImageName = imageName;
    if (m_window)
        m_window->applyAppearance(m_dark, m_deleteImageName);
}

void StackSortController::startEditing()
{
    // Each start loads the pop-up's entries afresh, which is how edits left over from a cancelled
    // session disappear.
    m_sourceDataArray = m_services.loadStackObjectArrayFromPopup ? m_services.loadStackObjectArrayFromPopup()
                                                                   : QList<StackObject>();
    reloadTable();
    clearSelection();
    ensureWindow()->bringToFront();
}

void StackSortController::addStringToObjectStack(const QString &entry)
{
    if (entry.size() > maximumEntryLength) {
        debugLog(QStringLiteral("StackSortController:addStringToObjectStack: entry of %1 characters skipped").arg(entry.size()));
    } else if (!entry.isEmpty()) {
        // Splitting keeps empty parts, so two blanks in a row make a fourth part and the text is
        // dropped. A valid entry goes to the front, matching the pop-up's newest-first order.
        if (const std::optional<StackObject> object = StackObject::fromText(entry))
            m_sourceDataArray.prepend(*object);
    }
    reloadTable();
}

StackSortWindow *StackSortController::window() const { return m_window.data(); }

bool StackSortController::windowVisible() const { return m_window && m_window->isVisible(); }

void StackSortController::endEditing(bool accepted)
{
    // Cancel skips both hand-overs and only closes. The list itself stays as edited until the next
    // startEditing replaces it.
    if (accepted) {
        if (m_services.loadPopupFromStackObjectArray)
            m_services.loadPopupFromStackObjectArray(m_sourceDataArray);
        QStringList texts;
        for (const StackObject &entry : m_sourceDataArray)
            texts.append(entry.text());
        if (m_services.storeStackEntries)
            m_services.storeStackEntries(texts);
    }
    if (m_window)
        m_window->close();
}

void StackSortController::tableViewSelectionDidChange(const QList<int> &rows)
{
    m_selectedRows = rows;
    // Sorted because the view reports rows in no fixed order, while myDoubleClickAction takes the
    // first as the topmost.
    std::sort(m_selectedRows.begin(), m_selectedRows.end());
    emit deleteButtonEnabledChanged(deleteButtonEnabled());
}

void StackSortController::clearSelection()
{
    // Emptied here rather than left to the view, because a model reset drops the view's selection
    // without emitting selectionChanged. The signals then bring the table and the delete button
    // into line.
    m_selectedRows.clear();
    emit selectionCleared();
    emit deleteButtonEnabledChanged(false);
}

void StackSortController::reloadTable() { m_model->reload(); }

bool StackSortController::setObjectValue(int row, const QString &column, const QString &value)
{
    // A bad row or column is refused silently; the beep is kept for values the operator typed.
    if (row < 0 || row >= m_sourceDataArray.size() || !columnIdentifiers().contains(column))
        return false;
    if (value.isEmpty() || value.contains(QLatin1Char(' '))) {
        if (m_services.beep)
            m_services.beep();
        return false;
    }
    StackObject &entry = m_sourceDataArray[row];
    if (column == QLatin1String("call"))
        entry.call = value;
    else if (column == QLatin1String("mhz"))
        entry.mhz = value;
    else
        entry.split = value;
    return true;
}

void StackSortController::myDoubleClickAction()
{
    // The row is checked against the current list, since it was recorded when the selection last
    // changed.
    if (m_selectedRows.isEmpty() || m_selectedRows.first() >= m_sourceDataArray.size())
        return;
    // A copy, so the entry stays valid even if one of the callbacks changes the list.
    const StackObject entry = m_sourceDataArray.at(m_selectedRows.first());
    if (m_services.portIsOpen && m_services.portIsOpen()) {
        if (m_services.queueTuneWithFrequency)
            m_services.queueTuneWithFrequency(m_qbMegahertzFormatter.doubleValueForString(entry.mhz));
        const double split = splitKilohertz(entry.split);
        // The split is queued only when it differs from the rig's present one, or when that can't
        // be asked.
        if (m_services.queueSplitkHz && (!m_services.getSplitKhz || split != m_services.getSplitKhz()))
            m_services.queueSplitkHz(split);
    }
    // The lookup needs no radio, so it also runs with the port closed.
    if (m_services.lookupThisCall)
        m_services.lookupThisCall(entry.call);
}

void StackSortController::deleteButtonPressed()
{
    if (m_selectedRows.isEmpty()) {
        if (m_services.beep)
            m_services.beep();
        return;
    }
    UserAlert alert;
    alert.message = m_selectedRows.size() == 1 ? QStringLiteral("Are you sure you want to delete this stack entry ?")
                                               : QStringLiteral("Are you sure you want to delete these stack entries ?");
    alert.informativeText = QStringLiteral("This action cannot be undone.");
    alert.buttons = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    alert.origin = QStringLiteral("StackSortController");
    // The alert is answered later, so it carries its own copy of the rows. The QPointer covers an
    // editor deleted in the meantime, and button 0 is "OK", the first in the list above.
    const QList<int> rows = m_selectedRows;
    alert.onDismiss = [editor = QPointer<StackSortController>(this), rows](int button) {
        if (editor && button == 0)
            editor->removeRows(rows);
    };
    UserAlertPresenter::present(alert);
}

void StackSortController::removeRows(const QList<int> &rows)
{
    // Copying the rows that stay avoids shifting indexes: removing 0 and 2 from A B C D leaves B
    // D. Numbers outside the list match nothing.
    QList<StackObject> kept;
    for (int row = 0; row < m_sourceDataArray.size(); ++row)
        if (!rows.contains(row))
            kept.append(m_sourceDataArray.at(row));
    m_sourceDataArray = kept;
    reloadTable();
    clearSelection();
}

// The caller takes ownership of the returned data.
QMimeData *StackSortController::writeRowsWithIndexes(const QList<int> &rows) const
{
    QCborMap indexSet = KeyedArchive::newObject(rowsClassName());
    QCborArray numbers;
    for (int row : rows)
        numbers.append(row);
    indexSet.insert(QStringLiteral("indexes"), numbers);
    auto *data = new QMimeData;
    data->setData(rowsMimeType(), KeyedArchive::encode(indexSet));
    // The mark sits on the object and not in the encoded bytes, so data arriving from another
    // program lacks it and reads as 0 in acceptDrop.
    data->setProperty(dragSourceProperty, QVariant::fromValue(quintptr(this)));
    return data;
}

// Moves the dragged rows in front of the given row, keeping their order. Data that is refused also
// returns true but leaves the list untouched.
bool StackSortController::acceptDrop(const QMimeData *data, int row)
{
    if (!data || !data->hasFormat(rowsMimeType()))
        return true;
    QString error;
    const QCborValue root = KeyedArchive::decode(data->data(rowsMimeType()), {rowsClassName()}, &error);
    if (KeyedArchive::className(root) != rowsClassName()) {
        debugLog(QStringLiteral("StackSortController:acceptDrop:error %1").arg(error));
        return true;
    }
    if (data->property(dragSourceProperty).value<quintptr>() != quintptr(this))
        return true;
    QList<int> rows;
    for (const QCborValue &number : root.toMap().value(QStringLiteral("indexes")).toArray()) {
        // Anything that is no integer becomes -1 and is dropped with the out-of-range and repeated
        // numbers, so the at and removeAt calls below stay within the list.
        const qint64 index = number.toInteger(-1);
        if (index >= 0 && index < m_sourceDataArray.size() && !rows.contains(int(index)))
            rows.append(int(index));
    }
    std::sort(rows.begin(), rows.end());
    QList<StackObject> moved;
    for (int index : rows)
        moved.append(m_sourceDataArray.at(index));
    // The drop row counts the moved rows above it; they are gone once removed.
    const auto above = std::count_if(rows.begin(), rows.end(), [row](int index) { return index < row; });
    // Removing from the highest row down keeps the remaining indexes valid.
    for (auto index = rows.crbegin(); index != rows.crend(); ++index)
        m_sourceDataArray.removeAt(*index);
    // Rows 0 and 1 of A B C D E dropped at 4: above is 2, C D E remain, and at is 2. Inserting B
    // and then A there gives C D A B E.
    const qsizetype at = std::clamp<qsizetype>(row - above, 0, m_sourceDataArray.size());
    for (auto entry = moved.crbegin(); entry != moved.crend(); ++entry)
        m_sourceDataArray.insert(at, *entry);
    reloadTable();
    clearSelection();
    return true;
}
