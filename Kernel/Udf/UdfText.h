// Names on a UDF disc are d-strings: a compression id (8: one byte per character,
// 16: two bytes per character, most significant first) and then the characters.
// They become UTF-8 text here; the source bytes are never changed.
#pragma once

#include <string>

#include "Kernel/Base/Types.h"

namespace udf {

// The longest text a decoded name may take, in bytes.
constexpr size_t kMaxDecodedNameBytes = 511;

// Decodes characterBytes bytes of characters after the compression id at dstring.
// Id 16: (characterBytes / 2) UCS-2 characters; a surrogate pair becomes its
// character, an unpaired surrogate '_'. Any other id: one character per byte (its
// Unicode value). A zero character ends the text, which is cut to at most
// kMaxDecodedNameBytes bytes at a character boundary. A characterBytes of 0 or less
// gives "".
void DecodeDString(const u8* dstring, int characterBytes, std::string* out);

// text cut to at most capacity bytes, never inside a UTF-8 sequence.
std::string CutUtf8(const std::string& text, size_t capacity);

// 1 when pattern occurs in buffer at any offset 0 to size - patternLength, compared
// exactly or, with caseless, without regard to ASCII case; else 0.
int FindBytePattern(const u8* buffer, size_t size, const char* pattern, size_t patternLength,
                    int caseless);

}  // namespace udf
