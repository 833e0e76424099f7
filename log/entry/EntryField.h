/*
 * Keeps the entry fields in one macro list that is expanded several times: here into the
 * enumerators of EntryField, and in the implementation into the table of name strings. The order
 * of the list carries meaning. isContestField() treats contestIDTextField and everything behind it
 * as the contest tab, and entryFieldCount is taken from the last entry. A new field of the DX tab
 * therefore belongs before contestIDTextField, and a new contest field between contestIDTextField
 * and contestNotesTextField; with that, the enum, names, count and tab test stay in step without
 * further edits.
 */
#pragma once

#include <QString>

// The text fields of the entry panel, named as the panel names them. The DX tab
// (tab 0 of dxContestTabView) and the contest tab (any other index) each have
// their own set; dxdeButton is the spotter button, whose title the panel
// clears with the fields.
#define VELLUMAR_ENTRY_FIELDS(X)                                                                                       \
    X(callSignTextField)                                                                                               \
    X(megahertzTextField)                                                                                              \
    X(bandTextField)                                                                                                   \
    X(modeTextField)                                                                                                   \
    X(firstNameTextField)                                                                                              \
    X(lastNameTextField)                                                                                               \
    X(streetTextField)                                                                                                 \
    X(cityTextField)                                                                                                   \
    X(zipTextField)                                                                                                    \
    X(dxccNumericTextField)                                                                                            \
    X(dxccTextField)                                                                                                   \
    X(cqTextField)                                                                                                     \
    X(tenTenTextField)                                                                                                 \
    X(ituTextField)                                                                                                    \
    X(iotaTextField)                                                                                                   \
    X(skccTextField)                                                                                                   \
    X(sotaTextField)                                                                                                   \
    X(gridTextField)                                                                                                   \
    X(locatorTextField)                                                                                                \
    X(utcTextField)                                                                                                    \
    X(utcEndTextField)                                                                                                 \
    X(stateTextField)                                                                                                  \
    X(postalStateTextField)                                                                                            \
    X(countyTextField)                                                                                                 \
    X(countryTextField)                                                                                                \
    X(qslviaTextField)                                                                                                 \
    X(rstsTextField)                                                                                                   \
    X(rstrTextField)                                                                                                   \
    X(powTextField)                                                                                                    \
    X(notesTextField)                                                                                                  \
    X(potaTextField)                                                                                                   \
    X(wwffTextField)                                                                                                   \
    X(emailTextField)                                                                                                  \
    X(urlTextField)                                                                                                    \
    X(bearingDisplayTextField)                                                                                         \
    X(dxdeButton)                                                                                                      \
    X(contestIDTextField)                                                                                              \
    X(contestCallSignTextField)                                                                                        \
    X(contestMegahertzTextField)                                                                                       \
    X(contestBandTextField)                                                                                            \
    X(contestModeTextField)                                                                                            \
    X(contestFirstNameTextField)                                                                                       \
    X(contestLastNameTextField)                                                                                        \
    X(contestStreetTextField)                                                                                          \
    X(contestCityTextField)                                                                                            \
    X(contestZipTextField)                                                                                             \
    X(contestDXCCNumericTextField)                                                                                     \
    X(contestDXCCNameTextField)                                                                                        \
    X(contestCqTextField)                                                                                              \
    X(contestTenTenTextField)                                                                                          \
    X(contestItuTextField)                                                                                             \
    X(contestIotaTextField)                                                                                            \
    X(contestSkccTextField)                                                                                            \
    X(contestSotaTextField)                                                                                            \
    X(contestGridTextField)                                                                                            \
    X(contestPowTextField)                                                                                             \
    X(contestStateTextField)                                                                                           \
    X(contestCountyTextField)                                                                                          \
    X(contestCountryTextField)                                                                                         \
    X(contestRstsTextField)                                                                                            \
    X(contestRstrTextField)                                                                                            \
    X(contestSrxTextField)                                                                                             \
    X(contestStxTextField)                                                                                             \
    X(contestSrxStringTextField)                                                                                       \
    X(contestStxStringTextField)                                                                                       \
    X(contestNotesTextField)

// The values run without gaps from callSignTextField = 0 through dxdeButton = 35 and
// contestIDTextField = 36 to contestNotesTextField = 65. entryFieldName() uses them directly as
// array indexes, so they must stay consecutive. Inserting or moving an entry renumbers those
// behind it, which matters to any code that keeps a field as a plain number. The fixed underlying
// type int makes a cast from any int well defined, so a value outside the list can exist;
// entryFieldName() checks both ends of the range and returns an empty string for it.
enum class EntryField : int {
// Turns each X(name) of the list into an enumerator followed by a comma; C++ allows the comma
// after the last one. X(bandTextField) thus becomes the enumerator bandTextField here, while the
// helper in the implementation turns the same entry into the string "bandTextField". Renaming an
// entry changes both at once, and with them the object name by which its widget is known. The
// helper is undefined again after the enum so that it does not leak into files that include this
// header.
#define VELLUMAR_ENTRY_FIELD_ENUM(name) name,
    // The helper's name is passed as the parameter X, and the preprocessor then applies it to
    // every entry. The helper must therefore be defined before this line and undefined only after
    // it. Because the helper emits the bare name, an entry cannot carry a value of its own.
    VELLUMAR_ENTRY_FIELDS(VELLUMAR_ENTRY_FIELD_ENUM)
#undef VELLUMAR_ENTRY_FIELD_ENUM
};

// Derived from the last enumerator: 65 + 1 = 66. The count follows by itself when an entry is
// inserted earlier in the list, but not when one is added behind contestNotesTextField. Such an
// entry would have the value 66, fail the range check in entryFieldName() and get an empty name,
// although the table would hold its string. If the last entry ever changes, the enumerator named
// here has to change with it.
constexpr int entryFieldCount = int(EntryField::contestNotesTextField) + 1;

// The field's name, also the object name of its widget.
QString entryFieldName(EntryField field);
// True for the fields of the contest tab.
bool isContestField(EntryField field);
