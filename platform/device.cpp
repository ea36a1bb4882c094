// Binding of a driver file to a built-in display device. A driver file is a short text: the
// line "kelvo display driver" and a line "device NAME"; it never holds code. Called by the
// graphics kernel after it has read the file named in its mode table.
#include "platform/device.h"

#include <string.h>

#include "platform/ega_device.h"

static const char driver_head[] = "kelvo display driver";

// The built-in devices by the name a driver file gives.
struct device_name {
    const char* name;
    device_entry entry;
};

static const device_name devices[] = {
    {"ega", ega_request},
};

device_entry device_bind(const uint8_t* image, uint32_t size) {
    size_t head = sizeof driver_head - 1;
    if (!image || size < head || memcmp(image, driver_head, head) != 0) return NULL;
    // Walk the lines after the head for "device NAME".
    uint32_t i = (uint32_t)head;
    while (i < size) {
        while (i < size && (image[i] == '\n' || image[i] == '\r' || image[i] == ' ' || image[i] == '\t'))
            i++;
        uint32_t start = i;
        while (i < size && image[i] != '\n' && image[i] != '\r') i++;
        uint32_t len = i - start;
        const char* line = (const char*)image + start;
        if (len > 7 && memcmp(line, "device ", 7) == 0) {
            const char* name = line + 7;
            uint32_t nlen = len - 7;
            while (nlen > 0 && (name[nlen - 1] == ' ' || name[nlen - 1] == '\t')) nlen--;
            for (size_t d = 0; d < sizeof devices / sizeof devices[0]; d++)
                if (strlen(devices[d].name) == nlen && memcmp(devices[d].name, name, nlen) == 0)
                    return devices[d].entry;
            return NULL;
        }
    }
    return NULL;
}
