/*
 * drvline's DOS layer: getenv.
 * SPDX-License-Identifier: ISC
 */
#ifndef DOS_STDLIB_H
#define DOS_STDLIB_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * The value lives in the environment's own segment, so the pointer is a
 * far one: segment in the high word, offset in the low word. Near pointers
 * have a zero high word. The string calls take either; do not dereference
 * it directly.
 */
char *getenv(const char *name);

#ifdef __cplusplus
}
#endif

#endif
