// The entry panel's answers to the operator's typing: upper-cased calls and
// exchanges, the typed call handed to the completion lists.

#include "log/entry/LookupController.h"

#include "log/entry/CallCompletionDataSource.h"
#include "core/GridSquare.h"
#include "core/LogFieldRules.h"
#include "core/StringToolkit.h"
#include "log/entry/EntryPanelSettings.h"
#include "log/entry/LookupControllerHost.h"

using Field = EntryField;

void LookupController::loadCallCompletions()
{
    // The completion source is optional; without it the typed calls are still upper-cased and
    // announced, just not completed.
    if (m_callCompletion)
        m_callCompletion->loadCallCompletions(m_services.host->dataPath(), m_services.host->shippedCallListFolder());
}

// The return value is the text the field should show, which may differ from what was typed. The
// edited field's own text is stored directly in m_texts, while setText is used for other fields
// that follow it.
QString LookupController::controlTextDidChange(EntryField field, const QString &text)
{
    QString shown = text;
    // A call field counts only while its own tab is selected. A change to the call field of the
    // other tab falls through to the end and is stored as it came, without completion or signal.
    const bool dxCall = field == Field::callSignTextField && dxTabSelected();
    const bool contestCall = field == Field::contestCallSignTextField && !dxTabSelected();
    if (dxCall || contestCall) {
        shown = text.toUpper();
        m_texts[size_t(field)] = shown;
        if (m_callCompletion)
            m_callCompletion->callChanged(shown);
        emit callTyped(shown);
        // The light belonged to the call as it was before this keystroke, so it goes out until the
        // new call has been checked.
        setDuplicateLight(false);
        if (contestCall)
            setFieldColour(field, m_appearanceDark ? QColor(Qt::white) : QColor(Qt::darkGray));
        return shown;
    }
    if (field == Field::megahertzTextField || field == Field::contestMegahertzTextField) {
        // The text is stored before megahertzEdited is called, because the band is worked out from
        // the stored field and would otherwise follow the previous frequency.
        m_texts[size_t(field)] = shown;
        megahertzEdited(field, shown);
        return shown;
    }
    if (field == Field::contestSrxStringTextField || field == Field::contestStxStringTextField) {
        shown = text.toUpper();
        m_texts[size_t(field)] = shown;
        // The received exchange also goes into the field the pop-up names.
        static constexpr Field mappedFields[] = {Field::contestCqTextField, Field::contestItuTextField,
                                                 Field::contestFirstNameTextField, Field::contestStateTextField,
                                                 Field::contestIotaTextField, Field::notesTextField};
        // Index 0 is "None" and copies nothing, so the table is read one place lower: 1 goes to
        // the CQ zone, 4 to the state and 6 to the notes. An index beyond the table is ignored.
        if (field == Field::contestSrxStringTextField && m_mapExchangeIndex > 0
            && m_mapExchangeIndex <= int(std::size(mappedFields)))
            setText(mappedFields[m_mapExchangeIndex - 1], shown);
        return shown;
    }
    m_texts[size_t(field)] = shown;
    return shown;
}

// The order is tied to mappedFields in controlTextDidChange, which has the same entries without
// "None". Change both together, or an exchange lands in the wrong field.
QStringList LookupController::mapExchangeTitles()
{
    return {QStringLiteral("None"),       QStringLiteral("CQ Zone"), QStringLiteral("ITU Zone"),
            QStringLiteral("First Name"), QStringLiteral("State"),   QStringLiteral("IOTA"),
            QStringLiteral("Comments")};
}

void LookupController::controlTextDidEndEditing(EntryField field, int movement)
{
    const QString typed = text(field);
    switch (field) {
    case Field::contestCallSignTextField:
        // Only Return and Tab start the lookup; leaving the field in another way, such as by a
        // mouse click, does not.
        if (movement == returnMovement || movement == tabMovement)
            lookupButtonPressed();
        break;
    case Field::megahertzTextField:
    case Field::contestMegahertzTextField:
        megahertzEditingEnded(field);
        break;
    case Field::qslviaTextField:
        display_qsl_via_attributes();
        break;
    case Field::contestRstrTextField:
        storeReport(field, Field::rstrTextField, QStringLiteral("received"), Field::contestModeTextField);
        break;
    case Field::contestRstsTextField:
        storeReport(field, Field::rstsTextField, QStringLiteral("sent"), Field::contestModeTextField);
        break;
    case Field::rstrTextField:
        storeReport(field, Field::contestRstrTextField, QStringLiteral("received"), Field::modeTextField);
        break;
    case Field::rstsTextField:
        storeReport(field, Field::contestRstsTextField, QStringLiteral("sent"), Field::modeTextField);
        break;
    case Field::powTextField:
    case Field::contestPowTextField:
        // The power is the same on both tabs, so the field that was not edited gets the text, and
        // the settings remember it even when it is empty.
        setText(field == Field::powTextField ? Field::contestPowTextField : Field::powTextField, typed);
        m_services.settings->setText(EntryPanelSettings::Text::power, typed);
        break;
    case Field::gridTextField:
    case Field::contestGridTextField:
        // A grid the operator gives is stored as given, even the guessed one.
        m_guessedGrid.clear();
        // An empty field is neither copied nor looked up, but the guess above is dropped all the
        // same. The twin field gets the text as typed, while the position is worked out from the
        // upper-case form with code 8, "Grid".
        if (!typed.toUpper().isEmpty()) {
            setText(field == Field::gridTextField ? Field::contestGridTextField : Field::gridTextField, typed);
            gridEdited(typed.toUpper(), 8);
        }
        break;
    case Field::potaTextField:
        potaEdited();
        break;
    case Field::iotaTextField:
        iotaEdited();
        break;
    case Field::sotaTextField:
    case Field::contestSotaTextField:
        sotaEdited(field);
        break;
    default:
        break;
    }
}

// A report field's text goes to its twin on the other tab and is remembered
// for the mode's report kind; the reports are no longer frozen.
void LookupController::storeReport(EntryField from, EntryField to, const QString &kind, EntryField modeField)
{
    const QString report = text(from);
    setText(to, report);
    // The mode field of the tab being edited decides the kind. A received report in a mode that
    // isRSTMode accepts is kept under "persistant_fields_cw_rst_received", otherwise under the
    // "ssb" key. The spelling is part of the key, so changing it would lose the stored reports.
    const QString family = LogFieldRules::isRSTMode(text(modeField)) ? QStringLiteral("cw") : QStringLiteral("ssb");
    m_services.settings->setReportDefault(QStringLiteral("persistant_fields_%1_rst_%2").arg(family, kind), report);
    m_rstFrozen = false;
}

void LookupController::gridEdited(const QString &grid, int locator)
{
    if (grid.isEmpty())
        return;
    double latitude = 0.0;
    double longitude = 0.0;
    // The grid is checked before it is converted, and the conversion takes the longitude first. If
    // either step fails, the position to log and the display stay as they were.
    if (!validateAnyGrid(grid) || !Grid2LatLon(grid, &longitude, &latitude)) {
        m_services.host->beep();
        return;
    }
    setPositionToLog(latitude, longitude);
    setAnimatedText(Field::locatorTextField, positionSourceLabel(locator));
    updateDisplayLat(latitude, longitude, grid, locator);
}

void LookupController::potaEdited()
{
    if (text(Field::potaTextField).isEmpty())
        return;
    const QString reference = text(Field::potaTextField).toUpper();
    setText(Field::potaTextField, reference);
    const std::optional<ReferencePlace> park = m_services.host->parkPlace(reference);
    // An unknown park also empties the grid field, so a grid from an earlier reference does not
    // stay beside a code that was not found.
    if (!park) {
        m_services.host->beep();
        setText(Field::gridTextField, QString());
        setFieldToolTip(Field::potaTextField, QStringLiteral("Enter POTA code and press return to look up grid square"));
        return;
    }
    setFieldToolTip(Field::potaTextField, park->state.isEmpty() ? park->name : park->name + QStringLiteral(", ") + park->state);
    if (m_services.settings->isOn(EntryPanelSettings::Switch::includeSigNamesButton))
        addToNoteTextField(park->name);
    // A park without coordinates still gives its name to the tool tip and, if switched on, to the
    // notes; position, grid and state are left alone.
    if (!park->validGeo)
        return;
    setPositionToLog(park->latitude, park->longitude);
    setAnimatedText(Field::locatorTextField, QStringLiteral("POTA"));
    setAnimatedText(Field::gridTextField, park->grid);
    // An empty state in the park's data does not wipe out a state already entered.
    if (!park->state.isEmpty())
        setBothTabs(Field::stateTextField, Field::contestStateTextField, park->state);
    updateDisplayLat(park->latitude, park->longitude, park->grid, 15);
}

void LookupController::sotaEdited(EntryField field)
{
    if (text(field).isEmpty())
        return;
    const QString code = text(field).toUpper();
    setText(field, code);
    const bool dxTab = field == Field::sotaTextField;
    const std::optional<ReferencePlace> summit = m_services.host->summitPlace(code);
    // This is stricter than for parks: a summit without coordinates is treated like an unknown
    // one, and its name is not shown.
    if (!summit || !summit->validGeo) {
        m_services.host->beep();
        setText(Field::gridTextField, QString());
        if (dxTab)
            setFieldToolTip(field, QStringLiteral("Enter SOTA code and press return to look up grid square"));
        return;
    }
    setFieldToolTip(field, summit->name);
    // The tool tip is set for either tab, but the name goes into the notes only when the summit
    // was entered on the DX tab.
    if (dxTab && m_services.settings->isOn(EntryPanelSettings::Switch::includeSigNamesButton))
        addToNoteTextField(summit->name);
    setPositionToLog(summit->latitude, summit->longitude);
    setAnimatedText(Field::gridTextField, summit->grid);
    setAnimatedText(Field::contestGridTextField, summit->grid);
    setAnimatedText(Field::locatorTextField, QStringLiteral("SOTA"));
    updateDisplayLat(summit->latitude, summit->longitude, summit->grid, 14);
}

void LookupController::iotaEdited()
{
    const QString reference = text(Field::iotaTextField);
    if (reference.isEmpty()) {
        // An empty reference beeps here, while the park and summit edits pass over one in silence.
        // A reference without a known name ends quietly, and no position is set for an island
        // group.
        m_services.host->beep();
        return;
    }
    const QString name = m_services.host->iotaName(reference);
    if (name.isEmpty())
        return;
    setFieldToolTip(Field::iotaTextField, name);
    if (m_services.settings->isOn(EntryPanelSettings::Switch::includeSigNamesButton))
        addToNoteTextField(name);
}

QString LookupController::uploadKeyTyped(const QString &key)
{
    // The beep is only a warning: the key is not changed or refused, and the count returned
    // includes the characters that caused it.
    if (StringToolkit::containsNonAPIKeyChars(key))
        m_services.host->beep();
    return QStringLiteral("%1 characters").arg(key.size());
}
