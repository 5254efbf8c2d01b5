// The folder tree over a hand-made tree: which folders appear and in what order, the
// icon of each kind of folder (Deep Scan type folders from the plug-ins' registry), the
// marks over deleted and invented folders, the colours, and the selection at fill time.
#include <QAbstractItemModelTester>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileNode/FileNodeTable.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/RawScan/KRawScanMgr.h"
#include "support/UiTestSupport.h"
#include "ui/App/UiObjects.h"
#include "ui/Browser/FileBrowserWnd.h"
#include "ui/Browser/FileTreeModel.h"

namespace {

// Nodes and tree live together, so each pointer that Node, Folder or File returns is good as long
// as the HandTree is. The controls work on these very nodes, not on copies: the space key test
// reads the new checkState from the root it built.
struct HandTree {
  KFileNodeTable table{12};
  KFileTree tree;

  // AllocNode gets the length without the closing zero, but the copy writes one byte more to bring
  // the zero along, so the name buffer must have room for length + 1: for "beta" 4 is asked for
  // and 5 are copied.
  FileNode* Node(const char* name, u16 flags, u16 attributes, u16 status, u16 typeIndex = 0) {
    FileNode* node = table.AllocNode(static_cast<int>(std::strlen(name)));
    std::memcpy(node->name, name, std::strlen(name) + 1);
    node->flags = flags;
    node->attributes = attributes;
    node->status = status;
    node->typeIndex = typeIndex;
    return node;
  }
  // A null parent makes the folder the root. The directory attribute is added here, so callers
  // pass only what is special about a folder; the defaults give an ordinary existing one.
  TreeNode* Folder(TreeNode* parent, const char* name, u16 flags = kNodeFlagsFolder, u16 attributes = 0,
                   u16 status = kNodeStatusExisting, u16 typeIndex = 0) {
    FileNode* node = Node(name, flags, u16(attributes | kNodeAttrDirectory), status, typeIndex);
    return parent ? tree.AddChild(parent, node) : tree.CreateRoot(node);
  }
  TreeNode* File(TreeNode* parent, const char* name) {
    return tree.AddChild(parent, Node(name, kNodeFlagsDiscEntry, 0, kNodeStatusExisting));
  }
};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

class FileTreeTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanupTestCase() { UiObjects::Destroy(); }

  void foldersOnlyInCaseInsensitiveOrder() {
    HandTree hand;
    TreeNode* root = hand.Folder(nullptr, "Disc", kNodeFlagsSpecialFolder, kNodeAttrReaderRoot);
    // Added in an order that is neither alphabetical nor by byte value. Byte order would give
    // Alpha, Gamma, alpha2, beta; the expected order puts beta before Gamma, which needs a
    // comparison that ignores case.
    for (const char* name : {"beta", "Gamma", "alpha2", "Alpha"}) hand.Folder(root, name);
    hand.File(root, "aaa.txt");
    TreeNode* beta = KFileTree::FirstChild(root);
    while (std::strcmp(beta->node->name, "beta") != 0) beta = beta->nextSibling;
    hand.Folder(beta, "inner");
    CFileBrowserWnd panel;
    CFileTreeCtrl& tree = panel.GetTreeCtrl();
    // Attached before the fill, so that it sees the model change and reports a broken index or
    // parent as a failure of this test.
    QAbstractItemModelTester tester(tree.GetModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    tree.FillTree(root);
    const QModelIndex top = tree.GetModel()->index(0, 0);
    QStringList names;
    for (int row = 0; row < tree.GetModel()->rowCount(top); ++row) names << tree.GetModel()->index(row, 0, top).data().toString();
    QCOMPARE(names, (QStringList{"Alpha", "alpha2", "beta", "Gamma"}));
    // Disc, its four folders and inner make six; aaa.txt is not counted.
    QCOMPARE(tree.GetModel()->GetItemCount(), 6);
    // The top item shows the drive even on a reader's root; its first child is an
    // ordinary folder, so the top item is the one selected, and the list shows its file.
    QCOMPARE(tree.GetItemImage(top), int(CFileTreeCtrl::kImageDrive));
    QCOMPARE(tree.GetSelectedItem(), top);
    QCOMPARE(panel.GetListCtrl().GetItemCount(), 1);

    // A null root changes nothing; a root that is no folder leaves the tree empty.
    tree.FillTree(nullptr);
    QCOMPARE(tree.GetModel()->GetItemCount(), 6);
    HandTree fileOnly;
    TreeNode* lone = fileOnly.tree.CreateRoot(fileOnly.Node("lone.txt", kNodeFlagsDiscEntry, 0, 1));
    tree.FillTree(lone);
    QCOMPARE(tree.GetModel()->GetItemCount(), 0);
  }

  void iconsByKindOfFolder() {
    HandTree hand;
    TreeNode* root = hand.Folder(nullptr, "Disc", kNodeFlagsSpecialFolder);
    TreeNode* deep = hand.Folder(root, "Deep Scan", kNodeFlagsSpecialFolder, 0, kNodeStatusContiguous, 0xFFFF);
    hand.Folder(root, "Reader", kNodeFlagsSpecialFolder, kNodeAttrReaderRoot, kNodeStatusContiguous | kNodeStatusSourceIso);
    hand.Folder(root, "Tracks (audio)", kNodeFlagsSpecialFolder, kNodeAttrAudioFolder, 0);
    hand.Folder(root, "Plain");
    hand.Folder(deep, "Unknown type", kNodeFlagsFolder, 0, kNodeStatusContiguous, 0xFFFE);

    // Type folders for what the plug-ins register: one camera type and two folders of one
    // type with a system icon.
    KRawScanMgr registry;
    int camera = -1, other = -1;
    for (int i = 0; i < registry.GetTypeCount(); ++i) {
      RawFileTypeInfo info;
      registry.GetTypeInfo(i, &info);
      const std::string extension = Lower(info.extension);
      // strstr finds the extension anywhere in the list, and an empty one at its very start. So a
      // type without an extension counts as listed: it cannot become the other type, and the
      // empty() test keeps it from becoming the camera type.
      const bool inList = std::strstr(UiObjects::CameraRawExtensions(), extension.c_str()) != nullptr;
      if (inList && camera < 0 && !extension.empty()) camera = i;
      if (!inList && extension != "jpg" && other < 0) other = i;
    }
    // Must come before the casts below: u16(-1) is 0xFFFF, the index the Deep Scan root carries,
    // and not a type found in the registry.
    QVERIFY2(camera >= 0 && other >= 0, "the plug-in registers a camera type and another");
    hand.Folder(deep, "Camera type", kNodeFlagsFolder, 0, kNodeStatusContiguous, u16(camera));
    hand.Folder(deep, "Other type 1", kNodeFlagsFolder, 0, kNodeStatusContiguous, u16(other));
    hand.Folder(deep, "Other type 2", kNodeFlagsFolder, 0, kNodeStatusContiguous, u16(other));

    CFileBrowserWnd panel;
    CFileTreeCtrl& tree = panel.GetTreeCtrl();
    tree.FillTree(root);
    QCOMPARE(tree.GetItemImage(uitest::FindTreeRow(tree, "Deep Scan")), int(CFileTreeCtrl::kImageDeepScan));
    QCOMPARE(tree.GetItemImage(uitest::FindTreeRow(tree, "Reader")), int(CFileTreeCtrl::kImageReaderRoot));
    QCOMPARE(tree.GetItemImage(uitest::FindTreeRow(tree, "Tracks (audio)")), int(CFileTreeCtrl::kImageAudio));
    QCOMPARE(tree.GetItemImage(uitest::FindTreeRow(tree, "Plain")), int(CFileTreeCtrl::kImageFolder));
    QCOMPARE(tree.GetItemImage(uitest::FindTreeRow(tree, "Unknown type")), int(CFileTreeCtrl::kImageFolder));
    QCOMPARE(tree.GetItemImage(uitest::FindTreeRow(tree, "Camera type")), int(CFileTreeCtrl::kImageCamera));
    // Both folders have the same type index and still get images of their own, so a type bitmap
    // belongs to a folder and not to a type. Their numbers follow the fixed images, which is why
    // the image list grows by two.
    const int first = tree.GetItemImage(uitest::FindTreeRow(tree, "Other type 1"));
    const int second = tree.GetItemImage(uitest::FindTreeRow(tree, "Other type 2"));
    QVERIFY(first >= CFileTreeCtrl::kFixedImages && second >= CFileTreeCtrl::kFixedImages && first != second);
    QCOMPARE(tree.GetTypeBitmapCount(), 2);
    QCOMPARE(int(tree.GetImages().size()), CFileTreeCtrl::kFixedImages + 2);
    for (const QPixmap& image : tree.GetImages()) QVERIFY(!image.isNull());
    // The first child in display order is the Deep Scan root (status 0x04): it is the one
    // expanded and selected.
    QCOMPARE(tree.GetSelectedItem(), uitest::FindTreeRow(tree, "Deep Scan"));
    QVERIFY(tree.isExpanded(uitest::FindTreeRow(tree, "Deep Scan")));
    // A refill drops the type bitmaps of the last one.
    tree.FillTree(root);
    QCOMPARE(tree.GetTypeBitmapCount(), 2);
  }

  void marksAndColours() {
    HandTree hand;
    TreeNode* root = hand.Folder(nullptr, "Disc", kNodeFlagsSpecialFolder);
    hand.Folder(root, "Deleted", kNodeFlagsFolder, 0, kNodeStatusDeleted);
    hand.Folder(root, "Lost Files", kNodeFlagsSpecialFolder, 0, kNodeStatusLostFolder);
    hand.Folder(root, "Lost and deleted", kNodeFlagsFolder, 0, kNodeStatusLostFolder | kNodeStatusDeleted);
    hand.Folder(root, "Plain");
    // Deleted, but with the flag for drawing marks taken away: it must look exactly like Plain.
    hand.Folder(root, "Unmarked", u16(kNodeFlagsFolder & ~kNodeFlagMarksDrawn), 0, kNodeStatusDeleted);
    hand.Folder(root, "Packed", kNodeFlagsFolder, kNodeAttrCompressed, 0);
    hand.Folder(root, "Sealed", kNodeFlagsFolder, kNodeAttrEncrypted, 0);
    // Compressed like Packed, but the attributes are not flagged as valid, so no colour may come
    // from them.
    hand.Folder(root, "Unsure", u16(kNodeFlagsFolder & ~kNodeFlagAttributesValid), kNodeAttrCompressed, 0);

    CFileBrowserWnd panel;
    panel.resize(749, 398);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    CFileTreeCtrl& tree = panel.GetTreeCtrl();
    tree.FillTree(root);
    // One picture serves all the pixel checks below, while the boxes are measured from the live
    // view, so nothing may scroll, resize or refill the tree in between. The boxes are used as
    // pixel positions, which fits a device pixel ratio of 1.
    const QImage picture = tree.viewport()->grab().toImage();
    // The icon is 16 pixels square, ends 3 pixels before the text and is centred on its height.
    // With text at left 60, top 20 and 18 high, the box starts at 41, 21 and covers x 41 to 56.
    auto iconBox = [&](const char* name) {
      const QRect text = tree.TextRect(uitest::FindTreeRow(tree, name));
      return QRect(text.left() - 19, text.top() + (text.height() - 16) / 2, 16, 16);
    };
    // Looks at one row of pixels, 8 below the top of the box, and wants all 16 pure red. right()
    // is the last column inside a QRect, hence the <=.
    auto redBar = [&](const char* name) {
      const QRect box = iconBox(name);
      const int y = box.top() + box.height() / 2;
      for (int x = box.left(); x <= box.right(); ++x)
        if (picture.pixelColor(x, y) != QColor(255, 0, 0)) return false;
      return true;
    };
    auto same = [&](const char* a, const char* b) { return picture.copy(iconBox(a)) == picture.copy(iconBox(b)); };
    QVERIFY(redBar("Deleted"));
    QVERIFY(!redBar("Plain"));
    QVERIFY(!redBar("Unmarked"));
    QVERIFY(!redBar("Lost Files"));
    // With both status bits set the lost folder wins: a badge and no bar.
    QVERIFY(!redBar("Lost and deleted"));
    QVERIFY(!same("Lost Files", "Plain"));           // the badge
    QVERIFY(same("Lost Files", "Lost and deleted"));  // only the badge
    QVERIFY(same("Unmarked", "Plain"));

    CFileTreeModel* model = tree.GetModel();
    QCOMPARE(uitest::FindTreeRow(tree, "Packed").data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
    QCOMPARE(uitest::FindTreeRow(tree, "Sealed").data(Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
    QVERIFY(!uitest::FindTreeRow(tree, "Unsure").data(Qt::ForegroundRole).isValid());
    QVERIFY(model->rowCount(uitest::FindTreeRow(tree, "Plain")) == 0);
  }

  void aTreeFilledBeforeItIsShownOpensAtItsTop() {
    // A Deep Scan root with more type folders than the view shows.
    HandTree hand;
    TreeNode* root = hand.Folder(nullptr, "Disc", kNodeFlagsSpecialFolder);
    TreeNode* deep = hand.Folder(root, "Deep Scan", kNodeFlagsSpecialFolder, 0, kNodeStatusContiguous, 0xFFFF);
    std::vector<std::string> names;
    // Starting at 100 keeps each number at three digits, so text order is number order; from 0,
    // "Type 10" would come before "Type 2".
    for (int i = 0; i < 60; ++i) names.push_back("Type " + std::to_string(100 + i));
    for (const std::string& name : names) hand.Folder(deep, name.c_str(), kNodeFlagsFolder, 0, kNodeStatusContiguous, 0xFFFE);
    hand.Folder(root, "Plain");

    // As in the main window after a Full Scan: the panel, hidden since it was made, is
    // placed and filled, and only then shown.
    QWidget window;
    auto* panel = new CFileBrowserWnd(&window);
    // An explicit hide is needed: showing the window would otherwise show its child panel too.
    panel->hide();
    window.resize(780, 580);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    panel->setGeometry(10, 40, 760, 400);
    CFileTreeCtrl& tree = panel->GetTreeCtrl();
    tree.FillTree(root);
    panel->show();
    // Lets posted layout and scroll events arrive before the scroll bar is read.
    QCoreApplication::processEvents();
    // Shows that the rows do not all fit; without that, a scroll value of 0 would prove nothing.
    QVERIFY(tree.verticalScrollBar()->maximum() > 0);
    QCOMPARE(tree.verticalScrollBar()->value(), 0);
    const QModelIndex top = tree.GetModel()->index(0, 0);
    QCOMPARE(tree.indexAt(QPoint(30, 1)), top);
    QCOMPARE(tree.GetSelectedItem(), tree.GetModel()->index(0, 0, top));
  }

  void spaceWithoutSelectionOrTreeChangesNothing() {
    HandTree hand;
    TreeNode* root = hand.Folder(nullptr, "Disc", kNodeFlagsSpecialFolder);
    hand.File(root, "a.txt");
    CFileBrowserWnd panel;
    QSignalSpy changed(&panel, &CFileBrowserWnd::FileCheckChanged);
    CFileTreeCtrl& tree = panel.GetTreeCtrl();
    tree.FillTree(root);
    // No tree set: the box click still announces, but nothing changes.
    panel.resize(749, 398);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    const QModelIndex top = tree.GetModel()->index(0, 0);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, tree.StateIconRect(top).center());
    QCOMPARE(root->checkState, kCheckUnchecked);
    // The announcement may come through the event loop after the click, so the count is waited
    // for.
    QTRY_COMPARE(changed.count(), 1);
    QTest::keyClick(tree.viewport(), Qt::Key_Space);
    QCOMPARE(root->checkState, kCheckUnchecked);
    // With the tree set, space checks the selected folder; with nothing selected it does nothing.
    panel.SetFileTree(&hand.tree);
    QTest::keyClick(tree.viewport(), Qt::Key_Space);
    QCOMPARE(root->checkState, kCheckChecked);
    QTRY_COMPARE(changed.count(), 2);
    tree.selectionModel()->clearSelection();
    QTest::keyClick(tree.viewport(), Qt::Key_Space);
    QCOMPARE(root->checkState, kCheckChecked);
    // An announcement that should not come cannot be waited for, so the event loop runs once and
    // the count is then taken. Still 2 means that neither the space without a tree nor the one
    // without a selection announced anything.
    QTest::qWait(0);
    QCOMPARE(changed.count(), 2);
  }
};

QTEST_MAIN(FileTreeTest)
#include "FileTreeTest.moc"
