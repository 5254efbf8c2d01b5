// The wizard's pages: the interface through which the frame drives a page, and the base
// every page derives from. A page is a child window of the frame, hidden until the frame
// shows it; it paints the shared banner (blue band, white title, icon 149) over a white
// ground. OnWizardBack/OnWizardNext answer whether the frame may move on.
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

class CRecoveryWizardDlg;

class IWizardPage {
 public:
  virtual ~IWizardPage() = default;
  virtual void OnActivate(bool active) = 0;
  virtual QWidget* GetWnd() = 0;
  // The page's own show/hide flag, not whether it is on screen.
  virtual bool IsPageVisible() = 0;
  virtual void DestroyPage() = 0;
  virtual void ShowPage(bool show) = 0;
};

class CWizardPage : public QWidget, public IWizardPage {
  Q_OBJECT

 public:
  static constexpr int kTitleControlId = 1035;
  static constexpr int kBannerHeight = 60;
  static constexpr int kBannerIconSize = 48;
  static constexpr QColor kBannerColour{31, 134, 227};

  explicit CWizardPage(QWidget* parent);

  // The page's initialisation, run once when the frame creates the page window.
  void Create();
  bool IsCreated() const { return m_bCreated; }

  virtual bool OnWizardBack() { return true; }
  virtual bool OnWizardNext() { return true; }

  void OnActivate(bool) override {}
  QWidget* GetWnd() override { return this; }
  bool IsPageVisible() override { return !isHidden(); }
  void DestroyPage() override;
  void ShowPage(bool show) override { setVisible(show); }

  // The text the banner shows (the title control's text).
  const QString& GetTitle() const { return m_strTitle; }
  const QFont& GetTitleFont() const { return m_TitleFont; }

 protected:
  // Page-specific initialisation; the base makes the title font.
  virtual void OnInitDialog();
  void SetTitle(const QString& title) { m_strTitle = title; }
  // The frame the page lives in, or null when it has none.
  CRecoveryWizardDlg* GetWizard() const;

  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int m_nTitleId = kTitleControlId;
  QString m_strTitle;
  QFont m_TitleFont;
  bool m_bCreated = false;
};
