// What the program does with a reader's results once it has them: the folder tree is
// built, walked, ticked, counted, copied, and the files are opened and read. The fuzz
// targets run it over whatever a reader made from hostile input.
#pragma once

#include "Kernel/FileSystem/IFileSystem.h"
#include "Kernel/FileNode/FileNodeTable.h"

class KFileTree;

namespace fuzzing {

// Builds the reader's tree and exercises it; opens at most maxOpens files and reads
// at most readBytes of each.
void ExerciseReader(IFileSystem* reader, KFileNodeTable* table, int maxOpens, u32 readBytes);

// Opens at most maxOpens files of a built tree, each through the reader that made
// its node, and reads at most readBytes of each: the files of a joined tree.
void ReadTreeFiles(KFileTree* tree, int maxOpens, u32 readBytes);

}  // namespace fuzzing
