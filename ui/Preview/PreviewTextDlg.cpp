/*
 * Shows a file's bytes as read-only text in a dialog. Running the window queues the load, which
 * reads a bounded part of the file, turns it into a string either through the RTF reader or as
 * UTF-8, cleans that string for display and puts it in the edit box. The path has to be set before
 * the window runs, because the load opens it as soon as the event loop starts.
 */
#include "ui/Preview/PreviewTextDlg.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "Kernel/Base/Trace.h"
#include "ui/Preview/RtfPlainText.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"

namespace {

// Control characters other than tab and line ends would draw as boxes or nothing;
// they show as the replacement character. Lines longer than the block limit are broken.
QString Displayable(const QString& text) {
  QString out;
  out.reserve(text.size() + text.size() / CPreviewTextDlg::kMaxBlockChars);
  int lineLength = 0;
  for (QChar c : text) {
    const ushort u = c.unicode();
    if (u == '\n') {
      lineLength = 0;
      out += c;
      continue;
    }
    // Dropping '\r' makes CRLF a single '\n'; a '\r' on its own vanishes without ending the line.
    if (u == '\r') continue;
    // Tested only after '\n' has been handled, so a line of exactly 8192 characters gets no extra
    // break; with 8193 the break goes in before the last one.
    if (lineLength == CPreviewTextDlg::kMaxBlockChars) {
      out += QLatin1Char('\n');
      lineLength = 0;
    }
    out += (u < 0x20 && u != '\t') || u == 0x7F ? QChar(0xFFFD) : c;
    ++lineLength;
  }
  return out;
}

}  // namespace

CPreviewTextDlg::CPreviewTextDlg(QWidget* parent) : CColorfulDialog(kTemplateId, parent) {
  setWindowTitle(UiString(kIdsViewAsText));
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setSizeGripEnabled(true);
  resize(640, 480);
  m_EditBox = new QPlainTextEdit(this);
  m_EditBox->setObjectName(QStringLiteral("textView"));
  m_EditBox->setReadOnly(true);
  m_EditBox->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  m_EditBox->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_EditBox);
}

QString CPreviewTextDlg::TextForBytes(const QByteArray& bytes, bool* rtf) {
  // A file shorter than 6 bytes is text, whatever it starts with.
  const bool isRtf = bytes.size() >= 6 && LooksLikeRtf(bytes.constData(), static_cast<size_t>(bytes.size()));
  if (rtf) *rtf = isRtf;
  if (isRtf) {
    const std::string text = RtfToPlainText(bytes.constData(), static_cast<size_t>(bytes.size()));
    return Displayable(QString::fromStdString(text));
  }
  return Displayable(QString::fromUtf8(bytes));
}

bool CPreviewTextDlg::OnInitDialog() {
  QFile file(QString::fromStdString(m_strPath));
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.read(kMaxReadBytes);
  file.close();
  m_bRtf = bytes.size() >= 6 && LooksLikeRtf(bytes.constData(), static_cast<size_t>(bytes.size()));
  TracePrint("%s", m_bRtf ? "Start:m_EditBox.StreamIn(SF_RTF,es);\n" : "Start:m_EditBox.StreamIn(SF_TEXT,es);\n");
  m_EditBox->setPlainText(TextForBytes(bytes, nullptr));
  TracePrint("End:m_EditBox.StreamIn(SF_TEXT,es);\n");
  m_EditBox->moveCursor(QTextCursor::Start);
  m_EditBox->verticalScrollBar()->setValue(0);
  return true;
}

int CPreviewTextDlg::exec() {
  // A zero timer fires once the dialog's event loop runs, so accept() closes a window that is
  // really running; called before exec() it would not keep the window from opening.
  QTimer::singleShot(0, this, [this] {
    if (!OnInitDialog()) accept();
  });
  return CColorfulDialog::exec();
}
