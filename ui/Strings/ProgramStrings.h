// The program's string table: every text a window shows or a message box says, by the
// id the windows use. The engine's own texts ("Lost Files", "My Device", ...) are in
// the same id space and are found through the same lookup.
#pragma once

#include <QString>

// The text of id, or "" when no table has it. The text lives as long as the program.
const char* LoadProgramString(int id);
// The same text as a QString (the table is UTF-8).
QString UiString(int id);
// A path-shaped text of the table ("%s\ResumeRecovery") with its folder separators
// made the platform's '/'.
QString UiPathString(int id);
