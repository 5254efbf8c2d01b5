// The program's string table: a text for each number of StringIds.h.
#pragma once

// The text of id, or "" when the table has none. The text lives as long as the program.
const char* LoadEngineString(int id);
