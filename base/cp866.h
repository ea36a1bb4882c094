// Code page 866, the encoding of every text on the screen and in the data files.
// The sources keep their Russian texts in UTF-8; cp866() turns a literal into the bytes the
// programs draw and write. Used by every module that shows or writes Russian text.
#ifndef KELVO_BASE_CP866_H
#define KELVO_BASE_CP866_H

#include <stddef.h>
#include <stdint.h>

// The code-page-866 form of a UTF-8 literal, converted once and kept for the whole run.
// The argument must live as long as the program (a string literal); result never null.
// Characters with no code-page-866 form become '?'. The arrows U+2191 and U+2193 map to
// 18h and 19h, as the screens draw them.
const char* cp866(const char* utf8);

// Converts UTF-8 text into code page 866 in out[0 .. cap-1], always terminated when cap > 0.
// Result: the length written, or -1 when the text did not fit (out then holds a prefix).
int cp866_from_utf8(const char* utf8, char* out, size_t cap);

// Converts n code-page-866 bytes into UTF-8 in out[0 .. cap-1], terminated when cap > 0.
// Control bytes below 20h pass unchanged. Result: the length written, or -1 when it did not fit.
int cp866_to_utf8(const char* text, size_t n, char* out, size_t cap);

// The Unicode code point of one code-page-866 byte (bytes below 80h are ASCII).
uint32_t cp866_code_point(uint8_t byte);

#endif
