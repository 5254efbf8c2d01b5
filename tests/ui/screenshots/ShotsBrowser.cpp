// The file browser panel over a Quick Scan of the sample disc, at the size it has in the
// main window at its smallest (780 x 580): a folder checked, a folder partly checked
// with its files listed, and the list sorted by a heading.
#include <QApplication>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileTree/FileTree.h"
#include "screenshots/Screenshots.h"
#include "support/UiTestSupport.h"
#include "ui/Browser/FileBrowserWnd.h"
#include "ui/Browser/FileTreeModel.h"
#include "ui/Context/RecoveryContext.h"

namespace {

QModelIndex FindFolder(CFileTreeCtrl& tree, const QString& name) {
  CFileTreeModel* model = tree.GetModel();
  for (int item = 0; item < model->GetItemCount(); ++item) {
    const QModelIndex index = model->IndexOfItem(item);
    if (index.data().toString() == name) return index;
  }
  return {};
}

}  // namespace

void ShotsBrowser(ShotWriter& out) {
  CRecoveryContext& context = GetRecoveryContext();
  if (!uitest::SelectFirstDrive(context) || !uitest::QuickScan(context)) return;
  KFileTree* shown = context.GetShownTree();
  {
    CFileBrowserWnd panel;
    panel.resize(749, 398);
    panel.SetFileTree(shown);
    CFileTreeCtrl& tree = panel.GetTreeCtrl();
    CFileListCtrl& list = panel.GetListCtrl();
    tree.FillTree(shown->GetRoot());
    out.Save(&panel, QStringLiteral("browser-filled"));

    const QModelIndex holiday = FindFolder(tree, QStringLiteral("Holiday"));
    shown->SetCheck(tree.GetItemNode(holiday), 1);
    tree.UpdateCheckImages(holiday, true);
    const QModelIndex documents = FindFolder(tree, QStringLiteral("Documents"));
    tree.scrollTo(holiday);
    tree.scrollTo(documents);
    tree.setCurrentIndex(documents);
    for (int row = 0; row < list.GetItemCount(); row += 2) shown->SetCheck(list.GetItemNode(row), 1);
    tree.UpdateCheckImages(documents, false);
    list.selectRow(1);
    out.Save(&panel, QStringLiteral("browser-checked"));

    list.OnColumnClick(1);
    list.OnColumnClick(1);
    out.Save(&panel, QStringLiteral("browser-sorted-by-size"));
    tree.DeleteAllItems();
    list.ResetItems();
    list.UpdateItemCount();
  }
  context.ClearTrees();
}
