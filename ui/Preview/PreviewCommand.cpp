/*
 * Takes a chosen file from the checks to a modal viewer. PreviewFoundFile validates the viewer and
 * the node, has the recovery context write a temporary copy, hands its path to PreviewFile and
 * deletes the copy afterwards. The viewers work on a path and know nothing of the node.
 */
#include "ui/Preview/PreviewCommand.h"

#include <unistd.h>

#include "Kernel/FileNode/FileNode.h"
#include "ui/Context/RecoveryContext.h"
#include "ui/Dialogs/MessageBox.h"
#include "ui/Preview/PreviewImageDlg.h"
#include "ui/Preview/PreviewTextDlg.h"
#include "ui/Preview/PreviewVideoAudioDlg.h"
#include "ui/Strings/StringIds.h"

int CheckPreviewableNode(QWidget* parent, const FileNode* node) {
  int message = 0;
  // The order matters: null comes first because the other tests dereference node, and the validity
  // flags come before the attributes and size they vouch for.
  if (!node) {
    message = kIdsSelectPreviewFile;
  } else if (!(node->flags & kNodeFlagSizeValid) || !(node->flags & kNodeFlagAttributesValid)) {
    message = kIdsInvalidItem;
  } else if (node->attributes & kNodeAttrAudioTrack) {
    message = kIdsAudioTrackNoPreview;
  } else if (node->attributes & kNodeAttrDirectory) {
    message = kIdsDirectoryNoPreview;
  } else if (node->attributes & kNodeAttrEncrypted) {
    message = kIdsEncryptedNoPreview;
  } else if (node->size > kMaxPreviewBytes) {
    message = kIdsFileTooLarge;
  }
  if (message == 0) return 1;
  ShowMessageId(parent, message, -1, mb::kIconInformation);
  return 0;
}

void PreviewFile(QWidget* parent, PreviewViewer viewer, const std::string& path) {
  switch (viewer) {
    case kPreviewImage: {
      CPreviewImageDlg dialog(parent);
      dialog.SetPath(path);
      // Loading before exec means a damaged picture brings up a message instead of an empty
      // window.
      if (!dialog.LoadImage()) {
        ShowMessageId(parent, kIdsImageDamaged, -1, mb::kIconInformation);
        return;
      }
      dialog.exec();
      return;
    }
    case kPreviewVideoAudio: {
      CPreviewVideoAudioDlg dialog(parent);
      dialog.SetPath(path);
      dialog.exec();
      return;
    }
    case kPreviewText: {
      CPreviewTextDlg dialog(parent);
      dialog.SetPath(path);
      dialog.exec();
      return;
    }
    default:
      return;
  }
}

int PreviewFoundFile(QWidget* parent, FileNode* node, PreviewViewer viewer) {
  // Checked before the copy is made, since PreviewFile would ignore such a value after the work of
  // recovering the file.
  if (viewer < kPreviewImage || viewer > kPreviewText) return 0;
  if (!CheckPreviewableNode(parent, node)) return 0;
  std::string path;
  GetRecoveryContext().RecoverFileToTempFile(node, &path, true);
  if (path.empty()) {
    // No copy could be made: the viewers meet it as a file they cannot open.
    PreviewFile(parent, viewer, std::string());
    return 1;
  }
  // This returns once the modal dialog has closed, so the copy exists for as long as the viewer is
  // open.
  PreviewFile(parent, viewer, path);
  ::unlink(path.c_str());
  return 1;
}
