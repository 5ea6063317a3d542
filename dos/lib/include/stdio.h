/*
 * drvline's DOS layer: standard output, buffered, and standard error, in
 * text mode ("\n" written as CR LF). The layer is this header,
 * stdlib.h, string.h and stddef.h: the DOS build refuses a call to
 * anything else, naming a.cpp's line.
 * SPDX-License-Identifier: ISC
 */
#ifndef DOS_STDIO_H
#define DOS_STDIO_H

#include <stddef.h>

#define EOF (-1)

/* A stream: stdout or stderr, to name, not to look into. */
typedef struct FILE FILE;
extern FILE __stdout;
#define stdout (&__stdout)
#define stderr ((FILE *)2)

/*
 * C89's, to stdout: the conversions d i u o x X c s %, the flags - + space
 * # 0, a width and a precision, either as *, and h and l before the
 * integer conversions (int is 16 bits, long 32). The build links the
 * whole of it only where a format is not a literal of %s and %% alone.
 */
int printf(const char *fmt, ...);
int putchar(int c);
/* To stdout, or to stderr at once. */
int fputs(const char *s, FILE *f);
/* Writes out the buffer and has DOS commit the handle, which stays open:
   0, or EOF once output was lost, before or now. */
int fclose(FILE *f);

/* Not 0 once output to stdout was lost. */
extern char __oerr;
#define ferror(f) (__oerr)

#endif
