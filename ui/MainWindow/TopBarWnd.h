// The 120-pixel banner across the top of the main window with the five command buttons
// Start, Save, Filter, Preview and Help; a click is passed on as Command(id).
#pragma once

#include <QWidget>
#include <array>
#include <memory>

class CCoolButton;
class CCoolButtonSkin;

class CTopBarWnd : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 120;
  static constexpr int kCommandStart = 301;
  static constexpr int kCommandSave = 302;
  static constexpr int kCommandFilter = 303;
  static constexpr int kCommandPreview = 305;
  static constexpr int kCommandHelp = 306;

  explicit CTopBarWnd(QWidget* parent = nullptr);
  ~CTopBarWnd() override;

  // The button of a command id, or null.
  CCoolButton* Button(int commandId) const;

 signals:
  void Command(int commandId);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::array<std::unique_ptr<CCoolButtonSkin>, 5> m_Skins;
  std::array<CCoolButton*, 5> m_pButtons{};
};
