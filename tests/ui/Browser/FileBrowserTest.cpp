// The file browser panel over a real Quick Scan of the sample disc: the folder tree and
// the file list as models, checking by mouse and keyboard in both views with the
// tree's totals following, the signals the main window listens to, and the splitter.
#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest>
#include <functional>
#include <memory>
#include <string>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/FileTree/TreeNode.h"
#include "support/UiTestSupport.h"
#include "ui/App/UiObjects.h"
#include "ui/Browser/FileBrowserWnd.h"
#include "ui/Browser/FileListModel.h"
#include "ui/Browser/FileListSort.h"
#include "ui/Browser/FileTreeModel.h"
#include "ui/Context/RecoveryContext.h"

namespace {

// Size and number of the countable files below node (checked or not).
void CountBelow(const TreeNode* node, u64* bytes, int* count) {
  // A node with children is walked into and never counted itself. A folder without children lands
  // in the second branch and is left out there by IsDirectory. The totals are added to, not set,
  // so the caller starts both at zero.
  for (TreeNode* child = KFileTree::FirstChild(node); child; child = KFileTree::NextSibling(child)) {
    if (KFileTree::FirstChild(child)) {
      CountBelow(child, bytes, count);
    } else if ((child->node->flags & kNodeFlagSizeValid) && (child->node->flags & kNodeFlagAttributesValid) &&
               !child->node->IsDirectory()) {
      *bytes += static_cast<u64>(child->node->size);
      ++*count;
    }
  }
}

// The state of the node itself is not looked at, only that of everything below it, at every depth.
// A node without children gives true, so a caller has to know by other means that there is
// something below.
bool AllBelowAre(const TreeNode* node, u8 state) {
  for (TreeNode* child = KFileTree::FirstChild(node); child; child = KFileTree::NextSibling(child)) {
    if (child->checkState != state || !AllBelowAre(child, state)) return false;
  }
  return true;
}

// Item views receive the mouse on their viewport, so the point is in viewport coordinates, the
// same ones visualRect and the rect helpers of the two controls give.
void Click(QWidget* viewport, const QPoint& at, Qt::MouseButton button = Qt::LeftButton) {
  QTest::mouseClick(viewport, button, Qt::NoModifier, at);
}

// As the window system delivers a double-click: press, release, a second press, the
// double-click, release.
void DoubleClick(QWidget* viewport, const QPoint& at) {
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
  QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
  QMouseEvent twice(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // sendEvent delivers at once and does not take ownership, which is why the event can live on the
  // stack.
  QApplication::sendEvent(viewport, &twice);
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
}

}  // namespace

// The scan result is shared by all tests, while the panel is built anew for each one. Check marks
// live in the nodes of the shared tree and so would pass from test to test if init did not clear
// them.
class FileBrowserTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    CRecoveryContext& context = GetRecoveryContext();
    // QtTest runs this once before the tests, and none of them runs when it fails, so the tests
    // can use the shown tree without asking whether it is there.
    QVERIFY(uitest::StartOnSampleDisc(context, uitest::SampleScan::kQuick, &m_pScratch, &m_pDrive));
    QVERIFY(context.GetShownTree()->GetRoot());
  }

  void init() {
    KFileTree* tree = GetRecoveryContext().GetShownTree();
    // Clears what an earlier test may have left checked. The later counts rely on it: a stray mark
    // would change both the totals and the state images of the ancestors.
    tree->SetCheck(tree->GetRoot(), 0);
    m_pPanel = std::make_unique<CFileBrowserWnd>();
    m_pPanel->resize(749, 398);
    m_pPanel->show();
    // Clicks are aimed at rectangles of the laid-out views, so the window has to be on the screen
    // with its final geometry first.
    QVERIFY(QTest::qWaitForWindowExposed(m_pPanel.get()));
    // Filling the views and handing over the tree are two separate steps. FillTree alone shows the
    // folders, but marks can only be changed once the panel also knows the file tree.
    m_pPanel->SetFileTree(tree);
    m_pPanel->GetTreeCtrl().FillTree(tree->GetRoot());
  }

  // QtTest calls this after a failed test too. The views are emptied and the panel is gone before
  // the next init, and before cleanupTestCase clears the trees whose nodes the items point to.
  void cleanup() {
    m_pPanel->GetTreeCtrl().DeleteAllItems();
    m_pPanel->GetListCtrl().ResetItems();
    m_pPanel->GetListCtrl().UpdateItemCount();
    m_pPanel.reset();
  }

  void cleanupTestCase() {
    GetRecoveryContext().ClearTrees();
    m_pDrive.reset();
    // The shared interface objects go while the application object made by QTEST_MAIN still
    // exists, since pixmaps must not outlive it.
    UiObjects::Destroy();
    m_pScratch.reset();
  }

  void modelsPassTheModelTester() {
    CFileTreeCtrl& tree = m_pPanel->GetTreeCtrl();
    CFileListCtrl& list = m_pPanel->GetListCtrl();
    // The testers listen to the signals of the models and check their consistency on each change.
    // A broken rule is reported as a failure of this test, even though no line below compares
    // anything about it.
    QAbstractItemModelTester treeTester(tree.GetModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester listTester(list.GetModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Refill, change folders, sort and check while the testers watch.
    tree.FillTree(GetRecoveryContext().GetShownTree()->GetRoot());
    // Looked up after the refill, because a QModelIndex taken before it may no longer be valid.
    const QModelIndex documents = FindFolder("Documents");
    QVERIFY(documents.isValid());
    tree.setCurrentIndex(documents);
    QVERIFY(list.GetItemCount() > 0);
    for (int column = 0; column < 4; ++column) list.OnColumnClick(column);
    Click(tree.viewport(), tree.StateIconRect(documents).center());
    Click(list.viewport(), list.CheckArea(0).center());
    // Emptying is part of the test as well: removing the rows has to be announced as correctly as
    // adding them.
    tree.DeleteAllItems();
    list.ResetItems();
    list.UpdateItemCount();
  }

  // Goes through the folders by their flat item number rather than by recursion, and for each one
  // checks the rows directly below it, so the sort order is proved at every level.
  void fillTreeShowsFoldersSortedAndSelectsTheFirst() {
    CFileTreeCtrl& tree = m_pPanel->GetTreeCtrl();
    CFileTreeModel* model = tree.GetModel();
    const QModelIndex top = model->index(0, 0);
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(tree.GetItemImage(top), int(CFileTreeCtrl::kImageDrive));
    QVERIFY(model->GetItemCount() > 5);
    for (int item = 0; item < model->GetItemCount(); ++item) {
      const QModelIndex index = model->IndexOfItem(item);
      const TreeNode* node = tree.GetItemNode(index);
      // Only folders may become tree items. The files are left to the list.
      QVERIFY(node && node->node->IsDirectory());
      if (item != model->ItemOf(top) && (node->node->attributes & kNodeAttrReaderRoot))
        QCOMPARE(tree.GetItemImage(index), int(CFileTreeCtrl::kImageReaderRoot));
      if (node->node->attributes & kNodeAttrAudioFolder) QCOMPARE(tree.GetItemImage(index), int(CFileTreeCtrl::kImageAudio));
      // Siblings in case-insensitive order of their names.
      const int rows = model->rowCount(index);
      // Compares each row with the one before it, so folders with no child or a single one pass
      // without a comparison. Equal names are allowed by the <= 0 below.
      for (int row = 1; row < rows; ++row) {
        const QString before = model->index(row - 1, 0, index).data().toString();
        const QString after = model->index(row, 0, index).data().toString();
        QVERIFY2(QString::compare(before, after, Qt::CaseInsensitive) <= 0, qPrintable(before + " / " + after));
      }
    }
    // The first child's status lacks 0x04 (a reader's root, not a Deep Scan), so the top
    // item is selected and the list shows its files: none, only folders sit there.
    QCOMPARE(tree.GetSelectedItem(), top);
    QVERIFY(tree.isExpanded(top));
    for (int row = 0; row < m_pPanel->GetListCtrl().GetItemCount(); ++row)
      QVERIFY(!m_pPanel->GetListCtrl().GetItemNode(row)->node->IsDirectory());
  }

  void selectingAFolderListsItsFilesUnsorted() {
    CFileTreeCtrl& tree = m_pPanel->GetTreeCtrl();
    CFileListCtrl& list = m_pPanel->GetListCtrl();
    const QModelIndex documents = FindFolder("Documents");
    // Sorts by size before the folder changes. Without this the checks for a forgotten arrow and
    // forgotten directions would pass even if selecting a folder reset nothing.
    list.OnColumnClick(1);
    Click(tree.viewport(), tree.TextRect(documents).center());
    QCOMPARE(tree.GetSelectedItem(), documents);
    // In child order, files only, no arrow, every direction forgotten.
    std::vector<const TreeNode*> expected;
    for (TreeNode* child = KFileTree::FirstChild(tree.GetItemNode(documents)); child; child = child->nextSibling)
      if (!child->node->IsDirectory()) expected.push_back(child);
    QCOMPARE(list.GetItemCount(), int(expected.size()));
    QVERIFY(expected.size() >= 4);  // readme.txt, notes.rtf, report.docx, note.doc
    for (size_t row = 0; row < expected.size(); ++row) QCOMPARE(list.GetItemNode(int(row)), expected[row]);
    QCOMPARE(list.GetArrowColumn(), -1);
    for (int column = 0; column < 4; ++column) QCOMPARE(list.GetSortDirection(column), -1);
    // One row past the end and row -1 both have to give null instead of reading outside the list.
    QCOMPARE(list.GetItemNode(list.GetItemCount()), nullptr);
    QCOMPARE(list.GetItemNode(-1), nullptr);
  }

  void checkingAFolderChecksItsFilesAndTheTotalsFollow() {
    CFileTreeCtrl& tree = m_pPanel->GetTreeCtrl();
    KFileTree* fileTree = GetRecoveryContext().GetShownTree();
    QSignalSpy changed(m_pPanel.get(), &CFileBrowserWnd::FileCheckChanged);
    const QModelIndex documents = FindFolder("Documents");
    TreeNode* folder = tree.GetItemNode(documents);
    u64 folderBytes = 0;
    int folderCount = 0;
    // The expected totals are gathered straight from the nodes, so they do not depend on
    // GetSelectedTotals, which is what is being tested.
    CountBelow(folder, &folderBytes, &folderCount);
    // At least four files lie in the folder itself and three more in Letters, which makes seven.
    // The number proves that the count went below the first level.
    QVERIFY(folderCount >= 7);  // with the letters below

    const QModelIndex selectedBefore = tree.GetSelectedItem();
    Click(tree.viewport(), tree.StateIconRect(documents).center());
    QCOMPARE(tree.GetLastHitFlags(), int(CFileTreeCtrl::kHitOnStateIcon));
    // QTRY_COMPARE runs the event loop while it waits, so the count is also reached when the
    // signal is delivered through a posted event.
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(tree.GetSelectedItem(), selectedBefore);  // a check box click does not select
    QCOMPARE(folder->checkState, kCheckChecked);
    QVERIFY(AllBelowAre(folder, kCheckChecked));
    // The state images are 1 for unchecked, 2 for partial and 3 for checked. The ancestors have to
    // show 2, because the disc holds files outside this folder that are still unchecked.
    QCOMPARE(tree.GetStateImage(documents), 3);
    for (QModelIndex up = documents.parent(); up.isValid(); up = up.parent()) QCOMPARE(tree.GetStateImage(up), 2);
    u64 bytes = 0;
    int count = 0;
    fileTree->GetSelectedTotals(&bytes, &count);
    QCOMPARE(bytes, folderBytes);
    QCOMPARE(count, folderCount);

    // A file unchecked in the list makes its folder and every ancestor partial.
    Click(tree.viewport(), tree.TextRect(documents).center());
    CFileListCtrl& list = m_pPanel->GetListCtrl();
    // The node is kept, not the row, so that its mark can be read again after the later clicks in
    // the tree.
    TreeNode* file = list.GetItemNode(0);
    QCOMPARE(file->checkState, kCheckChecked);
    Click(list.viewport(), list.CheckArea(0).center());
    QTRY_COMPARE(changed.count(), 2);
    QCOMPARE(file->checkState, kCheckUnchecked);
    QVERIFY(list.selectionModel()->selectedRows().isEmpty());  // the check area does not select
    for (QModelIndex up = documents; up.isValid(); up = up.parent()) QCOMPARE(tree.GetStateImage(up), 2);
    fileTree->GetSelectedTotals(&bytes, &count);
    QCOMPARE(bytes, folderBytes - u64(file->node->size));
    QCOMPARE(count, folderCount - 1);

    // Clicking the partial folder checks all of it again; clicking it once more unchecks.
    Click(tree.viewport(), tree.StateIconRect(documents).center());
    QCOMPARE(file->checkState, kCheckChecked);
    Click(tree.viewport(), tree.StateIconRect(documents).center());
    QVERIFY(AllBelowAre(folder, kCheckUnchecked));
    fileTree->GetSelectedTotals(&bytes, &count);
    QCOMPARE(bytes, u64(0));
    QCOMPARE(count, 0);
    // Four changes in all: folder checked, file unchecked, folder checked again, folder unchecked.
    // The click on the folder's text in between selects only and adds none.
    QTRY_COMPARE(changed.count(), 4);
  }

  void checkingTheRootSelectsEveryFound() {
    CFileTreeCtrl& tree = m_pPanel->GetTreeCtrl();
    KFileTree* fileTree = GetRecoveryContext().GetShownTree();
    u64 allBytes = 0, bytes = 0;
    int allCount = 0, count = 0;
    // CountFiles takes every file whatever its mark, which gives the figures that checking the
    // root has to reach.
    fileTree->CountFiles(&allBytes, &allCount);
    QVERIFY(allCount > 10);
    const QModelIndex top = tree.GetModel()->index(0, 0);
    tree.setCurrentIndex(top);
    // Space acts on the current item, so the top is made current first. The mark then has to
    // travel down to folders such as Holiday, which shows 3 now and 1 after the second key press.
    QTest::keyClick(tree.viewport(), Qt::Key_Space);
    fileTree->GetSelectedTotals(&bytes, &count);
    QCOMPARE(count, allCount);
    QCOMPARE(bytes, allBytes);
    QCOMPARE(tree.GetStateImage(FindFolder("Holiday")), 3);
    QTest::keyClick(tree.viewport(), Qt::Key_Space);
    fileTree->GetSelectedTotals(&bytes, &count);
    QCOMPARE(count, 0);
    QCOMPARE(tree.GetStateImage(FindFolder("Holiday")), 1);
  }

  void doubleClickOnACheckBoxTogglesTwice() {
    CFileTreeCtrl& tree = m_pPanel->GetTreeCtrl();
    CFileListCtrl& list = m_pPanel->GetListCtrl();
    QSignalSpy changed(m_pPanel.get(), &CFileBrowserWnd::FileCheckChanged);
    const QModelIndex letters = FindFolder("Letters");
    tree.setCurrentIndex(letters);
    QCOMPARE(list.GetItemCount(), 3);
    const QPoint box = list.CheckArea(1).center();
    DoubleClick(list.viewport(), box);
    QCOMPARE(list.GetItemNode(1)->checkState, kCheckUnchecked);
    // The helper sends three press-like events: press, press and double-click. Exactly two changes
    // are expected, unchecked to checked and back, so one of the three must not toggle. Three
    // toggles would leave the row checked and the count at 3.
    QTRY_COMPARE(changed.count(), 2);
    // Elsewhere a double-click selects the row and checks nothing.
    DoubleClick(list.viewport(), list.visualRect(list.GetModel()->index(2, 1)).center());
    QCOMPARE(list.GetFirstSelectedRow(), 2);
    QCOMPARE(list.GetItemNode(2)->checkState, kCheckUnchecked);
    // The tree: twice on the box of a folder leaves it as it was.
    DoubleClick(tree.viewport(), tree.StateIconRect(letters).center());
    QCOMPARE(tree.GetItemNode(letters)->checkState, kCheckUnchecked);
    // Two changes from the list and two from the tree make four. The double-click on the size cell
    // of row 2 added none.
    QTRY_COMPARE(changed.count(), 4);
  }

  void spaceFlipsEachSelectedRowByItsOwnMark() {
    CFileTreeCtrl& tree = m_pPanel->GetTreeCtrl();
    CFileListCtrl& list = m_pPanel->GetListCtrl();
    QSignalSpy changed(m_pPanel.get(), &CFileBrowserWnd::FileCheckChanged);
    const QModelIndex letters = FindFolder("Letters");
    tree.setCurrentIndex(letters);
    // Checks only row 0, so that the selection is mixed when the key comes. With equal marks,
    // flipping each row and setting all rows alike would look the same.
    Click(list.viewport(), list.CheckArea(0).center());
    QCOMPARE(list.GetItemNode(0)->checkState, kCheckChecked);
    QCOMPARE(tree.GetStateImage(letters), 2);
    list.selectAll();
    QTest::keyClick(list.viewport(), Qt::Key_Space);
    QCOMPARE(list.GetItemNode(0)->checkState, kCheckUnchecked);
    QCOMPARE(list.GetItemNode(1)->checkState, kCheckChecked);
    QCOMPARE(list.GetItemNode(2)->checkState, kCheckChecked);
    // Two of the three files are checked now, so the folder remains partial even though each row
    // changed.
    QCOMPARE(tree.GetStateImage(letters), 2);
    // The click announced one change and the key press one more, although it flipped three rows: a
    // key press is announced once, not once per row.
    QTRY_COMPARE(changed.count(), 2);
    // Without a tree nothing changes and nothing is announced.
    m_pPanel->SetFileTree(nullptr);
    QTest::keyClick(list.viewport(), Qt::Key_Space);
    QCOMPARE(list.GetItemNode(1)->checkState, kCheckChecked);
    // Lets posted events through before the count is read. QTRY_COMPARE would not do here, because
    // it passes as soon as the value fits and could miss a signal that is still on its way.
    QTest::qWait(0);
    QCOMPARE(changed.count(), 2);
    // A click in a check area without a tree still announces a change.
    Click(list.viewport(), list.CheckArea(1).center());
    QCOMPARE(list.GetItemNode(1)->checkState, kCheckChecked);
    QTRY_COMPARE(changed.count(), 3);
  }

  // Marks set on either model reach the file tree and repaint what the other view shows;
  // a model without a tree, or another role or column, changes nothing.
  void marksSetThroughTheModelsReachTheOtherView() {
    CFileTreeCtrl& tree = m_pPanel->GetTreeCtrl();
    CFileListCtrl& list = m_pPanel->GetListCtrl();
    CFileTreeModel* folders = tree.GetModel();
    CFileListModel* files = list.GetModel();
    const QModelIndex letters = FindFolder("Letters");
    tree.setCurrentIndex(letters);
    QCOMPARE(list.GetItemCount(), 3);
    // Done before the spies exist, so it does not appear in their counts. The folder is already
    // unchecked after init, yet setData still answers true.
    QVERIFY(folders->setData(letters, Qt::Unchecked, Qt::CheckStateRole));
    QSignalSpy folderMarks(folders, &CFileTreeModel::ChecksChanged);
    QSignalSpy fileMarks(files, &CFileListModel::ChecksChanged);
    QSignalSpy folderRepaints(folders, &QAbstractItemModel::dataChanged);
    // Changing one mark can repaint ancestors as well, so all the recorded signals are searched
    // for one whose first argument, the top left index, is Letters.
    const auto lettersRepainted = [&] {
      for (const QList<QVariant>& signal : folderRepaints)
        if (signal.at(0).value<QModelIndex>() == letters) return true;
      return false;
    };

    QVERIFY(files->setData(files->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(fileMarks.count(), 1);
    QCOMPARE(files->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // One of three files is checked, so the folder turns partial without its own model having been
    // asked to change anything.
    QCOMPARE(tree.GetStateImage(letters), 2);
    QVERIFY(lettersRepainted());

    QVERIFY(folders->setData(letters, Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(folderMarks.count(), 1);
    for (int row = 0; row < 3; ++row) QCOMPARE(files->index(row, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(tree.GetStateImage(letters), 3);

    // The file marks sit in column 0 under the check role. Another column and another role are
    // both refused, and a refusal is told by the return value.
    QVERIFY(!files->setData(files->index(0, 1), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!folders->setData(letters, Qt::Unchecked, Qt::DisplayRole));
    m_pPanel->SetFileTree(nullptr);
    QVERIFY(!folders->setData(letters, Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!files->setData(files->index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(tree.GetStateImage(letters), 3);
    // One accepted change on each model gives 1 + 1 = 2. The four refused calls have emitted
    // nothing.
    QCOMPARE(folderMarks.count() + fileMarks.count(), 2);
  }

  void rightButtonSelectsTheRowAndAsksForTheMenu() {
    CFileTreeCtrl& tree = m_pPanel->GetTreeCtrl();
    CFileListCtrl& list = m_pPanel->GetListCtrl();
    QSignalSpy menu(m_pPanel.get(), &CFileBrowserWnd::FileContextMenu);
    QSignalSpy changed(m_pPanel.get(), &CFileBrowserWnd::FileCheckChanged);
    tree.setCurrentIndex(FindFolder("Holiday"));
    QCOMPARE(list.GetItemCount(), 2);
    // Uses row 1 and not row 0, so a menu that merely fell back to the first row would be noticed
    // by the selection check below.
    Click(list.viewport(), list.visualRect(list.GetModel()->index(1, 0)).center(), Qt::RightButton);
    QTRY_COMPARE(menu.count(), 1);
    QCOMPARE(list.GetFirstSelectedRow(), 1);
    QCOMPARE(QString(list.GetItemNode(list.GetFirstSelectedRow())->node->name), list.GetModel()->index(1, 0).data().toString());
    QCOMPARE(changed.count(), 0);
  }

  void sortsTheRealFolderByEachColumn() {
    CFileTreeCtrl& tree = m_pPanel->GetTreeCtrl();
    CFileListCtrl& list = m_pPanel->GetListCtrl();
    tree.setCurrentIndex(FindFolder("Documents"));
    const int rows = list.GetItemCount();
    QVERIFY(rows >= 4);
    for (int column = 0; column < 4; ++column) {
      // Selecting the folder has cleared the directions, so the first click on a heading sorts
      // ascending (1) and the second descending (0).
      for (int click = 0; click < 2; ++click) {
        // The position is that of the section inside the header's viewport. Twenty pixels further
        // in keeps the click away from the section border, where a drag would resize the column.
        const int header = list.horizontalHeader()->sectionViewportPosition(column) + 20;
        QTest::mouseClick(list.horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(header, 5));
        const bool ascending = click == 0;
        QCOMPARE(list.GetSortDirection(column), ascending ? 1 : 0);
        QCOMPARE(list.GetArrowColumn(), column);
        QCOMPARE(list.GetArrow(column), ascending ? 1 : 0);
        QCOMPARE(list.GetItemCount(), rows);
        for (int row = 1; row < rows; ++row) {
          // The comparison is always asked in ascending direction, so a descending list has to
          // give results of zero or more. Ties give 0 and fit both ways, hence their order is left
          // open.
          const int order = CompareItems(list.GetItemNode(row - 1), list.GetItemNode(row), ListSortContext{column, 1});
          QVERIFY2(ascending ? order <= 0 : order >= 0, qPrintable(QString("column %1 row %2").arg(column).arg(row)));
        }
      }
    }
  }

  void splitterStartsAt240AndClamps() {
    CFileBrowserWnd& panel = *m_pPanel;
    QCOMPARE(panel.GetSplitterPos(), 240);
    // The tree takes pixels 0 to 239, the bar 240 to 242, and the list starts at 243 with 749 -
    // 243 = 506 pixels left.
    QCOMPARE(panel.GetTreeCtrl().geometry(), QRect(0, 0, 240, 398));
    QCOMPARE(panel.GetListCtrl().geometry(), QRect(243, 0, 749 - 243, 398));
    struct Drag {
      int to;
      int expected;
    };
    // The position is held between 10 and 739, which is 10 less than the width of 749. So 5 and 0
    // end at 10, 740 and 745 end at 739, and both limits themselves can be reached.
    const Drag drags[] = {{300, 300}, {5, 10}, {0, 10}, {739, 739}, {740, 739}, {745, 739}, {120, 120}};
    for (const Drag& drag : drags) {
      // One pixel into the bar of three, so the press hits its middle wherever the last drag left
      // it.
      const int from = panel.GetSplitterPos() + 1;
      QTest::mousePress(&panel, Qt::LeftButton, Qt::NoModifier, QPoint(from, 100));
      // A move event names no button of its own but carries the left one as held down. That state
      // is what sets a drag apart from the hover further below.
      QMouseEvent move(QEvent::MouseMove, QPointF(drag.to, 100), panel.mapToGlobal(QPointF(drag.to, 100)),
                       Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&panel, &move);
      QTest::mouseRelease(&panel, Qt::LeftButton, Qt::NoModifier, QPoint(drag.to, 100));
      QCOMPARE(panel.GetSplitterPos(), drag.expected);
      QCOMPARE(panel.GetTreeCtrl().width(), drag.expected);
      QCOMPARE(panel.GetListCtrl().x(), drag.expected + 3);
    }
    // A move without the button does nothing; resizing never moves the splitter.
    QMouseEvent hover(QEvent::MouseMove, QPointF(400, 100), panel.mapToGlobal(QPointF(400, 100)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &hover);
    QCOMPARE(panel.GetSplitterPos(), 120);
    panel.resize(100, 300);
    QCOMPARE(panel.GetSplitterPos(), 120);
    // The list would begin at 120 + 3 = 123 in a panel only 100 wide. Its width has to stop at 0
    // instead of becoming -23.
    QCOMPARE(panel.GetListCtrl().width(), 0);
  }

 private:
  // Takes the first folder in item order with exactly this name, case included. It also scrolls to
  // it, because a click on its check box or text only lands if the row is inside the viewport. An
  // unknown name gives an invalid index.
  QModelIndex FindFolder(const QString& name) const {
    CFileTreeModel* model = m_pPanel->GetTreeCtrl().GetModel();
    for (int item = 0; item < model->GetItemCount(); ++item) {
      const QModelIndex index = model->IndexOfItem(item);
      if (index.data().toString() == name) {
        m_pPanel->GetTreeCtrl().scrollTo(index);
        return index;
      }
    }
    return {};
  }

  // Members are destroyed in reverse order, so even without cleanupTestCase the panel would go
  // first, then the drive and the scratch last.
  std::unique_ptr<uitest::WritableScratch> m_pScratch;
  std::unique_ptr<uitest::EmulatedDrive> m_pDrive;
  std::unique_ptr<CFileBrowserWnd> m_pPanel;
};

// Supplies main with the application object. The moc file has to be included below because the
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(FileBrowserTest)
#include "FileBrowserTest.moc"
