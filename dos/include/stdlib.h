/*
 * drvline's DOS layer: getenv.
 * SPDX-License-Identifier: ISC
 */
#ifndef DOS_STDLIB_H
#define DOS_STDLIB_H

#include <stddef.h>

/*
 * A copy of the value, of its own at each call, in the program's segment;
 * where there is no room for it, the program ends with "Not enough
 * memory" and errorlevel 2.
 */
char *getenv(const char *name);

#endif
