// Preloaded into drvline by the Linux tests: getenv("BLASTER") answers
// with the bytes of the file that BLASTER_FILE names, so that a test can
// hand the program a value longer than this kernel passes. Every other
// name is looked up as usual.
// SPDX-License-Identifier: ISC
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

char *lookup(const char *name)
{
	size_t n = strlen(name);
	for (char **e = environ; *e != nullptr; e++)
		if (strncmp(*e, name, n) == 0 && (*e)[n] == '=')
			return *e + n + 1;
	return nullptr;
}

char *from_file(const char *path)
{
	FILE *f = fopen(path, "rb");
	if (f == nullptr)
		return nullptr;
	fseek(f, 0, SEEK_END);
	long n = ftell(f);
	rewind(f);
	char *v = static_cast<char *>(malloc((size_t)n + 1));
	if (v != nullptr && fread(v, 1, (size_t)n, f) == (size_t)n) {
		v[n] = '\0';
	} else {
		free(v);
		v = nullptr;
	}
	fclose(f);
	return v;
}

} // namespace

extern "C" char *getenv(const char *name) noexcept
{
	static char *blaster;
	const char *file;
	if (strcmp(name, "BLASTER") != 0 ||
	    (file = lookup("BLASTER_FILE")) == nullptr)
		return lookup(name);
	if (blaster == nullptr)
		blaster = from_file(file);
	return blaster;
}
