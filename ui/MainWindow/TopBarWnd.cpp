/*
 * Builds a row of skinned buttons from one table and paints the banner behind them. The table
 * index k ties everything together: it selects the button's skin, its place in the row and its
 * slot in the member arrays. A click runs a lambda that emits Command with the id from the table.
 * The buttons hold raw pointers to skins owned by this widget, which decides the order of
 * destruction.
 */
#include "ui/MainWindow/TopBarWnd.h"

#include <QPainter>

#include "ui/Controls/CoolButton.h"
#include "ui/Controls/CoolButtonSkin.h"
#include "ui/resources/ArtIds.h"
#include "ui/resources/Resources.h"

namespace {

struct TopBarButton {
  int commandId;
  int skinBitmap;
  bool enabled;
  const char* name;
};

// m_Skins and m_pButtons hold five elements each, so adding a row here means enlarging both arrays
// in the header.
constexpr TopBarButton kButtons[] = {
    {CTopBarWnd::kCommandStart, resources::bitmap::kStartButton, true, "Start"},
    {CTopBarWnd::kCommandSave, resources::bitmap::kSaveButton, false, "Save"},
    {CTopBarWnd::kCommandFilter, resources::bitmap::kFilterButton, false, "Filter"},
    {CTopBarWnd::kCommandPreview, resources::bitmap::kPreviewButton, false, "Preview"},
    {CTopBarWnd::kCommandHelp, resources::bitmap::kHelpButton, true, "Help"},
};

constexpr int kFrameWidth = 57;
constexpr int kFrameHeight = 83;
constexpr int kCorner = 5;

}  // namespace

CTopBarWnd::CTopBarWnd(QWidget* parent) : QWidget(parent) {
  setFixedHeight(kHeight);
  for (size_t k = 0; k < std::size(kButtons); ++k) {
    const TopBarButton& entry = kButtons[k];
    m_Skins[k] = std::make_unique<CCoolButtonSkin>(entry.skinBitmap, kFrameWidth, kFrameHeight, kCorner, kCorner);
    auto* button = new CCoolButton(this);
    button->SetSkin(m_Skins[k].get());
    button->setObjectName(QString::fromLatin1(entry.name));
    button->setAccessibleName(QString::fromLatin1(entry.name));
    // The step of 67 leaves 10 pixels between buttons 57 wide: k = 0 stands at x = 325, k = 1 at
    // 392, k = 4 at 593.
    button->setGeometry(325 + 67 * static_cast<int>(k), 22, kFrameWidth, kFrameHeight);
    button->setEnabled(entry.enabled);
    button->setFocusPolicy(Qt::NoFocus);
    button->SetNoFocusRect(true);
    button->SetCursorId(resources::cursor::kButtonHand);
    button->SetSounds(true, true);
    const int commandId = entry.commandId;
    connect(button, &QAbstractButton::clicked, this, [this, commandId] { emit Command(commandId); });
    m_pButtons[k] = button;
  }
}

CTopBarWnd::~CTopBarWnd() {
  // The buttons point at the skins: they go first.
  for (CCoolButton*& button : m_pButtons) {
    // Deleting a child also takes it off its parent's child list, so the QWidget destructor does
    // not delete it again.
    delete button;
    button = nullptr;
  }
}

CCoolButton* CTopBarWnd::Button(int commandId) const {
  for (size_t k = 0; k < std::size(kButtons); ++k) {
    if (kButtons[k].commandId == commandId) return m_pButtons[k];
  }
  return nullptr;
}

void CTopBarWnd::paintEvent(QPaintEvent*) {
  QPixmap buffer(size());
  buffer.fill(Qt::transparent);
  QPainter painter(&buffer);
  const QPixmap tile = resources::LoadBitmap(resources::bitmap::kTopBarTile);
  const QPixmap logo = resources::LoadBitmap(resources::bitmap::kTopBarLogo);
  const QPixmap right = resources::LoadBitmap(resources::bitmap::kTopBarRight);
  if (tile.isNull() || logo.isNull() || right.isNull()) return;
  for (int x = 0; x < width(); x += tile.width()) painter.drawPixmap(x, 0, tile);
  painter.drawPixmap(0, 0, logo);
  painter.drawPixmap(width() - right.width(), 0, right);
  // Painting on the buffer has to end before the buffer serves as the source of another drawing.
  painter.end();
  QPainter(this).drawPixmap(0, 0, buffer);
}
