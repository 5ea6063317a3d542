/*
 * drvline's DOS layer: strlen and strcpy.
 * SPDX-License-Identifier: ISC
 */
#ifndef DOS_STRING_H
#define DOS_STRING_H

#include <stddef.h>

size_t strlen(const char *s);
char *strcpy(char *dst, const char *src);

#endif
