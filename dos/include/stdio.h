/*
 * drvline's DOS layer: the part of standard output a.cpp uses.
 * SPDX-License-Identifier: ISC
 */
#ifndef DOS_STDIO_H
#define DOS_STDIO_H

#include <stddef.h>

#define EOF (-1)

typedef struct FILE FILE;
extern FILE __stdout;
#define stdout (&__stdout)
#define stderr ((FILE *)2)

/* Standard output only, in text mode; printf knows %s. */
int printf(const char *fmt, ...);
int putchar(int c);
/* To stdout, buffered, or to stderr, at once; "\n" as CR LF */
int fputs(const char *s, FILE *f);
/* Writes out the buffer and has DOS commit the handle, which stays open:
   0, or EOF once output was lost, before or now. */
int fclose(FILE *f);

/* 0, or -1 once output was lost */
extern char __oerr;
#define ferror(f) (__oerr)

#endif
