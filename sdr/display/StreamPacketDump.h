#pragma once

#include <QString>
#include <QtGlobal>

class VITA;

// The first bytes of a display packet's payload written to the debug log as
// three rows (positions, bytes, bytes with each pair swapped), under the
// name of the method that asked: how a header that reads wrong is looked at.
void dumpStreamPacketHead(const VITA &packet, qsizetype shown, const QString &method);
