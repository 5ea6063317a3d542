# Changes a maintainer might make to a.cpp, valid C in its shape: each is
# built for Linux and for DOS in one tree, and both programs are run on
# the same environments, DRVLINE.COM on an emulated x86 (count.py) in a
# block of exactly the memory its map says it needs, with the interrupts'
# bytes below its stack. Each either prints what drvline
# prints on Linux, on standard output and on standard error, byte for
# byte but for the CR LF, with the same exit status; or, where DOS
# cannot serve it, is refused by the build in a line that names a.cpp's
# line and says why, and never by as86 or ld86.
# SPDX-License-Identifier: ISC
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

set(src "${work}/src")
set(dir "${work}/build")
copy_sources("${src}" 022)
file(READ "${SRC}/a.cpp" a)
set(count "${SRC}/tests/emulators/count.py")
# The environments: the typical value, none, a long one; another variable
# beside it, for a second getenv.
set(envs "A220 I5 D1 H5 P330 T6" "" "H5 I7 T6 "
	"                                                            A330 D3")
set(other "COMSPEC=C:\\COMMAND.COM")
run("${dir}.log" ${CMAKE_COMMAND} -S "${src}" -B "${dir}")

# a.cpp with FIND replaced by REPLACE built and run as above: SAYS is the
# refusal's reason, or empty for a change that must build and run. The
# list more_envs, where set, holds further values to run it on; before,
# where set, functions to put before main.
function(change name find replace says)
	set(base "${a}")
	if(DEFINED before)
		# The change is in a.cpp with BEFORE put in before main.
		string(REPLACE "\nint main()" "\n${before}\nint main()" base "${a}")
		file(WRITE "${src}/a.cpp" "${base}")
		set(SRC "${src}")
	endif()
	build_changed("${src}" a.cpp "${find}" "${replace}" "${dir}"
		"drvline;drvline-com" out rc)
	file(WRITE "${src}/a.cpp" "${a}")
	string(FIND "${base}" "${find}" at)
	string(REPLACE "${find}" "${replace}" changed "${base}")
	if(out MATCHES "as86 |ld86 ")
		message(FATAL_ERROR "${name}: as86 or ld86 failed:\n${out}")
	endif()
	if(NOT says STREQUAL "")
		# The refusal names a line from main's first, or the change's if
		# that comes before it, to the change's last.
		string(FIND "${changed}" "int main(" first)
		if(at LESS first)
			set(first ${at})
		endif()
		if(DEFINED before)
			string(FIND "${changed}" "${before}" first)
		endif()
		string(SUBSTRING "${changed}" 0 ${first} before)
		string(REGEX MATCHALL "\n" nl "${before}")
		list(LENGTH nl first)
		math(EXPR first "${first} + 1")
		string(LENGTH "${replace}" n)
		math(EXPR n "${at} + ${n}")
		string(SUBSTRING "${changed}" 0 ${n} before)
		string(REGEX MATCHALL "\n" nl "${before}")
		list(LENGTH nl last)
		if(NOT replace MATCHES "\n$")
			math(EXPR last "${last} + 1") # the line it ends in
		endif()
		if(rc EQUAL 0 OR NOT out MATCHES "a\\.cpp:([0-9]+): [^\n]*${says}")
			message(FATAL_ERROR "${name}: not refused for ${says}, but "
				"exited ${rc}:\n${out}")
		endif()
		if(CMAKE_MATCH_1 LESS first OR CMAKE_MATCH_1 GREATER last)
			message(FATAL_ERROR "${name}: the refusal names line "
				"${CMAKE_MATCH_1}, not one of ${first} to ${last}:\n${out}")
		endif()
		return()
	endif()
	if(NOT rc EQUAL 0)
		message(FATAL_ERROR "${name}: the build failed:\n${out}")
	endif()
	foreach(e IN LISTS envs more_envs ITEMS unset)
		if(e STREQUAL "unset")
			set(vars "${other}")
		else()
			set(vars "BLASTER=${e}" "${other}")
		endif()
		execute_process(COMMAND env -i ${vars} "${dir}/drvline"
			OUTPUT_FILE "${dir}/linux.out" ERROR_FILE "${dir}/linux.err"
			RESULT_VARIABLE linux_rc)
		execute_process(COMMAND "${count}" --irq
			"--exact=${dir}/DRVLINE.map" "--stdout=${dir}/dos.out"
			"--stderr=${dir}/dos.err" "${dir}/DRVLINE.COM" ${vars}
			OUTPUT_VARIABLE st RESULT_VARIABLE count_rc)
		if(count_rc EQUAL 77)
			skip("${st}")
		endif()
		# In hex, for CMake drops CRs: Linux's LFs as DOS's CR LF.
		set(same TRUE)
		foreach(f out err)
			file(READ "${dir}/linux.${f}" linux HEX)
			string(REGEX MATCHALL ".." bytes "${linux}")
			list(TRANSFORM bytes REPLACE "^0a$" "0d0a")
			list(JOIN bytes "" linux)
			file(READ "${dir}/dos.${f}" dos HEX)
			if(NOT dos STREQUAL linux)
				set(same FALSE)
			endif()
		endforeach()
		string(REGEX MATCH "exit ([0-9]+)" x "${st}")
		if(NOT count_rc EQUAL 0 OR NOT same OR
				NOT CMAKE_MATCH_1 EQUAL linux_rc OR
				NOT st MATCHES "past_block 0\nbelow_block 0\n")
			file(READ "${dir}/linux.out" linux)
			file(READ "${dir}/linux.err" err)
			message(FATAL_ERROR "${name}, BLASTER \"${e}\": Linux printed "
				"\"${linux}\" and \"${err}\", exit ${linux_rc}; DOS:\n${st}")
		endif()
	endforeach()
endfunction()

set(lookup [[	if ((v = getenv("BLASTER")) == NULL)
		v = "";
]])
set(copy [[	strcpy(buf, v);
]])
set(scan [[	pbuf = dbuf = ibuf = "";]])
set(decl [[	const char *pbuf, *dbuf, *ibuf, **vp, *v;
]])

change(as-it-is "${copy}" "${copy}" "")
change(test-around "${lookup}" [[	if ((v = getenv("BLASTER")) != NULL) {
		if (strlen(v) >= sizeof buf)
			return 2;
		strcpy(buf, v);
	} else
		buf[0] = '\0';
	v = buf;
]] "")
change(conditional "${lookup}" [[	v = getenv("BLASTER");
	v = v != NULL ? v : "";
]] "")
change(conditional-source "${copy}"
	[[	strcpy(buf, v != NULL ? v : "");
]] "")
change(static-pointer "${decl}" [[	const char *pbuf, *dbuf, *ibuf, **vp;
	static const char *v;
]] "")
change(register-pointer "${decl}" [[	const char *pbuf, *dbuf, *ibuf, **vp;
	register const char *v;
]] "")
change(read-back "${copy}" [[	strcpy(buf, v);
	v = buf;
	if (*v == '\0')
		buf[0] = '\0';
]] "")
change(read-by-hand "${copy}" [[	for (cp = buf, xp = (char *)v; (*cp++ = *xp++) != '\0';)
		;
]] "")
change(second-getenv "${copy}" [[	(void)getenv("COMSPEC");
	(void)getenv("BLASTER");
	strcpy(buf, v);
]] "")
change(printed "${copy}" [[	strcpy(buf, v);
	printf("%s", v);
	printf("$FFFFFFFFFFFF0001 ");
]] "")
change(backward-goto "${scan}" [[	xp = buf;
again:
	if (*xp != '\0' && *xp++ != 'A')
		goto again;
	pbuf = dbuf = ibuf = "";]] "")
# An else part around 100 bytes long, where bcc picks a long branch that
# as86 finds could be short: one of these lengths has it.
foreach(n RANGE 14 22)
	string(REPEAT "\t\txp = xp + 1;\n" ${n} more)
	change(long-else-${n} "${scan}" "\tif (*buf == '\\0')
		xp = buf;
	else {
		xp = buf;
${more}	}
${scan}" "")
endforeach()
change(through-a-pointer "${lookup}" [[	{
		char *(*get)(const char *) = getenv;
		if ((v = get("BLASTER")) == NULL)
			v = "";
	}
]] "")
change(read-before-set "${lookup}" [[	v = NULL;
	for (cp = buf; v == NULL; cp++) {
		if (cp != buf && v == NULL)
			v = "";
		if (cp == buf && (v = getenv("BLASTER")) == NULL)
			v = "";
	}
]] "")
change(in-an-array "${lookup}" [[	{
		const char *slot[3];
		int k = 2;
		slot[k] = getenv("BLASTER");
		v = slot[3 - k + 1] != NULL ? slot[k] : "";
	}
]] "")
change(locals-past-32k "${decl}" [[	const char *pbuf, *dbuf, *ibuf, **vp, *v;
	char more[8192];
]] "locals take more than the 32 KiB")
# Dense switches, which bcc compiles to a table of code addresses.
change(digit-switch [[		for (xp = cp + 1; *xp >= '0' && *xp <= '9'; xp++)
			;
]] [[		for (xp = cp + 1;; xp++) {
			switch (*xp) {
			case '0': case '1': case '2': case '3': case '4':
			case '5': case '6': case '7': case '8': case '9':
				continue;
			}
			break;
		}
]] "")
change(letter-switch [[		case 'D': vp = &dbuf; break;
]] [[		case 'B': case 'C': case 'E': case 'F': case 'G': case 'H':
			continue;
		case 'D': vp = &dbuf; break;
]] "")
# A status of 2 that has nothing to do with memory, and standard error.
change(status-two [[	return ferror(stdout) || fclose(stdout) != 0;
]] [[	if (*ibuf == '\0') {
		fputs("no I\n", stderr);
		return 2;
	}
	return ferror(stdout) || fclose(stdout) != 0;
]] "")
# What the DOS layer has not: refused, naming the line.
change(missing-function "${copy}" [[	strcpy(buf, v);
	puts(v);
]] "puts is not in the DOS layer; it has getenv")
change(missing-fprintf "${copy}" [[	strcpy(buf, v);
	fprintf(stderr, "%s", v);
]] "fprintf is not in the DOS layer")
change(long-arithmetic "${copy}" [[	strcpy(buf, v);
	{
		long n = strlen(v);
		if (n * n > 1000000L)
			return 3;
	}
]] "long arithmetic \\(bcc's l[a-z]+\\) is not in the DOS layer")
change(main-arguments "int main()" "int main(int argc, char **argv)"
	"main's arguments are not in the DOS layer")
change(missing-header "#include <string.h>\n"
	"#include <string.h>\n#include <ctype.h>\n"
	"the DOS layer has no such header")
# printf's conversions, flags, widths and precisions, as glibc prints them,
# for values that an int of 16 bits holds, and longs.
change(printf-formats "	putchar('\\n');\n" [[	printf("[%d|%i|%u|%o|%x|%X|%c|%s|%%]",
	    -42, 42, 42u, 42, 255, 255, 'q', "str");
	printf("[%5d|%-5d|%05d|%+d|% d|%+5d|%-+5d|% 05d|%-05d|%+ d]", 42, 42,
	    -42, 42, 42, -42, 42, 42, 4, 5);
	printf("[%.3d|%.0d|%5.3d|%-8.4x|%05.2d|%.0u|%3.0d]", 7, 0, -7, 255,
	    3, 0u, 0);
	printf("[%#o|%#x|%#X|%#.0o|%#5x|%#08x|%#.3o|%#o|%#x]", 8, 255, 255, 0,
	    0, 26, 8, 0, 0);
	printf("[%*d|%-*d|%.*d|%*.*s|%.2s|%10s|%-10s|%.0s]", 6, 42, 6, 42, 4,
	    5, 5, 3, "abcdef", "xyz", "hi", "hi", "gone");
	printf("[%*d|%.*d|%c%c|%5c|%-3c|%%5]", -6, 42, -3, 42, 'a', 'b',
	    'z', 'y');
	printf("[%u|%d|%d|%x|%o|%X]", 65535u, 32767, -32767 - 1, 0, 0, 48879u);
	printf("[%ld|%lu|%lx|%lX|%lo|%li|%+ld|%08ld|%-9ld|%.7ld]", -70000L,
	    70000UL, 0x12345L, 0xABCDEFL, 70000L, -1L, 5L, -123L, 99L, 12345L);
	printf("[%hd|%hu|%hx|%hi]", 42, 42, 42, -5);
	printf("[%d]", printf("%5s|%-3d", "ab", 7));
	putchar('\n');
]] "")
change(computed-format [[	if (*pbuf != '\0')
		printf("/P%s ", pbuf);
]] [[	{
		const char *f = *pbuf != '\0' ? "/P%s " : "%.0s";
		printf(f, pbuf);
	}
]] "")
# getenv for each field: one copy for them all.
string(REPEAT "A1 " 3000 fields)
set(more_envs "${fields}I5")
change(getenv-each-field "		case 'A': vp = &pbuf; break;\n"
	"		case 'A': vp = &pbuf; (void)getenv(\"BLASTER\"); break;\n" "")
unset(more_envs)
# Helpers: a large frame below main's, and recursion, which has no bound.
set(before [[static int first(const char *s)
{
	char tmp[3000];
	tmp[2999] = *s;
	strcpy(tmp, s);
	return tmp[0] == 'A';
}
]])
change(large-helper "${copy}" [[	strcpy(buf, v);
	if (first(buf) && *v == '\0')
		return 3;
]] "")
set(before [[static char *skip(char *s)
{
	return *s == ' ' ? skip(s + 1) : s;
}
]])
change(recursion "${copy}" [[	strcpy(buf, skip((char *)v));
]] "a call that can come back to itself")
set(before [[static int deep(const char *s)
{
	char tmp[9000];
	strcpy(tmp, s);
	return tmp[0];
}
]])
change(chain-too-deep "${copy}" [[	strcpy(buf, v);
	(void)deep(buf);
]] "main and what it calls take [0-9]+ bytes of stack, more than")
unset(before)

# C's / and % on int and unsigned, which bcc leaves to helpers, at the
# edges of 16 bits and on both signs.
set(before [[static int num[] = { -32767 - 1, 32767, -7, 7, 0, 1, -1, 100 };
static int den[] = { 7, -7, 3, -3, 32767, -32767 - 1, 1, 2 };
static unsigned unum[] = { 65535u, 32768u, 7u, 0u, 1u, 65534u, 100u, 3u };
static unsigned uden[] = { 7u, 65535u, 3u, 32768u, 1u, 2u, 255u, 65534u };
]])
change(division "	putchar('\\n');\n" [[	for (cp = buf; cp < buf + 8; cp++) {
		int k = (int)(cp - buf) + (*buf == 'Z');
		printf("[%d %d %d %u %u]", num[k] % den[k], num[k] / den[k],
		    num[7 - k] % den[k], unum[k] / uden[k], unum[k] % uden[k]);
	}
	putchar('\n');
]] "")
unset(before)
# A table of functions in static data: what they take is on the stack,
# and a call that can come back through it is refused.
set(before [[static void port(const char *s)
{
	char tmp[1600];
	strcpy(tmp, s);
	printf("/P%s ", tmp);
}
static void (*const out[])(const char *) = { port };
]])
change(table-of-functions [[		printf("/P%s ", pbuf);
]] [[		out[0](pbuf);
]] "")
set(before [[static void skip(const char *s);
static void (*const next[])(const char *) = { skip };
static void skip(const char *s)
{
	if (*s == 'A')
		next[0](s + 1);
}
]])
change(recursion-through-table "${copy}" [[	strcpy(buf, v);
	skip(buf);
]] "a call that can come back to itself")
unset(before)
# A file-scope static, which bcc writes as its own kind of storage.
set(before "static int seen;\n")
change(file-scope-static "${copy}" [[	strcpy(buf, v);
	seen = *buf == 'A';
	if (seen)
		printf("A ");
]] "")
unset(before)
# Bytes past 7Fh: plain char is unsigned on every build.
string(ASCII 233 e)
set(more_envs "A220 ${e} D1 I5" "${e}A1")
change(high-bytes [[	for (cp = buf; *cp != '\0'; cp++) {
]] [[	for (cp = buf; *cp != '\0'; cp++) {
		if (*cp < ' ')
			break;
		if (*cp > '~')
			printf("[%d]", *cp);
]] "")
unset(more_envs)
# main's closing brace, with what the last expression left in AX.
change(no-return [[	return ferror(stdout) || fclose(stdout) != 0;
]] [[	fclose(stdout);
	cp = buf + 10;
]] "")
# What the layer has not, refused at the line where it stands.
change(printf-n [[		printf("/P%s ", pbuf);
]] [[		printf("/P%s %n", pbuf, (int *)&vp);
]] "printf's %n is not in the DOS layer")
change(printf-p [[		printf("/P%s ", pbuf);
]] [[		printf("/P%p ", (void *)pbuf);
]] "printf's %p is not in the DOS layer")
change(printf-f [[		printf("/P%s ", pbuf);
]] [[		printf("/P%5.1f ", 2.5);
]] "printf's %f is not in the DOS layer")
change(for-clause [[	for (cp = buf; *cp != '\0'; cp++) {
]] [[	for (cp = buf; *cp != '\0'; cp = strpbrk(cp, " ")) {
]] "strpbrk is not in the DOS layer")
change(floating-point "${copy}" [[	strcpy(buf, v);
	{
		double d = strlen(v);
		if (d * 2.5 > 1e9)
			return 3;
	}
]] "floating point is not in the DOS layer")
set(before [[static int big(const char *s)
{
	char tmp[33000];
	strcpy(tmp, s);
	return tmp[0];
}
]])
change(static-locals-past-32k "${copy}" [[	strcpy(buf, v);
	(void)big(buf);
]] "big's locals take more than the 32 KiB")
set(before "static char table[9000];\n")
change(array-past-segment "${copy}" [[	strcpy(buf, v);
	strcpy(table, v);
]] "table, 9000 bytes, is the most")
unset(before)

# A format made at run time that reaches a conversion the layer has not:
# DRVLINE.COM ends with errorlevel 3 and says so, printing nothing else.
build_changed("${src}" a.cpp "${copy}" [[	strcpy(buf, v);
	{
		const char *f = *v != '\0' ? "%p" : "%s";
		printf(f, buf);
	}
]] "${dir}" drvline-com out rc)
if(NOT rc EQUAL 0)
	message(FATAL_ERROR "a computed %p: the build failed:\n${out}")
endif()
execute_process(COMMAND "${count}" --irq "--exact=${dir}/DRVLINE.map"
	"--stdout=${dir}/dos.out" "--stderr=${dir}/dos.err" "${dir}/DRVLINE.COM"
	"BLASTER=A220" OUTPUT_VARIABLE st RESULT_VARIABLE count_rc)
file(READ "${dir}/dos.out" dos_out)
file(READ "${dir}/dos.err" dos_err)
if(NOT count_rc EQUAL 0 OR NOT st MATCHES "exit 3\n" OR
		NOT dos_out STREQUAL "" OR
		NOT dos_err MATCHES "^printf: a conversion not in the DOS layer\r?\n$")
	message(FATAL_ERROR "a computed %p: \"${dos_out}\", \"${dos_err}\":\n${st}")
endif()
