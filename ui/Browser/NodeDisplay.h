// What both views of the file browser show of a node besides its text: the colour of
// its text and its check box.
#pragma once

#include <QVariant>

#include "Kernel/Base/Types.h"

struct FileNode;

// Blue for a compressed node, green for an encrypted one (when its attributes are
// valid); nothing otherwise or for a null node.
QVariant NodeForeground(const FileNode* node);
// The check box for a tree node's check state; nothing for a state it does not know.
QVariant NodeCheckState(u8 checkState);
