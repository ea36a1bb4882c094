// The picture generator: draws one of the programs' pictures and writes it as a 16-colour PCX
// file with the default EGA palette. Run by the build: mkpictures NAME FILE.
#include <stdio.h>
#include <string.h>

#include "tools/pictures/button_icons.h"
#include "tools/pictures/pcx_write.h"
#include "tools/pictures/map_picture.h"
#include "tools/pictures/title_picture.h"

// The adapter's palette at power-on. The programs load a picture's palette into the adapter,
// so any other palette would recolour the whole screen around the picture.
static const uint8_t default_palette[48] = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0x00, 0xAA, 0xAA,
    0xAA, 0x00, 0x00, 0xAA, 0x00, 0xAA, 0xAA, 0x55, 0x00, 0xAA, 0xAA, 0xAA,
    0x55, 0x55, 0x55, 0x55, 0x55, 0xFF, 0x55, 0xFF, 0x55, 0x55, 0xFF, 0xFF,
    0xFF, 0x55, 0x55, 0xFF, 0x55, 0xFF, 0xFF, 0xFF, 0x55, 0xFF, 0xFF, 0xFF,
};

struct picture {
    const char* name;        // the file name the programs open
    canvas (*draw)(void);
};

static const picture pictures[] = {
    {"zq1011", map_draw},
    {"zq1012", title_draw},
    {"zq0001", icon_help},
    {"zq0002", icon_axes},
    {"zq0003", icon_next_slice},
    {"zq0004", icon_previous_slice},
    {"zq0005", icon_goal},
    {"zq0006", icon_marker},
};

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: mkpictures NAME FILE\n");
        return 2;
    }
    for (const picture& p : pictures) {
        if (strcmp(p.name, argv[1]) != 0) continue;
        int r = pcx_write(p.draw(), default_palette, argv[2]);
        if (r != pcx_write_ok) {
            fprintf(stderr, "mkpictures: cannot write %s (%d)\n", argv[2], r);
            return 1;
        }
        return 0;
    }
    fprintf(stderr, "mkpictures: no picture named %s\n", argv[1]);
    return 2;
}
