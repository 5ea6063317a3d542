/*
 * drvline's DOS layer: getenv.
 * SPDX-License-Identifier: ISC
 */
#ifndef DOS_STDLIB_H
#define DOS_STDLIB_H

#include <stddef.h>

/*
 * The value, copied into the program's segment with its name: a name
 * asked for again gets the same copy. Where there is no room for it,
 * the program ends with "Not enough memory" and errorlevel 2.
 */
char *getenv(const char *name);

#endif
