#pragma once

#include "records/QSOObject.h"

#include <QString>

// The text of one label, and its line in a label export, in each of the
// three label formats. Absent fields count as empty; long names are cut
// without splitting a composed character. Pure; any thread.
class LabelText
{
public:
    enum class Format { Addresses, AddressesNoCall, QsoDetails, None };
    static Format formatFromTitle(const QString &title);

    // Lines separated by "\n".
    static QString displayString(const QSOObject &qso, Format format, bool printFrequency);
    // One export line without its line end. Quotes inside a comma-separated
    // field are doubled and TABs and line breaks in a tab-separated one
    // become blanks, so the spreadsheet keeps its columns.
    static QString exportLine(const QSOObject &qso, Format format, bool printFrequency, bool csv);

private:
    static QString cut(const QString &text, qsizetype keep);
    static QString firstName(const QSOObject &qso, Format format);
    static QString lastName(const QSOObject &qso, Format format);
    static QString joinFields(const QStringList &fields, bool csv);
};
