/*
 * Turns a node's attribute bits and check state into the values Qt's views expect; an empty
 * QVariant leaves the view at its default.
 */
#include "ui/Browser/NodeDisplay.h"

#include <QColor>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileTree/TreeNode.h"

QVariant NodeForeground(const FileNode* node) {
  if (node && (node->flags & kNodeFlagAttributesValid)) {
    // Tested first, so a node with both bits is shown blue.
    if (node->attributes & kNodeAttrCompressed) return QColor(0, 0, 255);
    if (node->attributes & kNodeAttrEncrypted) return QColor(0, 128, 0);
  }
  return {};
}

QVariant NodeCheckState(u8 checkState) {
  switch (checkState) {
    case kCheckUnchecked:
      return Qt::Unchecked;
    case kCheckPartial:
      return Qt::PartiallyChecked;
    case kCheckChecked:
      return Qt::Checked;
    default:
      return {};
  }
}
