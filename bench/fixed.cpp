/*
 * bench/run's yardstick: the line that drvline prints for the typical
 * value, printed as drvline prints it, through the same C library (on DOS,
 * the same layer) and with its close checked, but with nothing looked up,
 * copied or scanned. In block comments, as a.cpp, for the DOS build.
 * SPDX-License-Identifier: ISC
 */
#include <stdio.h>

int main()
{
	static char p[] = "220", d[] = "1", i[] = "5";

	printf("DRIVERS\\CARDTUNE.EXE ");
	printf("/P%s ", p);
	printf("/D%s ", d);
	printf("/I%s ", i);
	putchar('\n');
	if (ferror(stdout) || fclose(stdout) != 0)
		return 1;
	return 0;
}
