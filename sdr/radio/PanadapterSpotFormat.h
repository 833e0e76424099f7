#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class DXSpotObject;

// How a spot is written for the radios' panadapters: the age classes both
// feeds colour by, the SmartSDR "spot add" command and the TCI "spot"
// arguments. Every text field is cleaned first: control characters go, the
// peers' separators are encoded and the length is capped, so no spot text
// can end a command or add one.
namespace PanadapterSpotFormat {

struct AgeClass
{
    QString smartSdrColor;
    int smartSdrPriority = 0;
    quint32 tciColor = 0;
};

// Under 60 s, 300 s, 1800 s, and older.
AgeClass ageClass(double ageSeconds);

// The text after "spot " of SmartSDR's "add" command.
QString smartSdrAddCommand(const DXSpotObject &spot, const QDateTime &now, double ageHours);

// The arguments of TCI's "spot" command: call, mode, hertz, colour, comment.
QStringList tciSpotArguments(const DXSpotObject &spot, const QDateTime &now);

// The frequency in hertz, rounded; 64 bits, so microwave bands do not wrap.
qint64 tciHertz(double megahertz);

// A field for a TCI command: control characters dropped, separators encoded,
// capped.
QString tciField(const QString &text, int maxLength);

} // namespace PanadapterSpotFormat
