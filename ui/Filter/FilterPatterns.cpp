/*
 * Splits the pattern text at commas and semicolons into trimmed UTF-8 patterns of limited length.
 */
#include "ui/Filter/FilterPatterns.h"

#include <QRegularExpression>

namespace {

std::string CutToBytes(const QString& piece) {
  QByteArray bytes = piece.toUtf8();
  if (static_cast<size_t>(bytes.size()) <= kMaxPatternBytes) return bytes.toStdString();
  // bytes[end] is the first byte dropped. If a two-byte character sits at 518 and 519, end moves
  // back to 518 and the whole character goes.
  qsizetype end = static_cast<qsizetype>(kMaxPatternBytes);
  // Step back over continuation bytes so no character is split.
  while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) --end;
  return bytes.left(end).toStdString();
}

}  // namespace

std::vector<std::string> SplitFilterPatterns(const QString& text) {
  std::vector<std::string> patterns;
  static const QRegularExpression kSeparators(QStringLiteral("[,;]"));
  for (const QString& piece : text.split(kSeparators)) {
    const QString trimmed = piece.trimmed();
    if (!trimmed.isEmpty()) patterns.push_back(CutToBytes(trimmed));
  }
  return patterns;
}
