/*
 * Fetches folder and file icons from Qt's style and file icon provider, with a plainer icon to
 * fall back on.
 */
#include "ui/Wizard/TypeIcons.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QStyle>

QIcon SysFolderIcon(bool open) {
  if (open) {
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
    if (!icon.isNull()) return icon;
  }
  return QFileIconProvider().icon(QAbstractFileIconProvider::Folder);
}

QIcon SysExtIcon(const std::string& ext) {
  // Icons are made per call: no Qt object outlives the application.
  const QFileIconProvider provider;
  // The made-up name carries the extension: "jpg" asks for the icon of "file.jpg".
  const QIcon icon = provider.icon(QFileInfo(QStringLiteral("file.") + QString::fromStdString(ext)));
  return icon.isNull() ? provider.icon(QAbstractFileIconProvider::File) : icon;
}
