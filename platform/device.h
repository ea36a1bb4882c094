// Display devices: the built-in adapters that a graphics driver file names. The graphics kernel
// reads a driver file and binds to the device it names; no code is ever loaded from a file.
#ifndef KELVO_PLATFORM_DEVICE_H
#define KELVO_PLATFORM_DEVICE_H

#include <stdint.h>

// A device entry: serves one request in the 200-byte request block (codes and offsets as the
// graphics kernel fills them) and leaves any reply in the block.
typedef void (*device_entry)(uint8_t* block);

// The entry of the device that the driver file image names, or null when the image names none.
device_entry device_bind(const uint8_t* image, uint32_t size);

#endif
