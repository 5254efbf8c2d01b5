/*
 * Shows a picture in a scrollable view, at its own size. LoadImage first lets Qt decode the file;
 * if that yields nothing, it extracts an embedded JPEG to a temporary file and decodes that. The
 * result is flattened into m_Bitmap, which the dialog owns and the view merely points at. The view
 * derives its scroll ranges from the picture and viewport sizes and paints at the negated scroll
 * position.
 */
#include "ui/Preview/PreviewImageDlg.h"

#include <unistd.h>

#include <QImageReader>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include "platform/Files.h"
#include "ui/Context/TempCopy.h"
#include "ui/Preview/CameraRawJpeg.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"

namespace {

// Names tried for the extracted JPEG: "<name>.1", then "<name>.2" ...
constexpr int kExtractNames = 9;

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

CImageView::CImageView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  QPalette palette = viewport()->palette();
  palette.setColor(QPalette::Window, kBackground);
  viewport()->setPalette(palette);
  // paintEvent fills the whole viewport itself, so an automatic fill would be double work.
  viewport()->setAutoFillBackground(false);
}

// Keeps the pointer and does not copy the image, so the caller must keep it alive and in place
// while the view can paint.
void CImageView::SetImage(const QImage* image, int width, int height) {
  m_pImage = image;
  m_nWidth = width;
  m_nHeight = height;
  UpdateScrollSizes();
  viewport()->update();
}

void CImageView::UpdateScrollSizes() {
  const QSize page = viewport()->size();
  horizontalScrollBar()->setPageStep(page.width());
  verticalScrollBar()->setPageStep(page.height());
  horizontalScrollBar()->setSingleStep(std::max(1, page.width() / 10));
  verticalScrollBar()->setSingleStep(std::max(1, page.height() / 10));
  // The range is the part that does not fit: a picture 1000 wide in a viewport of 640 scrolls from
  // 0 to 360. A smaller picture gives 0, so there is nothing to scroll.
  horizontalScrollBar()->setRange(0, std::max(0, m_nWidth - page.width()));
  verticalScrollBar()->setRange(0, std::max(0, m_nHeight - page.height()));
}

void CImageView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollSizes();
}

void CImageView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), kBackground);
  if (m_pImage && !m_pImage->isNull()) {
    painter.drawImage(QPoint(-horizontalScrollBar()->value(), -verticalScrollBar()->value()), *m_pImage,
                      QRect(0, 0, m_nWidth, m_nHeight));
  }
}

CPreviewImageDlg::CPreviewImageDlg(QWidget* parent) : CColorfulDialog(kTemplateId, parent) {
  setWindowTitle(UiString(kIdsViewAsImage));
  setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
  setSizeGripEnabled(true);
  resize(640, 480);
  m_pView = new CImageView(this);
  m_pView->setObjectName(QStringLiteral("imageView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_pView);
}

QImage CPreviewImageDlg::ReadPicture(const QString& path) {
  // Qt's allocation limit stays in force: a header announcing a huge picture fails
  // instead of taking the memory.
  QImageReader reader(path);
  // The extracted JPEGs end in ".1" and the like, so the format has to come from the content and
  // not from the extension.
  reader.setDecideFormatFromContent(true);
  return reader.read();
}

QImage CPreviewImageDlg::ReadCameraRawJpeg() {
  const std::string folder = tempcopy::PrivateTempFolder();
  if (folder.empty()) return QImage();
  const std::string stem = folder + "/" + BaseName(m_strPath);
  for (int n = 1; n <= kExtractNames; ++n) {
    const std::string extracted = stem + "." + std::to_string(n);
    // Spares the extractors a name that is already taken; their exclusive create still decides if
    // one appears after this test.
    if (platform::PathExists(extracted)) continue;
    // A failed TIFF attempt leaves no file behind, so the CRW attempt can use the same name.
    if (!ExtractJpegFromTiffRaw(m_strPath, extracted) && !ExtractJpegFromCrw(m_strPath, extracted)) {
      // Neither found a JPEG, or the name was taken in the meantime (the extractors
      // never replace a file): only the first case ends the search.
      if (!platform::PathExists(extracted)) return QImage();
      continue;
    }
    // The picture is decoded into memory here, so the file can be removed straight away, whether
    // or not the decoding worked.
    QImage image = ReadPicture(QString::fromStdString(extracted));
    ::unlink(extracted.c_str());
    return image;
  }
  return QImage();
}

int CPreviewImageDlg::LoadImage() {
  QImage picture = ReadPicture(QString::fromStdString(m_strPath));
  if (picture.isNull() || picture.width() == 0 || picture.height() == 0) picture = ReadCameraRawJpeg();
  if (picture.isNull() || picture.width() == 0 || picture.height() == 0) return 0;

  // Drawing onto an opaque white bitmap flattens transparency, so clear areas appear white and not
  // in the view's background colour.
  QImage bitmap(picture.size(), QImage::Format_RGB32);
  if (bitmap.isNull()) return 0;
  bitmap.fill(Qt::white);
  {
    // The inner block ends the painter before the bitmap it draws on is moved away.
    QPainter painter(&bitmap);
    painter.drawImage(0, 0, picture);
  }
  m_Bitmap = std::move(bitmap);
  m_nWidth = m_Bitmap.width();
  m_nHeight = m_Bitmap.height();
  // The view must get the address of the member, not of the local bitmap, which is gone after the
  // return. The earlier failure returns leave m_Bitmap and the view as they were.
  m_pView->SetImage(&m_Bitmap, m_nWidth, m_nHeight);
  return 1;
}
