// The main window's Save command: the checks, then "Recovery Path Setting" and
// "Saving Files..." one after the other.
#pragma once

#include <string>

class QWidget;

// Refuses with message 177 when the found tree holds nothing, or 2046 when nothing of
// the shown tree is checked; otherwise asks for the folder (starting at
// *lastSaveFolder) and, after OK, stores it in *lastSaveFolder and saves the checked
// files there. 1 when the save ran to its end, else 0.
int RunSaveCommand(QWidget* parent, std::string* lastSaveFolder);
