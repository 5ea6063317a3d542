/* SPDX-License-Identifier: ISC */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/*
 * The longest value the host can hand to a program, and where its copy
 * lives. Linux caps one environment string at 32 pages, 2 MiB with 64 KiB
 * pages: too much for a stack, so the copy is static, and what a shorter
 * value leaves unused costs nothing. The DOS build passes its own cap,
 * 28 KiB, and an empty ENVBUF: there the copy is on the stack, which
 * nothing has to clear. Comments stay in this form: the DOS build's
 * preprocessor knows no other.
 */
#ifndef ENVMAX
#define ENVMAX 2097152
#endif
#ifndef ENVBUF
#define ENVBUF static
#endif

/*
 * Print the command that starts the sound driver with the card's port,
 * DMA channel and interrupt from BLASTER, as in "A220 I5 D1 H5 P330 T6".
 * Each key letter takes the decimal digits that follow it; the character
 * that ends those digits is consumed. Exit 1 if the line was not written
 * in full or closing standard output failed, 2 if the value does not fit
 * in memory.
 */
int main()
{
	const char *pbuf, *dbuf, *ibuf, **vp, *v;
	char *cp, *xp;
	ENVBUF char buf[ENVMAX];

	if ((v = getenv("BLASTER")) == NULL)
		v = "";
	if (strlen(v) >= sizeof buf) {
		fputs("Not enough memory\n", stderr);
		return 2;
	}
	strcpy(buf, v);

	pbuf = dbuf = ibuf = "";
	for (cp = buf; *cp != '\0'; cp++) {
		switch (*cp) {
		case 'A': vp = &pbuf; break;
		case 'D': vp = &dbuf; break;
		case 'I': vp = &ibuf; break;
		default: continue;
		}
		for (xp = cp + 1; *xp >= '0' && *xp <= '9'; xp++)
			;
		*vp = cp + 1;
		cp = *xp == '\0' ? xp - 1 : xp;
		*xp = '\0';
	}

	printf("DRIVERS\\CARDTUNE.EXE ");
	if (*pbuf != '\0')
		printf("/P%s ", pbuf);
	if (*dbuf != '\0')
		printf("/D%s ", dbuf);
	if (*ibuf != '\0')
		printf("/I%s ", ibuf);
	putchar('\n');
	return ferror(stdout) || fclose(stdout) != 0;
}
