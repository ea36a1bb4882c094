// Shots of the screen as indexed PNG files (libpng; on a web page, where there is no libpng,
// the plain writer of png_plain.cpp). Called by the key-script player in pc.cpp and by tests.
#include "platform/shot.h"

#include <errno.h>
#ifndef __EMSCRIPTEN__
#include <png.h>
#endif
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "platform/ega_device.h"
#include "platform/pc_core.h"
#include "platform/png_plain.h"

// The composed screen stretched to height rows, each the nearest screen row; the screen itself
// when height is its own. Result null when memory is short.
static const uint8_t* rows_for(const uint8_t* screen, int height, uint8_t** owned) {
    *owned = 0;
    if (height == ega_height) return screen;
    *owned = (uint8_t*)malloc((size_t)ega_width * height);
    if (!*owned) return 0;
    for (int y = 0; y < height; y++) {
        int from = (int)(((long)y * ega_height + ega_height / 2) / height);
        if (from >= ega_height) from = ega_height - 1;
        memcpy(*owned + (size_t)y * ega_width, screen + (size_t)from * ega_width, ega_width);
    }
    return *owned;
}

#ifdef __EMSCRIPTEN__
int shot_write_file(FILE* f, int height) {
    static uint8_t screen[ega_height * ega_width];
    ega_compose(screen);
    uint8_t* owned;
    const uint8_t* rows = rows_for(screen, height, &owned);
    if (!rows) {
        errno = ENOMEM;
        return -1;
    }
    errno = 0;
    int r = png_plain_write(f, rows, ega_width, height, ega_screen.palette, ega_colors);
    int e = errno ? errno : EIO;
    free(owned);
    if (r != 0) errno = e;
    return r;
}
#else
int shot_write_file(FILE* f, int height) {
    static uint8_t screen[ega_height * ega_width];
    ega_compose(screen);
    uint8_t* owned;
    const uint8_t* rows = rows_for(screen, height, &owned);
    png_structp png = rows ? png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL) : NULL;
    png_infop info = png ? png_create_info_struct(png) : NULL;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        free(owned);
        errno = ENOMEM;
        return -1;
    }
    if (setjmp(png_jmpbuf(png))) {
        int e = errno ? errno : EIO;
        png_destroy_write_struct(&png, &info);
        free(owned);
        errno = e;
        return -1;
    }
    errno = 0;
    png_init_io(png, f);
    png_set_IHDR(png, info, ega_width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color pal[ega_colors];
    for (int i = 0; i < ega_colors; i++) {
        pal[i].red = ega_screen.palette[i][0];
        pal[i].green = ega_screen.palette[i][1];
        pal[i].blue = ega_screen.palette[i][2];
    }
    png_set_PLTE(png, info, pal, ega_colors);
    png_write_info(png, info);
    for (int y = 0; y < height; y++) png_write_row(png, (png_bytep)rows + (size_t)y * ega_width);
    png_write_end(png, NULL);
    png_destroy_write_struct(&png, &info);
    free(owned);
    return 0;
}
#endif

int shot_write(const char* path) {
    FILE* f = fopen(path, "wb");
    if (!f) return -1;
    int r = shot_write_file(f, ega_height);
    int e = errno;
    if (fclose(f) != 0 && r == 0) {
        e = errno;
        r = -1;
    }
    if (r != 0) {
        remove(path);
        errno = e;
    }
    return r;
}

// Creates dir and its missing parents (mode 0777 less the umask). Result 0, or -1 with errno.
static int make_dirs(const char* dir) {
    char path[4096];
    size_t n = strlen(dir);
    if (n == 0 || n >= sizeof path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    memcpy(path, dir, n + 1);
    for (size_t i = 1; i <= n; i++) {
        if (path[i] != '/' && path[i] != 0) continue;
        char c = path[i];
        path[i] = 0;
        if (mkdir(path, 0777) != 0 && errno != EEXIST) return -1;
        path[i] = c;
    }
    struct stat st;
    if (stat(dir, &st) != 0) return -1;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return -1;
    }
    return 0;
}

int shot_take(const char* name) {
    const char* dir = pc_shots_dir();
    size_t n = strlen(dir) + strlen(name) + 8;
    char* path = (char*)malloc(n);
    if (!path) return -1;
    snprintf(path, n, "%s/%s.png", dir, name);
    int r = shot_write(path);
    // A shots directory that does not exist yet is made, as a user who named it expects.
    if (r != 0 && errno == ENOENT && make_dirs(dir) == 0) r = shot_write(path);
    if (r != 0) fprintf(stderr, "%s: cannot write the shot %s: %s\n", pc_program_name(), path, strerror(errno));
    free(path);
    return r;
}
