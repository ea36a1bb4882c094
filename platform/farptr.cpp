// Segment:offset words for pointers in the request block: a small ring of recent addresses.
// The graphics kernel splits a pointer before a request; the EGA driver joins it back.
#include "platform/farptr.h"

#include <stddef.h>

enum {
    far_slots = 64,          // addresses remembered; the kernel needs one per request
    far_segment = 0x4B56,    // segment word that marks a slot number in the offset word
};

static const void* far_ring[far_slots];
static int far_next;

void far_split(const void* p, uint16_t* off, uint16_t* seg) {
    if (!p) {
        *off = 0;
        *seg = 0;
        return;
    }
    int slot = -1;
    for (int i = 0; i < far_slots; i++)
        if (far_ring[i] == p) { slot = i; break; }
    if (slot < 0) {
        slot = far_next;
        far_next = (far_next + 1) % far_slots;
        far_ring[slot] = p;
    }
    *off = (uint16_t)(slot + 1);
    *seg = far_segment;
}

void* far_join(uint16_t off, uint16_t seg) {
    if (seg != far_segment || off < 1 || off > far_slots) return NULL;
    return (void*)far_ring[off - 1];
}
