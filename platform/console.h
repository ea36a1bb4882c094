// Standard output in code page 866: the programs write code page 866; where the terminal's
// locale is UTF-8 the console shows it converted. Files are never converted.
#ifndef KELVO_PLATFORM_CONSOLE_H
#define KELVO_PLATFORM_CONSOLE_H

// Puts the converting stream in place of stdout when the locale asks for UTF-8. Called by
// pc_start; safe to call again.
void console_start(void);

#endif
