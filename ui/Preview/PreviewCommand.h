// The main window's preview road: the checks on the chosen file, its temporary copy,
// one of the three preview windows, and the copy's removal.
#pragma once

#include <string>

class QWidget;
struct FileNode;

// The viewers of the preview menu, in its order.
enum PreviewViewer { kPreviewImage = 0, kPreviewVideoAudio = 1, kPreviewText = 2 };

// Largest file that is previewed (25 MiB; exactly that is allowed).
constexpr long long kMaxPreviewBytes = 26214400;

// The check of CheckPreviewable on the selected row's node (null: nothing selected):
// shows the message of the first failing check (2054, 2058, 207, 2055, 2056, 2057)
// with the information icon and answers 0, else 1.
int CheckPreviewableNode(QWidget* parent, const FileNode* node);

// Runs the viewer on the file at path: the image preview (message 2050 when the
// picture cannot be had), the audio/video preview or the text preview. Other viewer
// values do nothing.
void PreviewFile(QWidget* parent, PreviewViewer viewer, const std::string& path);

// PreviewAs after the check: copies node to a temporary file (with the "Loading..."
// window), previews it with viewer and removes the copy. 1 when a viewer ran.
int PreviewFoundFile(QWidget* parent, FileNode* node, PreviewViewer viewer);
