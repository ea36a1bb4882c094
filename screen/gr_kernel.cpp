// The graphics kernel: mode table, driver loading and binding, and one operation per request
// code, all through the single request block. Called by the drawing helpers, the video start-up,
// the menus and both programs' screens.
#include "screen/gr_kernel.h"

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <stdio.h>
#include <errno.h>

#include "platform/bios.h"
#include "platform/farptr.h"
#include "screen/gr_split.h"

#define NO_DRIVER {0, 0, 0}
const mode_entry mode_table[gr_mode_count] = {
    {0, 0, 0},                                                           // 0: text mode, no look-up
    NO_DRIVER, NO_DRIVER, NO_DRIVER, NO_DRIVER, NO_DRIVER, NO_DRIVER,    // 1 .. 6
    NO_DRIVER, NO_DRIVER, NO_DRIVER,                                     // 7 .. 9
    {3, "her.drv", 1},                                                   // 10: Hercules
    NO_DRIVER,                                                           // 11
    {1, "cga.drv", 1},                                                   // 12: CGA
    {2, "ega.drv", 4},                                                   // 13
    NO_DRIVER, NO_DRIVER,                                                // 14, 15
    {2, "ega.drv", 1},                                                   // 16: EGA 640 x 350
    {2, "ega.drv", 5},                                                   // 17
    {2, "ega.drv", 6},                                                   // 18
    NO_DRIVER, NO_DRIVER,                                                // 19, 20
    {2, "vga.drv", 1},                                                   // 21: VGA
    {2, "vga.drv", 2},                                                   // 22
    {2, "vga.drv", 3},                                                   // 23
    NO_DRIVER, NO_DRIVER, NO_DRIVER, NO_DRIVER, NO_DRIVER, NO_DRIVER,    // 24 .. 29
    NO_DRIVER, NO_DRIVER, NO_DRIVER, NO_DRIVER, NO_DRIVER, NO_DRIVER,    // 30 .. 35
    NO_DRIVER, NO_DRIVER, NO_DRIVER, NO_DRIVER, NO_DRIVER, NO_DRIVER,    // 36 .. 41
    NO_DRIVER, NO_DRIVER, NO_DRIVER, NO_DRIVER, NO_DRIVER, NO_DRIVER,    // 42 .. 47
};
#undef NO_DRIVER

uint8_t request_block[gr_block_size];

// Hercules probe: this many changes of bit 7 of port 3BAh within this many reads.
enum { herc_changes = 10, herc_reads = 32768 };

// The driver file image is placed on a 16-byte boundary inside a block this much larger.
enum { driver_slack = 32, driver_align = 16 };

// Requests go here when no driver is loaded: they are silently without effect.
static void empty_entry(uint8_t* block)
{
    (void)block;
}

static int16_t loaded_driver = 0;        // mode_table driver number in memory; 0 = none
static uint16_t driver_size = 0;         // byte size of the loaded file (low 16 bits)
static uint8_t* driver_memory = 0;       // the block holding the driver image; null when none
static device_entry driver = empty_entry;

// The kernel's own idea of the current position, so that a text or polyline it must send in
// pieces continues where the caller put it.
static int16_t pos_x = 0, pos_y = 0;

static void put_word(int offset, int16_t value)
{
    uint16_t v = (uint16_t)value;
    request_block[offset] = (uint8_t)(v & 0xFF);
    request_block[offset + 1] = (uint8_t)(v >> 8);
}

static int16_t get_word(int offset)
{
    return (int16_t)(request_block[offset] | (request_block[offset + 1] << 8));
}

// Starts a request: the whole block cleared, the code and the count word written.
static void begin(int16_t code, int16_t count)
{
    memset(request_block, 0, sizeof request_block);
    put_word(0, code);
    put_word(2, count);
}

// Sends the block to the driver; the answer is the word the driver leaves at offset 0.
static int16_t send(void)
{
    driver(request_block);
    return get_word(0);
}

static void put_address(int offset, const void* p)
{
    uint16_t off = 0, seg = 0;
    far_split(p, &off, &seg);
    put_word(offset, (int16_t)off);
    put_word(offset + 2, (int16_t)seg);
}

static void release_driver(void)
{
    driver = empty_entry;
    free(driver_memory);
    driver_memory = 0;
    driver_size = 0;
    loaded_driver = 0;
}

int16_t gr_detect(void)
{
    if (bios_video_dcc() == 0x1A) return gr_mode_vga;
    if ((int8_t)bios_video_ega_info() < 4) return gr_mode_ega;
    if ((bios_equipment() & 0x30) == 0x30) {
        uint8_t first = port_3ba_read() & 0x80;
        int changes = 0;
        for (int i = 0; i < herc_reads; i++) {
            if ((port_3ba_read() & 0x80) != first && ++changes >= herc_changes)
                return gr_mode_hercules;
        }
        return gr_text_mode;
    }
    return gr_mode_cga;
}

// Reads the driver file whole and binds to the device it names. Result gr_load_ok or the
// negative loading codes.
static int16_t load_driver(const char* file)
{
    struct stat st;
    if (stat(file, &st) != 0) return errno == ENOENT || errno == ENOTDIR ? gr_err_no_file
                                                                         : gr_err_directory;
    if (!S_ISREG(st.st_mode)) return gr_err_no_file;
    uint16_t size = (uint16_t)(st.st_size & 0xFFFF);
    uint8_t* memory = (uint8_t*)malloc((size_t)size + driver_slack);
    if (!memory) return gr_err_memory;
    uint8_t* image = memory + ((driver_align - ((uintptr_t)memory % driver_align)) % driver_align);
    FILE* f = fopen(file, "rb");
    if (!f) {
        free(memory);
        return gr_err_read;
    }
    size_t got = fread(image, 1, size, f);
    fclose(f);
    if (got != size) {
        free(memory);
        return gr_err_read;
    }
    device_entry entry = device_bind(image, size);
    if (!entry) {
        free(memory);
        return gr_err_read;
    }
    driver_memory = memory;
    driver_size = size;
    driver = entry;
    return gr_load_ok;
}

static int16_t send_mode(int16_t mode)
{
    begin(grq_mode, 0);
    put_word(4, mode);
    return send();
}

int16_t gr_setmode(int16_t index)
{
    if (index < 0 || index >= gr_mode_count) return gr_err_read;
    if (index == gr_text_mode) return send_mode(gr_driver_text);
    const mode_entry* e = &mode_table[index];
    // An index that names no driver file is used by neither program; like an index past the
    // table it changes nothing.
    if (!e->file) return gr_err_read;
    if (e->driver != loaded_driver) {
        release_driver();
        int16_t r = load_driver(e->file);
        if (r != gr_load_ok) return r;
        loaded_driver = e->driver;
    }
    return send_mode(e->mode);
}

int16_t gr_modeinfo(mode_info* info)
{
    int16_t r = send_mode(gr_driver_info);
    int16_t words[gr_info_words];
    for (int i = 0; i < gr_info_words; i++) words[i] = driver == empty_entry ? 0 : get_word(4 + 2 * i);
    if (info) memcpy(info, words, sizeof words);
    return r;
}

int16_t gr_clear(void)
{
    begin(grq_clear, 0);
    return send();
}

int16_t gr_setrop(int16_t rule)
{
    begin(grq_rop, 0);
    put_word(4, 1);
    put_word(6, rule);
    return send();
}

int16_t gr_getrop(void)
{
    begin(grq_rop, 0);
    put_word(4, 0);
    send();
    return get_word(6);
}

static int16_t set_form(int16_t code, int16_t value)
{
    begin(code, 0);
    put_word(4, 1);
    put_word(6, value);
    return send();
}

int16_t gr_setcolor(int16_t colour)
{
    return set_form(grq_color, colour);
}

int16_t gr_setbkcolor(int16_t colour)
{
    return set_form(grq_bkcolor, colour);
}

int16_t gr_set16(int16_t value)
{
    return set_form(grq_set16, value);
}

int16_t gr_moveto(int16_t x, int16_t y)
{
    begin(grq_moveto, 0);
    put_word(4, 1);
    put_word(6, x);
    put_word(8, y);
    pos_x = x;
    pos_y = y;
    return send();
}

int16_t gr_lineto(int16_t x, int16_t y)
{
    begin(grq_lineto, 0);
    put_word(4, x);
    put_word(6, y);
    pos_x = x;
    pos_y = y;
    return send();
}

void gr_position(int16_t* x, int16_t* y)
{
    *x = pos_x;
    *y = pos_y;
}

void gr_position_put_back(int16_t x, int16_t y)
{
    pos_x = x;
    pos_y = y;
}

struct poly_send {
    int16_t answer;   // the last piece's answer
};

static void send_piece(int kind, const int16_t* xy, int n, void* ctx)
{
    poly_send* ps = (poly_send*)ctx;
    if (kind == piece_span) {
        ps->answer = gr_box(xy[0], xy[1], xy[2], xy[3], 1);
        return;
    }
    begin(kind == piece_polyline ? grq_polyline : grq_polyfill, (int16_t)n);
    for (int i = 0; i < 2 * n; i++) put_word(4 + 2 * i, xy[i]);
    ps->answer = send();
}

int16_t gr_poly(const int16_t* xy, int16_t n, int16_t fill)
{
    poly_send ps = {0};
    if (!xy || n <= 0) {
        begin(fill ? grq_polyfill : grq_polyline, 0);
        return send();
    }
    if (fill)
        split_fill(xy, n, gr_points_max, send_piece, &ps);
    else
        split_polyline(xy, n, gr_points_max, send_piece, &ps);
    return ps.answer;
}

int16_t gr_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t fill)
{
    begin(fill ? grq_boxfill : grq_box, 0);
    put_word(4, x1);
    put_word(6, y1);
    put_word(8, x2);
    put_word(10, y2);
    return send();
}

int16_t gr_setpattern(const uint16_t rows[16])
{
    begin(grq_pattern, 0);
    for (int i = 0; i < 16; i++) put_word(4 + 2 * i, rows ? (int16_t)rows[i] : -1);
    put_word(36, 1);
    put_word(38, 1);
    return send();
}

int16_t gr_outtext_n(const char* text, int16_t n)
{
    if (!text || n <= 0) {
        begin(grq_text, 0);
        return send();
    }
    int16_t answer = 0;
    int16_t x0 = pos_x, y0 = pos_y;
    for (int sent = 0; sent < n; sent += gr_text_max) {
        int count = n - sent;
        if (count > gr_text_max) count = gr_text_max;
        // Each further piece starts where the characters before it end.
        if (sent > 0) {
            gr_moveto((int16_t)(x0 + gr_char_width * sent), y0);
        }
        begin(grq_text, (int16_t)count);
        memcpy(request_block + 4, text + sent, count);
        answer = send();
    }
    return answer;
}

int16_t gr_outtext(const char* text)
{
    size_t n = text ? strlen(text) : 0;
    if (n > 0x7FFF) n = 0x7FFF;
    return gr_outtext_n(text, (int16_t)n);
}

int16_t gr_outchar(char ch)
{
    begin(grq_text, 1);
    put_word(4, (int16_t)(uint8_t)ch);
    return send();
}

int16_t gr_setfont(const void* image, int16_t height, int16_t kind)
{
    begin(grq_font, 0);
    put_address(4, image);
    put_word(8, height);
    put_word(10, kind);
    return send();
}

int16_t gr_pie(int16_t cx, int16_t cy, int16_t rx, int16_t ry, int16_t start, int16_t end,
               int16_t fill)
{
    begin(grq_pie, 0);
    put_word(4, 1);
    put_word(6, cx);
    put_word(8, cy);
    put_word(10, rx);
    put_word(12, ry);
    put_word(14, start);
    put_word(16, end);
    put_word(18, fill ? 1 : 0);
    return send();
}

int16_t gr_getimage(int16_t width, int16_t height, void* buffer)
{
    begin(grq_getimage, 0);
    put_word(4, width);
    put_word(6, height);
    put_address(10, buffer);
    return send();
}

int16_t gr_putimage(int16_t width, int16_t height, const void* buffer)
{
    begin(grq_putimage, 0);
    put_word(4, width);
    put_word(6, height);
    put_word(8, 0);
    put_address(10, buffer);
    return send();
}

int16_t gr_pixel(int16_t x, int16_t y)
{
    begin(grq_pixel, 0);
    put_word(4, x);
    put_word(6, y);
    return send();
}

// Selectors of code 36.
enum { cursor_move = 0, cursor_show = 1, cursor_hide = 2, cursor_shape = 4 };

int16_t gr_cursor_move(int16_t x, int16_t y)
{
    begin(grq_cursor, 0);
    put_word(4, cursor_move);
    put_word(6, x);
    put_word(8, y);
    return send();
}

int16_t gr_cursor_show(int16_t on)
{
    begin(grq_cursor, 0);
    put_word(4, on ? cursor_show : cursor_hide);
    return send();
}

int16_t gr_cursor_shape(const uint8_t masks[64])
{
    begin(grq_cursor, 0);
    put_word(4, cursor_shape);
    if (masks) memcpy(request_block + 6, masks, 64);
    return send();
}

int16_t gr_set39(int16_t a, int16_t b)
{
    begin(grq_set39, 0);
    put_word(4, a);
    put_word(6, b);
    return send();
}

void gr_bind_entry(device_entry entry, int16_t driver_number)
{
    release_driver();
    if (entry) {
        driver = entry;
        loaded_driver = driver_number;
    }
}

int16_t gr_loaded_driver(void)
{
    return loaded_driver;
}
