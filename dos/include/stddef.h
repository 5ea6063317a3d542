/*
 * drvline's DOS layer: size_t and NULL, as a.cpp needs them.
 * SPDX-License-Identifier: ISC
 */
#ifndef DOS_STDDEF_H
#define DOS_STDDEF_H

typedef __SIZE_TYPE__ size_t;

#ifdef __cplusplus
#define NULL __null
#else
#define NULL ((void *)0)
#endif

#endif
