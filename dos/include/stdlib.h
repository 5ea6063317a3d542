/*
 * drvline's DOS layer: getenv.
 * SPDX-License-Identifier: ISC
 */
#ifndef DOS_STDLIB_H
#define DOS_STDLIB_H

#include <stddef.h>

/*
 * The value stays in the environment's own segment, which a near pointer
 * cannot reach: the pointer returned stands for it, and for the last value
 * looked up. The string calls take it as a source, and nothing else may
 * read through it: the build refuses a program that calls getenv twice or
 * uses the pointer for more than a test against NULL, strlen's string or
 * strcpy's source.
 */
char *getenv(const char *name);

#endif
