// Standard output in code page 866: where the locale asks for UTF-8, stdout becomes a stream
// that converts each byte to UTF-8 on its way to file descriptor 1. Files opened by the
// programs are not touched. Called by pc_start. The C libraries that cannot put a stream of
// their own in place of stdout (a web page's, whose console takes UTF-8 text) keep it as it is.
#include "platform/console.h"

#include <errno.h>
#include <langinfo.h>
#include <locale.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include "base/cp866.h"

#ifdef __GLIBC__
static int console_converting;

// Writes all n bytes to descriptor 1. Result 0, or -1.
static int write_all(const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(1, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        p += w;
        n -= (size_t)w;
    }
    return 0;
}

static ssize_t console_write(void*, const char* buf, size_t size) {
    // A code-page-866 byte takes at most 3 bytes of UTF-8: 256 bytes fit in 769.
    const size_t chunk = 256;
    char out[3 * chunk + 1];
    for (size_t i = 0; i < size; i += chunk) {
        size_t n = size - i < chunk ? size - i : chunk;
        int len = cp866_to_utf8(buf + i, n, out, sizeof out);
        if (len < 0 || write_all(out, (size_t)len) != 0) return -1;
    }
    return (ssize_t)size;
}

// 1 when the environment's locale uses UTF-8. The program's own locale stays "C".
static int locale_is_utf8(void) {
    const char* old = setlocale(LC_CTYPE, NULL);
    char saved[64];
    snprintf(saved, sizeof saved, "%s", old ? old : "C");
    int utf8 = 0;
    if (setlocale(LC_CTYPE, "")) {
        const char* cs = nl_langinfo(CODESET);
        utf8 = cs && (strcasecmp(cs, "UTF-8") == 0 || strcasecmp(cs, "utf8") == 0);
    }
    setlocale(LC_CTYPE, saved);
    return utf8;
}

void console_start(void) {
    if (console_converting || !locale_is_utf8()) return;
    cookie_io_functions_t io;
    memset(&io, 0, sizeof io);
    io.write = console_write;
    fflush(stdout);
    FILE* f = fopencookie(NULL, "w", io);
    if (!f) return;
    setvbuf(f, NULL, isatty(1) ? _IOLBF : _IOFBF, BUFSIZ);
    stdout = f;
    console_converting = 1;
}
#else
void console_start(void) {}
#endif
