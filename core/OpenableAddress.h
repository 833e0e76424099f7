#pragma once

#include <QString>

// Whether an address may be handed to the desktop to open: a valid http,
// https or mailto address. Anything else (a file, a program's own scheme)
// could start a program, and addresses come from spots and callbook answers.
bool openableAddress(const QString &address);
