// A small program over the platform for the process tests: opens the window (or runs
// headless), draws a frame, and reads keys through the BIOS keyboard, printing each one.
//   platform_probe keys N     print "ready", then N lines "CHAR SCAN SHIFT" of keys read
//   platform_probe console    write code-page-866 text to standard output
//   platform_probe tone F D   set the graphics mode and sound one speaker tone
//   platform_probe work FILE N  print "ready", write N lines to FILE with drawing between them,
//                             end it with "end", print "written", then wait for a key
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/bios.h"
#include "platform/ega_device.h"
#include "platform/pc.h"
#include "platform/speaker.h"

static void request(int code, int a, int b, int c, int d, int e) {
    uint8_t block[200] = {0};
    const int w[6] = {code, 0, a, b, c, d};
    for (int i = 0; i < 6; i++) {
        block[2 * i] = (uint8_t)(w[i] & 0xFF);
        block[2 * i + 1] = (uint8_t)((w[i] >> 8) & 0xFF);
    }
    block[12] = (uint8_t)(e & 0xFF);
    block[13] = (uint8_t)((e >> 8) & 0xFF);
    ega_request(block);
}

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    int r = pc_start("platform_probe");
    if (r != 0) return r;
    if (strcmp(argv[1], "console") == 0) {
        printf("\x84\xa0 \x8f\xe0\xae\xa1\xa0\n");  // "Да Проба" in code page 866
        pc_stop();
        return 0;
    }
    if (strcmp(argv[1], "tone") == 0 && argc == 4) {
        request(0, 1, 0, 0, 0, 0);
        speaker_tone(atoi(argv[2]), atoi(argv[3]));
        pc_stop();
        return 0;
    }
    if (strcmp(argv[1], "work") == 0 && argc == 4) {
        request(0, 1, 0, 0, 0, 0);
        printf("ready\n");
        fflush(stdout);
        FILE* f = fopen(argv[2], "w");
        if (!f) return 2;
        int n = atoi(argv[3]);
        for (int i = 0; i < n; i++) {
            fprintf(f, "line %d\n", i);
            request(5, 1, (i % 15) + 1, 0, 0, 0);
            request(11, 10 + i % 600, 10, 40 + i % 600, 40, 0);
            usleep(20000);
        }
        fprintf(f, "end\n");
        fclose(f);
        printf("written\n");
        fflush(stdout);
        uint8_t ch, scan;
        bios_key_read(&ch, &scan);
        pc_stop();
        return 0;
    }
    if (strcmp(argv[1], "keys") != 0 || argc < 3) return 2;
    int n = atoi(argv[2]);
    request(0, 1, 0, 0, 0, 0);          // graphics mode 1
    request(5, 1, 14, 0, 0, 0);         // colour 14
    request(10, 10, 10, 629, 339, 0);   // frame
    printf("ready\n");
    fflush(stdout);
    for (int i = 0; i < n; i++) {
        uint8_t ch, scan;
        bios_key_read(&ch, &scan);
        printf("%d %d %d\n", ch, scan, bios_shift_state() & 0x7F);
        fflush(stdout);
        request(5, 1, (i % 15) + 1, 0, 0, 0);
        request(11, 20 + 10 * i, 20, 28 + 10 * i, 28, 0);
    }
    request(0, 0, 0, 0, 0, 0);          // text mode
    pc_stop();
    return 0;
}
