#pragma once

#include "log/commands/QuitDuringImport.h"

class QWidget;

// The question of QuitDuringImport as the program shows it: a modal message
// box over the main window. Enter quits when the import ends, Escape keeps
// importing.
class QuitDuringImportDialog
{
public:
    static QuitDuringImport::AskUser over(QWidget *parent);
    static int ask(QWidget *parent, const UserAlert &alert);
};
