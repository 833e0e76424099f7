/*
 * Builds the table window that lists the stored radio sets and carries out what the user does
 * there: switching, renaming, clearing and sorting. The table model keeps no copy handed over
 * here; it asks through callbacks for the sets, the active row and the baud titles. Rows are
 * indexes into m_radioSets, so a change must keep the list, the rig window's pop-up, the menu and
 * _currentRadioSetIndex in step. makeRadioSetTable has to run before the other table actions,
 * which use the window it creates.
 */
#include "rig/core/MyRadioController.h"

#include "platform/DebugLog.h"
#include "platform/Preferences.h"
#include "rig/core/RadioSetMenu.h"
#include "rig/core/RadioSetTableModel.h"
#include "rig/core/RadioSetTableWindow.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"

#include <QAction>
#include <algorithm>
#include <numeric>

namespace {

// Names both the pop-up in the settings panel and the preference that remembers the chosen set.
const QString tableSetPopUpKey = QStringLiteral("radio_settings_set");
const QString tableBaudKey = QStringLiteral("radiobaud_name");

} // namespace

void MyRadioController::makeRadioSetTable()
{
    RadioSetTableModel::Source source;
    source.sets = [this]() -> const RadioSetList & { return m_radioSets; };
    // Asked of the pop-up at each call, so the marked row follows a switch made elsewhere.
    source.activeIndex = [this] { return m_window->settingsPanel()->popupIndex(tableSetPopUpKey); };
    source.baudTitles = [this] { return RadioSetTableWindow::itemTitles(m_window->settingsPanel()->popup(tableBaudKey)); };
    source.setCustomName = [this](int row, const QString &text) { setRadioSetCustomName(row, text); };
    source.sort = [this](const QString &identifier, bool ascending) {
        // The titles are read once per sort and copied into the comparison, which would otherwise
        // fetch them for every pair.
        const QStringList baud = RadioSetTableWindow::itemTitles(m_window->settingsPanel()->popup(tableBaudKey));
        sortRadioSets([identifier, ascending, baud](const RadioSettingObjectNew &a, const RadioSettingObjectNew &b) {
            const auto key = [&](const RadioSettingObjectNew &set) -> QVariant {
                // Numbers are compared as numbers: 9 comes before 10, where text would put "10"
                // first. The remaining columns compare as lower-case text.
                if (identifier == QLatin1String("splitDelay"))
                    return set.splitDelay;
                if (identifier == QLatin1String("icomAddress"))
                    return set.icomAddress;
                return RadioSetTableModel::cellText(set, identifier, baud).toLower();
            };
            const QPartialOrdering order = QVariant::compare(key(a), key(b));
            // Descending asks for Greater instead of negating Less, so equal rows give false both
            // ways, as the sort requires, and stay in their former order.
            return ascending ? order == QPartialOrdering::Less : order == QPartialOrdering::Greater;
        });
    };
    auto *model = new RadioSetTableModel(std::move(source));
    m_scanAndSets.radioSetTable = std::make_shared<RadioSetTableWindow>(model);
    m_scanAndSets.radioTableMenuItem = std::make_shared<QAction>(tr("Radio Set Table"));
    m_scanAndSets.radioTableMenuItem->setObjectName(QStringLiteral("radioTableMenuItem"));
    connect(m_scanAndSets.radioTableMenuItem.get(), &QAction::triggered, this, &MyRadioController::editRadioSettings);
    connect(m_window.get(), &RigWindow::editRadioSetClicked, this, &MyRadioController::editRadioSettings);
    connect(m_scanAndSets.radioSetTable.get(), &RadioSetTableWindow::rowDoubleClicked, this,
            &MyRadioController::radioTableDoubleClickAction);
    connect(m_scanAndSets.radioSetTable.get(), &RadioSetTableWindow::removeClicked, this, [this](int row) {
        RadioSetTableWindow *window = m_scanAndSets.radioSetTable.get();
        // The question is passed as a callback because clearRadioSet asks it only after it has
        // ruled out an invalid row and the active set.
        if (clearRadioSet(row, [window] { return window->confirmClear(); }) == ClearSetResult::ActiveSet)
            window->showActiveSettingAlert();
    });
    // The rows follow the rig window's port controls as they change.
    RigSettingsPanel *panel = m_window->settingsPanel();
    // The model is the receiver, so Qt drops these connections when it is destroyed.
    for (auto signal : {&RigSettingsPanel::driverChanged, &RigSettingsPanel::portTypeChanged})
        connect(panel, signal, model, &RadioSetTableModel::reload);
    connect(panel, &RigSettingsPanel::settingChanged, model, [model](const QString &) { model->reload(); });
    setRadioSetTableWindow(m_scanAndSets.radioSetTable.get(), m_scanAndSets.radioTableMenuItem.get(), {});
}

void MyRadioController::editRadioSettings()
{
    RadioSetTableWindow *window = m_scanAndSets.radioSetTable.get();
    // The same action opens and closes the window. While it is open the menu item is disabled and
    // the rig window's button stays checked, and hiding undoes both.
    if (!window->isVisible()) {
        window->show();
        window->raise();
        window->activateWindow();
        m_scanAndSets.radioTableMenuItem->setEnabled(false);
        m_window->setEditRadioSetChecked(true);
        window->forceLayout();
        window->model().reload();
    } else {
        m_scanAndSets.radioTableMenuItem->setEnabled(true);
        m_window->setEditRadioSetChecked(false);
        window->hide();
    }
}

void MyRadioController::radioTableDoubleClickAction(int row)
{
    radioSetChangedToIndex(row);
    // Needed even though the switch updates the pop-up, because the table reads the active row
    // anew when it reloads.
    m_scanAndSets.radioSetTable->model().reload();
}

void MyRadioController::setRadioSetCustomName(int row, const QString &text)
{
    // A set without a port type has never been filled in, so it cannot be given a name.
    if (!m_radioSets.isValidIndex(row) || m_radioSets.at(row).portType.isEmpty())
        return;
    RadioSettingObjectNew &set = m_radioSets[row];
    debugLog(QStringLiteral("Radio Table row:%1 setObjectValue from: %2 to: %3").arg(row).arg(set.customName, text));
    // Clearing the text brings the driver's name back as the custom name.
    set.customName = text.isEmpty() ? set.driverName : text;
    const QString customName = set.customName;
    changeMenuTitleAtIndex(row, customName);
    if (row != _currentRadioSetIndex)
        return; // stored with the next save of the sets
    saveUIToCurrentRadioSet();
    // The title of the rig control belongs to the running radio, so it changes only while the _vfo
    // flag is set.
    if (m_connection._vfo.load())
        m_window->settingsPanel()->setRigControlTitle(customName);
}

MyRadioController::ClearSetResult MyRadioController::clearRadioSet(int row, const std::function<bool()> &confirm)
{
    if (!m_radioSets.isValidIndex(row))
        return ClearSetResult::NoSelection;
    // The set selected in the pop-up is refused before any question is asked, since the window's
    // controls would still show its values.
    if (row == m_window->settingsPanel()->popupIndex(tableSetPopUpKey)) {
        if (m_services.beep)
            m_services.beep();
        return ClearSetResult::ActiveSet;
    }
    if (!confirm())
        return ClearSetResult::Cancelled;
    RadioSettingObjectNew empty;
    // The slot is emptied and not removed, so the sets after it keep their numbers. It needs a
    // name because loadRadioSetPopups skips sets without one.
    empty.settingName = RadioSetList::defaultSettingName(row);
    m_radioSets[row] = empty;
    m_window->settingsPanel()->setPopupItemText(tableSetPopUpKey, row, empty.settingName);
    m_radioSetMenu->setTitle(row, empty.settingName);
    // Writes the window into the current set and then saves the sets, which also stores the
    // emptied row.
    saveUIToCurrentRadioSet();
    saveRadioPrefs();
    m_scanAndSets.radioSetTable->model().reload();
    return ClearSetResult::Cleared;
}

// The sets move, so the one in use is found again by where it went: the
// next save must write the window into the same set as before.
void MyRadioController::sortRadioSets(
    const std::function<bool(const RadioSettingObjectNew &, const RadioSettingObjectNew &)> &less)
{
    const QList<RadioSettingObjectNew> &before = m_radioSets.sets();
    // Holds old indexes, not sets: after sorting, order[position] says which old row now stands at
    // position.
    std::vector<int> order(std::size_t(before.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(before.at(a), before.at(b)); });
    QList<RadioSettingObjectNew> sorted;
    int current = _currentRadioSetIndex;
    for (std::size_t position = 0; position < order.size(); ++position) {
        sorted.append(before.at(order[position]));
        // With sets A, B, C and B in use, a sort to C, A, B gives the order 2, 0, 1; old index 1
        // is found at position 2, so current becomes 2.
        if (order[position] == _currentRadioSetIndex)
            current = int(position);
    }
    m_radioSets.setSets(std::move(sorted));
    // Set before the pop-ups are rebuilt, because loadRadioSetPopups marks the menu entry by this
    // index.
    _currentRadioSetIndex = current;
    loadRadioSetPopups();
    selectRadioSetInPopUps(current);
    // Stored so that the next start selects the same radio at its new place.
    Preferences().setInt(tableSetPopUpKey, current);
}
