// Segment:offset addresses for the request block. The block carries addresses as two 16-bit
// words; here a pointer is entered in a small ring of recent addresses and the words name its
// slot. The device resolves them while it serves the request.
#ifndef KELVO_PLATFORM_FARPTR_H
#define KELVO_PLATFORM_FARPTR_H

#include <stdint.h>

// Splits p into the offset and segment words sent in the request block (null gives 0:0).
void far_split(const void* p, uint16_t* off, uint16_t* seg);

// The pointer that far_split gave these words for; null for 0:0 or an unknown pair.
void* far_join(uint16_t off, uint16_t seg);

#endif
