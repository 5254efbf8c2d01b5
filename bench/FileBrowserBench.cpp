// Speed and memory of the file browser panel over a synthetic result of 200,000 files in
// 2,000 folders (one folder holding a quarter of them): filling the folder tree, showing
// the largest folder, sorting it by each column both ways, checking the root and
// unchecking it, each step including a repaint of the panel. Runs offscreen.
//
//   file_browser_bench [files] [folders]

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QMouseEvent>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileNode/FileNodeTable.h"
#include "Kernel/FileTree/FileTree.h"
#include "ui/App/UiObjects.h"
#include "ui/Browser/FileBrowserWnd.h"
#include "ui/Browser/FileTreeModel.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Reads the second field of statm, the resident set in pages, and turns it into bytes with the
// page size. If the file cannot be read, the result is 0.
long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// Linux gives ru_maxrss in KiB, hence the factor 1024. It is a high-water mark, so it does not
// fall when memory is released.
long PeakBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss * 1024L;
}

// A reader's result as a node table and its tree: a root, top folders with sub-folders,
// files spread over the sub-folders with the first holding a quarter of them.
struct SyntheticResult {
  KFileNodeTable table{12};
  KFileTree tree;
  TreeNode* largest = nullptr;
  int largestCount = 0;

  // The length handed to AllocNode leaves out the terminating zero, but the copy below includes
  // it, so the table has to reserve that extra character. Running out of nodes ends the program,
  // so callers need not check for null.
  FileNode* Node(const std::string& name, u16 attributes) {
    FileNode* node = table.AllocNode(static_cast<int>(name.size()));
    if (!node) {
      std::fprintf(stderr, "out of nodes\n");
      std::exit(1);
    }
    std::memcpy(node->name, name.c_str(), name.size() + 1);
    node->flags = kNodeFlagsDiscEntry;
    node->attributes = attributes;
    node->status = kNodeStatusExisting;
    return node;
  }

  // With the default 200,000 files and 2,000 folders, topFolders is 40 and each gets 2000 / 40 - 1
  // = 49 sub-folders. That makes 1,960 leaves, which with their 40 parents add up to 2,000. The
  // first leaf takes 50,000 files and the other 1,959 share 150,000.
  void Build(int files, int folders) {
    static const char* const kExtensions[] = {"jpg", "png", "doc", "txt", "mp3", "avi",
                                              "pdf", "zip", "c",   "xml", "TIF", ""};
    TreeNode* root = tree.CreateRoot(Node("CD-ROM", kNodeAttrDirectory));
    const int topFolders = std::max(1, folders / 50);
    std::vector<TreeNode*> leaves;
    for (int t = 0; t < topFolders && static_cast<int>(leaves.size()) + t < folders; ++t) {
      TreeNode* top = tree.AddChild(root, Node("Folder " + std::to_string(t), kNodeAttrDirectory));
      const int below = folders / topFolders - 1;
      for (int s = 0; s < below; ++s)
        leaves.push_back(tree.AddChild(top, Node("sub" + std::to_string(s), kNodeAttrDirectory)));
    }
    largest = leaves.front();
    largestCount = files / 4;
    u32 seed = 12345;
    for (int i = 0; i < files; ++i) {
      // A fixed starting seed and unsigned wrap-around give the same tree on every run, so timings
      // can be compared. Different shifts of the one value pick folder, extension, name and size.
      seed = seed * 1103515245u + 12345u;
      // The 1 + keeps the random choice off leaf 0, so the largest folder holds exactly
      // largestCount files.
      TreeNode* folder = i < largestCount ? largest : leaves[1 + (seed >> 8) % (leaves.size() - 1)];
      const char* extension = kExtensions[(seed >> 4) % std::size(kExtensions)];
      std::string name = "file" + std::to_string((seed >> 3) % 100000);
      if (*extension) name += std::string(".") + extension;
      FileNode* node = Node(name, 0);
      node->size = static_cast<i64>((seed >> 2) % 5000000);
      // There are at most 1,000 distinct values, so the default 50,000-file folder averages at
      // least 50 files per value and the date sort meets many ties.
      node->timeOrStart = 132000000000000000ULL + static_cast<u64>(seed % 1000) * 864000000000ULL;
      node->flags |= kNodeFlagTimeValid;
      tree.AddChild(folder, node);
    }
  }
};

// The repaint and the event loop run inside the measured interval, so work the step merely queues
// is counted too.
template <typename Step>
void Time(const char* name, QWidget* panel, Step step) {
  const Clock::time_point start = Clock::now();
  step();
  panel->repaint();
  QApplication::processEvents();
  std::printf("%-34s %9.1f ms\n", name, Milliseconds(start, Clock::now()));
}

// Searches the model's items linearly and returns an invalid index if the node is not among them,
// so the tree must be filled first.
QModelIndex FindItem(CFileTreeCtrl& tree, const TreeNode* node) {
  CFileTreeModel* model = tree.GetModel();
  for (int item = 0; item < model->GetItemCount(); ++item) {
    const QModelIndex index = model->IndexOfItem(item);
    if (model->NodeOf(index) == node) return index;
  }
  return {};
}

// sendEvent delivers synchronously, so both events can live on the stack and their handlers have
// finished when this returns. The release carries no held buttons because Qt reports the state
// after the event.
void ClickStateIcon(CFileTreeCtrl& tree, const QModelIndex& item) {
  const QPoint at = tree.StateIconRect(item).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, tree.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(tree.viewport(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, tree.viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(tree.viewport(), &release);
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform on construction. The final 0 keeps a
  // value already set in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const int files = argc > 1 ? std::atoi(argv[1]) : 200000;
  const int folders = argc > 2 ? std::atoi(argv[2]) : 2000;
  // Hides the file and folder counts from Qt. QApplication keeps a reference to this variable, so
  // it must outlive the application.
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  {
    // Declared before the panel and therefore destroyed after it, so the tree outlasts the views
    // that point into it.
    auto result = std::make_unique<SyntheticResult>();
    result->Build(files, folders);
    u64 allBytes = 0;
    int allCount = 0;
    result->tree.CountFiles(&allBytes, &allCount);
    std::printf("synthetic result: %d files in %d folders, largest folder %d files\n", allCount, folders,
                result->largestCount);

    CFileBrowserWnd panel;
    panel.resize(749, 398);
    panel.show();
    QApplication::processEvents();
    // Taken once the data exists and the empty panel has been shown, so the growth reported later
    // leaves both out.
    const long before = ResidentBytes();

    CFileTreeCtrl& tree = panel.GetTreeCtrl();
    CFileListCtrl& list = panel.GetListCtrl();
    Time("fill tree", &panel, [&] {
      panel.SetFileTree(&result->tree);
      tree.FillTree(result->tree.GetRoot());
    });
    const QModelIndex largest = FindItem(tree, result->largest);
    Time("show largest folder", &panel, [&] {
      tree.scrollTo(largest);
      tree.selectionModel()->setCurrentIndex(largest, QItemSelectionModel::ClearAndSelect);
    });
    std::printf("  rows shown: %d\n", list.GetItemCount());
    const char* const kColumns[] = {"name", "size", "type", "date"};
    for (int column = 0; column < 4; ++column) {
      // Both rounds make the same call. The labels rely on a first click sorting ascending and a
      // second one reversing it.
      for (const char* direction : {"ascending", "descending"}) {
        const std::string name = std::string("sort by ") + kColumns[column] + " " + direction;
        Time(name.c_str(), &panel, [&] { list.OnColumnClick(column); });
      }
    }
    const QModelIndex top = tree.GetModel()->index(0, 0);
    Time("check root", &panel, [&] { ClickStateIcon(tree, top); });
    u64 bytes = 0;
    int count = 0;
    result->tree.GetSelectedTotals(&bytes, &count);
    std::printf("  selected: %d files, %" PRIu64 " bytes\n", count, bytes);
    Time("uncheck root", &panel, [&] { ClickStateIcon(tree, top); });
    result->tree.GetSelectedTotals(&bytes, &count);
    std::printf("  selected: %d files, %" PRIu64 " bytes\n", count, bytes);

    // Measured while the views are still filled; after the clearing below the figure would no
    // longer show their cost.
    const long after = ResidentBytes();
    std::printf("views' resident growth: %.1f MB, %.1f bytes per file\n", (after - before) / 1048576.0,
                static_cast<double>(after - before) / std::max(1, allCount));
    std::printf("peak resident: %.1f MB\n", PeakBytes() / 1048576.0);
    tree.DeleteAllItems();
    list.ResetItems();
    list.UpdateItemCount();
  }
  // Runs after the panel's scope has closed but while the QApplication still exists.
  UiObjects::Destroy();
  return 0;
}
