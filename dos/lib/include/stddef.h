/*
 * drvline's DOS layer: size_t and NULL, as a.cpp needs them, for bcc.
 * bcc's compiler knows no const: it goes, here, before a.cpp uses it.
 * SPDX-License-Identifier: ISC
 */
#ifndef DOS_STDDEF_H
#define DOS_STDDEF_H

#define const

typedef unsigned size_t;

#define NULL ((void *)0)

#endif
