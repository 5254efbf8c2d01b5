// "View as Image": a found file decoded as a picture and shown at its own size in a
// scrolling view, on grey where the picture does not reach. A camera-raw file the
// decoders cannot read shows the JPEG it carries.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <string>

#include "ui/Dialogs/ColorfulDialog.h"

// The scrolling view: the picture at the top-left corner, unscaled, grey around it.
class CImageView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr QColor kBackground{128, 128, 128};

  explicit CImageView(QWidget* parent = nullptr);
  // The picture (not owned; it lives as long as the dialog) and its size.
  void SetImage(const QImage* image, int width, int height);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void UpdateScrollSizes();

  const QImage* m_pImage = nullptr;
  int m_nWidth = 0;
  int m_nHeight = 0;
};

class CPreviewImageDlg : public CColorfulDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 162;

  explicit CPreviewImageDlg(QWidget* parent = nullptr);

  void SetPath(const std::string& path) { m_strPath = path; }
  // Decodes the file (or the JPEG of a camera-raw file) into the dialog's picture. 1
  // when a picture is ready; 0 otherwise, and the caller shows message 2050.
  int LoadImage();

  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  const QImage& GetImage() const { return m_Bitmap; }
  CImageView* GetView() const { return m_pView; }

  // Reads a picture with Qt's decoders and their allocation limit; null on failure.
  static QImage ReadPicture(const QString& path);

 private:
  // The picture inside a camera-raw file, extracted to a private file that is gone
  // again before this returns; null when the file holds none.
  QImage ReadCameraRawJpeg();

  std::string m_strPath;
  QImage m_Bitmap;
  int m_nWidth = 0;
  int m_nHeight = 0;
  CImageView* m_pView;
};
