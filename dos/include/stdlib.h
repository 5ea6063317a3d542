/*
 * drvline's DOS layer: getenv.
 * SPDX-License-Identifier: ISC
 */
#ifndef DOS_STDLIB_H
#define DOS_STDLIB_H

#include <stddef.h>

/*
 * The value stays in the environment's own segment, which a near pointer
 * cannot reach: the pointer returned stands for it. The string calls take
 * it as a source; do not read through it directly.
 */
char *getenv(const char *name);

#endif
