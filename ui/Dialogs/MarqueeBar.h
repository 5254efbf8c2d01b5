// The moving block of a progress window whose job cannot measure its work: a light
// grey field with a 30-pixel blue block that steps one block width per timer tick and
// starts over at the left, framed as a sunken bar.
#pragma once

#include <QWidget>

class MarqueeBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBlockWidth = 30;

  explicit MarqueeBar(QWidget* parent = nullptr);

  int Position() const { return m_nPosition; }
  void Reset();
  void Advance();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int m_nPosition = 0;
};
