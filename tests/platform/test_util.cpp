// Helpers of the platform tests (files, directories, PNG decoding).
#include "test_util.h"

#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

void write_file(const std::string& path, const std::string& data) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return;
    fwrite(data.data(), 1, data.size(), f);
    fclose(f);
}

std::string run_dir() {
    const char* d = getenv("KELVO_RUN_DIR");
    // A variable that is set but empty counts as unset.
    return d && *d ? d : ".";
}

// Every directory temp_dir made, removed when the test program ends.
static std::vector<std::string>& made_dirs() {
    static std::vector<std::string> dirs;
    return dirs;
}

static pid_t maker = 0;   // the process that made them (a forked child leaves them alone)

static void remove_made_dirs() {
    // A forked child inherits the exit handler and the list, and without this check its exit would
    // delete directories the parent still uses.
    if (getpid() != maker) return;
    for (const std::string& d : made_dirs()) remove_dir(d);
}

std::string temp_dir() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/kelvo-platform-XXXXXX";
    const char* d = mkdtemp(tmpl);
    if (!d) return "/tmp/kelvo-platform-none";
    // Calling made_dirs before atexit matters: exit work runs in reverse order, so the list, built
    // first, is still alive when the handler walks it. The empty list also marks the first call,
    // which keeps the registration to one.
    if (made_dirs().empty()) {
        maker = getpid();
        atexit(remove_made_dirs);
    }
    made_dirs().push_back(d);
    return d;
}

void remove_dir(const std::string& dir) {
    // The prefix is 20 characters long; any other path is left alone, since rm -rf follows. A
    // directory removed early stays in the list, and its second removal at exit is silent because
    // rm -f accepts a missing path.
    if (dir.compare(0, 20, "/tmp/kelvo-platform-") != 0) return;
    std::string cmd = "rm -rf '" + dir + "'";
    if (system(cmd.c_str()) != 0) fprintf(stderr, "could not remove %s\n", dir.c_str());
}

bool read_indexed_png(const std::string& path, int* w, int* h, std::vector<uint8_t>* palette,
                      std::vector<uint8_t>* pixels) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so this must stand before the first read. A
    // file damaged in its rows gives false with the outputs already partly filled.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, NULL);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    bool ok = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE && png_get_bit_depth(png, info) == 8;
    if (ok) {
        *w = (int)png_get_image_width(png, info);
        *h = (int)png_get_image_height(png, info);
        png_colorp pal;
        int n;
        png_get_PLTE(png, info, &pal, &n);
        palette->clear();
        for (int i = 0; i < n; i++) {
            palette->push_back(pal[i].red);
            palette->push_back(pal[i].green);
            palette->push_back(pal[i].blue);
        }
        // Sized before the loop, because libpng writes each row straight into this memory.
        pixels->assign((size_t)*w * *h, 0);
        for (int y = 0; y < *h; y++) png_read_row(png, pixels->data() + (size_t)y * *w, NULL);
    }
    png_destroy_read_struct(&png, &info, NULL);
    fclose(f);
    return ok;
}
