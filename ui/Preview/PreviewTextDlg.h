// "View as Text": a found file in a read-only text view, as the text of its RTF when it
// starts with "{\rtf" and as UTF-8 text otherwise. Binary data shows as what it
// decodes to; long lines wrap.
#pragma once

#include <string>

#include "ui/Dialogs/ColorfulDialog.h"

class QPlainTextEdit;

class CPreviewTextDlg : public CColorfulDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 161;
  // Files are read up to this many bytes (previews are of files up to 25 MB).
  static constexpr qint64 kMaxReadBytes = 32LL * 1024 * 1024;
  // A line longer than this is broken into blocks of this many characters, so one huge
  // line never has to be laid out at once.
  static constexpr int kMaxBlockChars = 8192;

  explicit CPreviewTextDlg(QWidget* parent = nullptr);

  void SetPath(const std::string& path) { m_strPath = path; }
  // Loads the file into the view; false when it cannot be opened.
  bool OnInitDialog();
  // Loads, then runs the window; a file that cannot be opened closes it at once.
  int exec() override;

  bool IsRtf() const { return m_bRtf; }
  QPlainTextEdit* GetEditBox() const { return m_EditBox; }

  // The text shown for the bytes of a file.
  static QString TextForBytes(const QByteArray& bytes, bool* rtf);

 private:
  std::string m_strPath;
  bool m_bRtf = false;
  QPlainTextEdit* m_EditBox;
};
