// The file list over a small hand-made tree: cell texts and roles, the type and date
// rules, sorting by each column with ties and the byte-wise name rule, the heading
// arrows, the marks over deleted and invented entries, and the system image lists.
#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QtTest>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileNode/FileNodeTable.h"
#include "Kernel/FileTree/FileTree.h"
#include "ui/App/UiObjects.h"
#include "ui/Browser/FileBrowserWnd.h"
#include "ui/Browser/FileListModel.h"
#include "ui/Browser/FileListSort.h"
#include "ui/Browser/FileListText.h"
#include "ui/Browser/FileTreeModel.h"
#include "ui/Browser/SysImageList.h"

namespace {

// 2024-01-05 03:04:05 as 100 ns since 1601.
constexpr u64 kJan5 = (1704423845ULL + 11644473600ULL) * 10000000ULL;

// One row of the sample data, copied field by field into a FileNode. The name only has to live
// until the SmallTree is built, since its bytes are copied into the node.
struct Entry {
  const char* name;
  i64 size;
  u64 time;
  u16 flags;
  u16 attributes;
  u16 status;
};

// A root folder holding the entries, in the order given.
struct SmallTree {
  // The table is declared before the tree, so it is destroyed after it: the nodes the tree refers
  // to come from the table and must outlast it.
  KFileNodeTable table{12};
  KFileTree tree;
  TreeNode* root = nullptr;

  FileNode* Node(const char* name, u16 flags, u16 attributes, u16 status) {
    // The length leaves out the ending zero, but the copy below includes it, so AllocNode has to
    // reserve that byte by itself.
    FileNode* node = table.AllocNode(static_cast<int>(std::strlen(name)));
    std::memcpy(node->name, name, std::strlen(name) + 1);
    node->flags = flags;
    node->attributes = attributes;
    node->status = status;
    return node;
  }

  explicit SmallTree(const std::vector<Entry>& entries) {
    root = tree.CreateRoot(Node("Disc", kNodeFlagsSpecialFolder, kNodeAttrDirectory, 0));
    // Goes backwards because AddChild puts a new child in front of the others. For a, b, c the
    // calls are c, b, a, and the first child is a again. The unsorted listing tested below depends
    // on this order.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
      FileNode* node = Node(entry->name, entry->flags, entry->attributes, entry->status);
      node->size = entry->size;
      node->timeOrStart = entry->time;
      tree.AddChild(root, node);
    }
  }
};

constexpr u16 kFile = kNodeFlagsDiscEntry;  // name, size, attributes and time valid, marks drawn

// Reads the names from the nodes and not from the cells, so the result shows the row order even
// where a cell would be blank.
std::vector<std::string> Names(CFileListCtrl& list) {
  std::vector<std::string> names;
  for (int row = 0; row < list.GetItemCount(); ++row) names.emplace_back(list.GetItemNode(row)->node->name);
  return names;
}

// Sends a real click through the header, unlike OnColumnClick, so the panel has to be visible and
// laid out.
void ClickHeading(CFileListCtrl& list, int column) {
  const int x = list.horizontalHeader()->sectionViewportPosition(column) + 10;
  QTest::mouseClick(list.horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, 5));
}

}  // namespace

// Each test builds its own small tree, so no marks or sort state pass between tests. Only the
// shared interface objects live on until cleanupTestCase.
class FileListTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanupTestCase() { UiObjects::Destroy(); }

  void typeTexts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::newRow("last dot") << "archive.tar.gz" << "GZ";
    QTest::newRow("no dot") << "README" << "";
    // A dot at the very start counts like any other, so the whole rest of the name becomes the
    // type. With a dot at the very end nothing follows, and the type is empty.
    QTest::newRow("leading dot") << ".profile" << "PROFILE";
    QTest::newRow("trailing dot") << "name." << "";
    QTest::newRow("lower case") << "photo.jpeg" << "JPEG";
    // The accented letters have to be raised to upper case too, which a conversion byte by byte
    // over ASCII would miss.
    QTest::newRow("utf-8") << QString::fromUtf8("caf\xc3\xa9.\xc3\xa9t\xc3\xa9") << QString::fromUtf8("\xc3\x89T\xc3\x89");
  }
  void typeTexts() {
    QFETCH(QString, name);
    QFETCH(QString, type);
    // A named string, because the entry holds only a pointer to its bytes until the tree has
    // copied them.
    const std::string bytes = name.toStdString();
    SmallTree small({{bytes.c_str(), 1, 0, kFile, 0, 1}});
    QCOMPARE(GetTypeText(KFileTree::FirstChild(small.root)), type);
    QCOMPARE(GetTypeText(nullptr), QString());
  }

  void dateTexts_data() {
    QTest::addColumn<quint64>("time");
    QTest::addColumn<QString>("text");
    QTest::newRow("no leading zeros") << quint64(kJan5) << "2024-1-5 3:4:5";
    QTest::newRow("zero is empty") << quint64(0) << "";
    // A single step of 100 ns is no longer zero, so a date is shown, with the fraction of a second
    // dropped. It also shows that no time zone is added: a shift would move the hour.
    QTest::newRow("first instant") << quint64(1) << "1601-1-1 0:0:0";
    // 951782400 is midnight of that leap day in seconds since 1970. The 86399 seconds added lead
    // to its last second.
    QTest::newRow("leap day") << quint64((951782400ULL + 11644473600ULL) * 10000000ULL + 86399ULL * 10000000ULL)
                              << "2000-2-29 23:59:59";
    // With the top bit set the value is out of range and gives an empty text, while the next row,
    // one step lower, still has to be formatted.
    QTest::newRow("beyond a FILETIME") << quint64(1ULL << 63) << "";
    QTest::newRow("largest FILETIME") << quint64((1ULL << 63) - 1) << "30828-9-14 2:48:5";
  }
  void dateTexts() {
    QFETCH(quint64, time);
    QFETCH(QString, text);
    QCOMPARE(FormatFileTime(time), text);
  }

  void cellsAreBuiltFromTheNodes() {
    SmallTree small({{"Big.DOC", 5 * 1024 * 1024, kJan5, kFile, kNodeAttrCompressed, 1},
                     {"secret.txt", 1023, kJan5, kFile, kNodeAttrEncrypted, 1},
                     {"notime.bin", 10, kJan5, kNodeFlagsFolder, 0, 1},  // no time bit
                     {"zerotime.bin", 10, 0, kFile, 0, 1},
                     {"noname", 10, 0, u16(kFile & ~kNodeFlagNameValid & ~kNodeFlagSizeValid), 0, 1}});
    // Declared after the tree, so the panel is destroyed first and its views never hold nodes that
    // are already gone.
    CFileBrowserWnd panel;
    QAbstractItemModelTester tester(panel.GetListCtrl().GetModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    panel.GetTreeCtrl().FillTree(small.root);
    CFileListCtrl& list = panel.GetListCtrl();
    CFileListModel* model = list.GetModel();
    QCOMPARE(model->rowCount(), 5);
    auto cell = [&](int row, int column) { return model->index(row, column).data().toString(); };
    QCOMPARE(cell(0, 0), QString("Big.DOC"));
    // 5 * 1024 * 1024 bytes are exactly 5.00 units of 1048576. The 1023 bytes of the next row stay
    // just below 1024 and so remain in bytes.
    QCOMPARE(cell(0, 1), QString("5.00MB"));
    QCOMPARE(cell(0, 2), QString("DOC"));
    QCOMPARE(cell(0, 3), QString("2024-1-5 3:4:5"));
    QCOMPARE(cell(1, 1), QString("1023B"));
    // The date is left blank for two separate reasons: row 2 has a time but no flag that makes it
    // valid, row 3 has the flag but a time of zero.
    QCOMPARE(cell(2, 3), QString());
    QCOMPARE(cell(3, 3), QString());
    // The node does hold the bytes "noname" and the size 10. With the valid flags cleared, neither
    // may be shown.
    QCOMPARE(cell(4, 0), QString());
    QCOMPARE(cell(4, 1), QString());
    // Compressed entries are blue and encrypted ones green. The second is read from another
    // column, as the colour belongs to the row. An ordinary entry gives no colour at all, which
    // leaves the view its default.
    QCOMPARE(model->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
    QCOMPARE(model->index(1, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
    QVERIFY(!model->index(2, 0).data(Qt::ForegroundRole).isValid());
    const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter, Qt::AlignLeft};
    const char* headings[] = {"File Name", "Size", "Type", "Modified Date"};
    for (int column = 0; column < 4; ++column) {
      // Only the horizontal part is compared, so the vertical alignment may be anything.
      QCOMPARE(model->index(0, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
               horizontal[column]);
      QCOMPARE(model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), QString(headings[column]));
      QCOMPARE(list.horizontalHeader()->sectionSize(column), CFileListCtrl::kColumnWidths[column]);
    }
    QCOMPARE(model->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // Set on the tree directly, past the panel. The model has to show it at once, so it must read
    // the mark from the node and keep no copy.
    small.tree.SetCheck(list.GetItemNode(0), 1);
    QCOMPARE(model->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Rows added but not yet counted stay out of the view.
    list.ResetItems();
    list.AddItem(KFileTree::FirstChild(small.root));
    // The row is already stored and can be fetched by GetItemNode, but the model still reports
    // none until UpdateItemCount publishes the new count.
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(list.GetItemNode(0), KFileTree::FirstChild(small.root));
    list.UpdateItemCount();
    QCOMPARE(model->rowCount(), 1);
  }

  void aFileOver4GiBShowsAndCountsItsWholeSize() {
    // 4,718,592,000 bytes: what an ISO9660 level 3 disc records in two sections.
    constexpr i64 kHuge = 4718592000;
    SmallTree small({{"HUGE.BIN", kHuge, kJan5, kFile, 0, 1}, {"small.txt", 34, kJan5, kFile, 0, 1}});
    CFileBrowserWnd panel;
    panel.GetTreeCtrl().FillTree(small.root);
    CFileListCtrl& list = panel.GetListCtrl();
    // 4718592000 / 1073741824 is 4.394, shown as 4.39GB. Cut to 32 bits the size would be
    // 423624704 and read as 404.00MB.
    QCOMPARE(list.GetModel()->index(0, 1).data().toString(), QString("4.39GB"));
    ClickHeading(list, 1);
    // The second click turns the order to descending, so the huge file has to come first. A
    // comparison on 32 bits could go unnoticed here, which is why the sums are checked as well.
    ClickHeading(list, 1);
    QCOMPARE(list.GetItemNode(0)->node->size, kHuge);
    // The totals the status bar and the save dialog show.
    for (int row = 0; row < list.GetItemCount(); ++row) small.tree.SetCheck(list.GetItemNode(row), 1);
    u64 bytes = 0;
    int count = 0;
    small.tree.GetSelectedTotals(&bytes, &count);
    QCOMPARE(bytes, u64(kHuge + 34));
    QCOMPARE(count, 2);
    small.tree.CountFiles(&bytes, &count);
    QCOMPARE(bytes, u64(kHuge + 34));
  }

  void sortsByEachColumnWithTiesAndTheNameRule() {
    // Names differ in case and bytes; sizes, types and times tie in groups; one entry's
    // time is not valid but still sorts by its field.
    SmallTree small({{"b.txt", 300, 30, kFile, 0, 1},
                     {"B.doc", 100, 10, kFile, 0, 1},
                     {"a.TXT", 200, 20, kFile, 0, 1},
                     {"README", 100, 50, kFile, 0, 1},
                     {"_x.gz", 200, 40, u16(kFile & ~kNodeFlagTimeValid), 0, 1},
                     {"A.doc", 0, 20, kFile, 0, 1}});
    CFileBrowserWnd panel;
    panel.resize(749, 398);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.GetTreeCtrl().FillTree(small.root);
    CFileListCtrl& list = panel.GetListCtrl();
    QCOMPARE(list.GetItemCount(), 6);

    ClickHeading(list, 0);
    // Names are ordered by their bytes: capitals come first, then the underscore (95), then small
    // letters from 97. So _x.gz stands between README and a.TXT, unlike the folder tree, which
    // ignores case.
    QCOMPARE(Names(list), (std::vector<std::string>{"A.doc", "B.doc", "README", "_x.gz", "a.TXT", "b.txt"}));
    ClickHeading(list, 0);
    QCOMPARE(Names(list), (std::vector<std::string>{"b.txt", "a.TXT", "_x.gz", "README", "B.doc", "A.doc"}));

    // Only the sizes are compared, not the names, because two pairs of entries tie and their order
    // within a pair is not what is being checked.
    auto sizes = [&] {
      std::vector<i64> out;
      for (int row = 0; row < list.GetItemCount(); ++row) out.push_back(list.GetItemNode(row)->node->size);
      return out;
    };
    ClickHeading(list, 1);
    QCOMPARE(sizes(), (std::vector<i64>{0, 100, 100, 200, 200, 300}));
    QCOMPARE(list.GetArrowColumn(), 1);
    QCOMPARE(list.GetArrow(1), 1);
    ClickHeading(list, 1);
    QCOMPARE(sizes(), (std::vector<i64>{300, 200, 200, 100, 100, 0}));
    QCOMPARE(list.GetArrow(1), 0);

    ClickHeading(list, 2);
    QCOMPARE(list.GetArrowColumn(), 2);
    // Only one heading carries an arrow. Sorting by type takes it away from the size column, which
    // reports -1 again.
    QCOMPARE(list.GetArrow(1), -1);
    QCOMPARE(list.GetArrow(2), 1);
    std::vector<QString> types;
    for (int row = 0; row < list.GetItemCount(); ++row) types.push_back(GetTypeText(list.GetItemNode(row)));
    // README has no type, and the empty text sorts before all others.
    QCOMPARE(types, (std::vector<QString>{"", "DOC", "DOC", "GZ", "TXT", "TXT"}));

    ClickHeading(list, 3);
    std::vector<u64> times;
    for (int row = 0; row < list.GetItemCount(); ++row) times.push_back(list.GetItemNode(row)->node->timeOrStart);
    // The 40 belongs to _x.gz, whose time is flagged as not valid. It is sorted by the stored
    // value all the same, although its cell stays blank.
    QCOMPARE(times, (std::vector<u64>{10, 20, 20, 30, 40, 50}));
    QCOMPARE(list.GetModel()->index(4, 3).data().toString(), QString());  // _x.gz shows no date

    // The comparison itself: direction turns the sign round, unknown columns tie.
    const TreeNode* a = list.GetItemNode(0);
    const TreeNode* b = list.GetItemNode(5);
    // Row 0 holds time 10 and row 5 time 50, so ascending gives -1 and descending 1. Column 7 does
    // not exist and gives 0, which leaves such rows tied.
    QCOMPARE(CompareItems(a, b, ListSortContext{3, 1}), -1);
    QCOMPARE(CompareItems(a, b, ListSortContext{3, 0}), 1);
    QCOMPARE(CompareItems(a, b, ListSortContext{7, 1}), 0);
    QCOMPARE(CompareItems(a, a, ListSortContext{0, 1}), 0);

    // A selected folder starts unsorted again.
    panel.GetTreeCtrl().FillTree(small.root);
    QCOMPARE(list.GetArrowColumn(), -1);
    // Filling again brings back the order of the entries as given, so sorting must have moved only
    // the rows of the list and not the children in the tree.
    QCOMPARE(Names(list), (std::vector<std::string>{"b.txt", "B.doc", "a.TXT", "README", "_x.gz", "A.doc"}));
  }

  void sortingAnEmptyListOnlyMovesTheArrow() {
    CFileListCtrl list;
    // A list of its own, without panel or rows: the click still has to record the column and its
    // direction, and ResetItems has to forget both.
    list.OnColumnClick(2);
    QCOMPARE(list.GetArrowColumn(), 2);
    QCOMPARE(list.GetSortDirection(2), 1);
    QCOMPARE(list.GetItemCount(), 0);
    list.ResetItems();
    QCOMPARE(list.GetArrowColumn(), -1);
    QCOMPARE(list.GetSortDirection(2), -1);
  }

  void marksOverDeletedAndInventedEntries() {
    SmallTree small({{"gone.txt", 5, 0, kFile, 0, kNodeStatusDeleted},
                     {"plain.txt", 5, 0, kFile, 0, kNodeStatusExisting},
                     {"unmarked.txt", 5, 0, u16(kFile & ~kNodeFlagMarksDrawn), 0, kNodeStatusDeleted}});
    CFileBrowserWnd panel;
    panel.resize(749, 398);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.GetTreeCtrl().FillTree(small.root);
    CFileListCtrl& list = panel.GetListCtrl();
    // The picture is taken once and then read by viewport coordinates, which match its pixels at a
    // device pixel ratio of 1.
    const QImage picture = list.viewport()->grab().toImage();
    auto redBarIn = [&](int row) {
      const QRect cell = list.visualRect(list.GetModel()->index(row, 0));
      // The icon starts 16 pixels into the cell and is centred in the height of the row. The mark
      // is looked for along its middle line, 8 pixels below its top.
      const QRect iconBox(cell.left() + 16, cell.top() + (cell.height() - 16) / 2, 16, 16);
      const int y = iconBox.top() + iconBox.height() / 2;
      // QRect::right is the last pixel inside the box, so <= covers exactly 16 pixels. Every one
      // has to be pure red for the bar to count as drawn.
      for (int x = iconBox.left(); x <= iconBox.right(); ++x) {
        if (picture.pixelColor(x, y) != QColor(255, 0, 0)) return false;
      }
      return true;
    };
    QVERIFY(redBarIn(0));
    QVERIFY(!redBarIn(1));
    // This entry is deleted like the first but lacks the flag for drawing marks, so status and
    // flag are both needed for the bar.
    QVERIFY(!redBarIn(2));
  }

  void systemImageListsNeverGiveABlankIcon() {
    KSysImageList& icons = UiObjects::SysImageList();
    const char* extensions[] = {"jpg", "JPG", "txt", "wav", "docx", "zz9unknown", ""};
    for (const char* extension : extensions) {
      const int index = icons.GetExtIconIndex(extension);
      QVERIFY(!icons.GetImage(index, true).isNull());
      QVERIFY(!icons.GetImage(index, false).isNull());
      QCOMPARE(icons.GetImage(index, true).size(), QSize(16, 16));
      // An image can have the right size and still be fully transparent, so the pixel in the
      // middle has to be visible too.
      QVERIFY(icons.GetImage(index, true).toImage().pixelColor(8, 8).alpha() > 0);
    }
    QCOMPARE(icons.GetExtIconIndex("JPG"), icons.GetExtIconIndex("jpg"));
    QVERIFY(!icons.GetImage(KSysImageList::GetFolderIconIndex(false)).isNull());
    QVERIFY(!icons.GetImage(KSysImageList::GetFolderIconIndex(true)).isNull());
    QVERIFY(KSysImageList::GetFolderIconIndex(false) != icons.GetExtIconIndex("txt"));

    SmallTree small({{"photo.jpg", 5, 0, kFile, 0, 1}, {"folder", 0, 0, kFile, kNodeAttrDirectory, 1},
                     {"flagless.jpg", 5, 0, 0, 0, 1}, {"stale.jpg", 5, 0, kNodeFlagNameValid, kNodeAttrDirectory, 1}});
    // The children are reached in the order given above: photo, folder, flagless, stale.
    TreeNode* photo = KFileTree::FirstChild(small.root);
    QCOMPARE(icons.GetFileIconIndex(photo), icons.GetExtIconIndex("jpg"));
    QCOMPARE(icons.GetFileIconIndex(photo->nextSibling), KSysImageList::GetFolderIconIndex(false));
    // Without any flag not even the name counts as valid, so its jpg ending is ignored and index 0
    // is the answer, the same as for a null node.
    QCOMPARE(icons.GetFileIconIndex(photo->nextSibling->nextSibling), 0);
    // Attributes without flag 0x04 are not believed: a file icon.
    QCOMPARE(icons.GetFileIconIndex(photo->nextSibling->nextSibling->nextSibling),
             icons.GetExtIconIndex("jpg"));
    QCOMPARE(icons.GetFileIconIndex(nullptr), 0);

    // Names from a disc choose how many extensions are remembered: never more than the cap.
    const int before = icons.GetList(true).GetCount();
    // Asks for 3000 different extensions, x0 to x2999. None is a known type, so they have to share
    // images, and the list may grow by fewer than 20.
    for (int i = 0; i < 3000; ++i) icons.GetExtIconIndex(("x" + std::to_string(i)).c_str());
    QVERIFY(icons.GetCachedExtensionCount() <= KSysImageList::kMaxCachedExtensions);
    QVERIFY(icons.GetList(true).GetCount() - before < 20);  // shared images, not one per extension
    QVERIFY(!icons.GetImage(icons.GetExtIconIndex("x2999")).isNull());
    // An extension of 200 characters is not looked up but answered with index 0.
    QCOMPARE(icons.GetExtIconIndex(std::string(200, 'q').c_str()), 0);
  }
};

QTEST_MAIN(FileListTest)
#include "FileListTest.moc"
