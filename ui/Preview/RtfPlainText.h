// A small RTF reader of the program's own: the text of an RTF document without its
// formatting, for the text preview. One pass over the bytes; destinations that hold
// no body text (font and colour tables, pictures, objects, "\*" groups) are skipped,
// "\'hh" is read as Windows-1252 and "\uN" as a UTF-16 unit. Damaged or binary input
// gives whatever text it holds, never an error.
#pragma once

#include <cstddef>
#include <string>

// True when data starts with "{\rtf" (letters in any case).
bool LooksLikeRtf(const char* data, size_t size);

// The document's text as UTF-8, paragraphs ending in '\n'.
std::string RtfToPlainText(const char* data, size_t size);
