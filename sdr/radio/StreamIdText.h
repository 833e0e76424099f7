#pragma once

#include <QStringView>

// Whether a status line's word names a stream: one to eight hexadecimal
// digits, with or without "0x" (either case). Anything else names no stream,
// and reading it as a number would make up an identifier.
bool isStreamIdText(QStringView text);
