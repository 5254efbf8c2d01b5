// The program's only top-level window: the top bar with its commands, the status bar,
// and between them the quick-help page or, once a result exists, the file browser
// panel. It carries out Start (wizard, then scan or load), Save, Filter, Preview and
// Help, runs the scan road and asks before the program closes.
#pragma once

#include <QString>

#include "ui/Dialogs/ColorfulDialog.h"
#include "ui/Preview/PreviewCommand.h"

class CFileBrowserWnd;
class CQuickHelpWnd;
class CStatusBarWnd;
class CTopBarWnd;
class QMenu;
struct FileNode;

class CRecoveryMainDlg : public CColorfulDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 102;
  static constexpr int kMinimumWidth = 780;
  static constexpr int kMinimumHeight = 580;

  explicit CRecoveryMainDlg(QWidget* parent = nullptr);
  ~CRecoveryMainDlg() override;

  CTopBarWnd* TopBar() const { return m_pTopBar; }
  CStatusBarWnd* StatusBar() const { return m_pStatusBar; }
  CQuickHelpWnd* QuickHelp() const { return m_pQuickHelp; }
  CFileBrowserWnd* Browser() const { return m_pBrowser; }
  // The preview submenu (menu 160), made on first use.
  QMenu* PreviewMenu();
  const QString& LastSaveFolder() const { return m_strLastSaveFolder; }

  // Enter and Esc never close the window; only closing it (which asks) does.
  void accept() override {}
  void reject() override {}

 public slots:
  void OnCommand(int commandId);
  void OnStart();
  void OnSave();
  void OnFilter();
  void OnPreview();
  void OnHelpFile();
  void OnAbout();
  void OnUpdateCounts();
  void OnListContextMenu();
  // Previews the selected list row with viewer.
  void PreviewAs(PreviewViewer viewer);

 public:
  // The scan road for the selected device: 1, or 0 when there is no device to read.
  int RunScan(bool quick);
  // 1 when the selected list row can be previewed; otherwise says why and answers 0.
  int CheckPreviewable();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void LayoutChildren();
  void EnableResultCommands(bool enable);
  void EmptyViews();
  void FillViews();
  void ShowBrowser(bool browser);
  FileNode* SelectedListNode() const;

  CTopBarWnd* m_pTopBar;
  CStatusBarWnd* m_pStatusBar;
  CFileBrowserWnd* m_pBrowser;
  CQuickHelpWnd* m_pQuickHelp;
  QMenu* m_pPreviewMenu = nullptr;
  QString m_strLastSaveFolder;
};
