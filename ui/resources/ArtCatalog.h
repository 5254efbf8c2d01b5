// The table of the program's own artwork and sounds: which file draws each resource
// id, at what pixel size, and how a strip is cut into frames. Bitmaps, icons and
// cursors are separate families of ids (bitmap 145 and icon 145 are different
// pictures), as the windows look them up through separate calls.
#pragma once

#include <span>

namespace resources {

enum class ArtKind { Bitmap, Icon, Cursor };

struct ArtEntry {
  ArtKind kind;
  int id;
  const char* file;  // resource path of the SVG, e.g. ":/art/137.svg"
  int width;         // whole picture in pixels (a strip: all frames side by side)
  int height;
  int frames;        // frames laid side by side, each width / frames wide
  int hotX;          // cursors: the hot spot in pixels; 0 otherwise
  int hotY;
  const char* role;  // what the windows use it for
  // Icons only: a drawing of its own for sizes up to 20 pixels, or null.
  const char* smallFile;
};

struct SoundEntry {
  int id;
  const char* file;  // resource path of the 16-bit PCM WAV, e.g. ":/sounds/135.wav"
  const char* role;
};

std::span<const ArtEntry> ArtCatalog();
std::span<const SoundEntry> SoundCatalog();

// The entry of that kind and id, or null.
const ArtEntry* FindArt(ArtKind kind, int id);
const SoundEntry* FindSound(int id);

}  // namespace resources
