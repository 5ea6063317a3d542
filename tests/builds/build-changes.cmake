# Changes a maintainer might make to a.cpp, valid C in its shape: each is
# built for Linux and for DOS in one tree, and both programs are run on
# the same environments, DRVLINE.COM on an emulated x86 (count.py). Each
# either prints what drvline prints on Linux, byte for byte but for the
# CR LF, with the same exit status; or, where DOS cannot serve it, is
# refused by the build in a line that names a.cpp's line and says why,
# and never by as86 or ld86.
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
# refusal's reason, or empty for a change that must build and run.
function(change name find replace says)
	build_changed("${src}" a.cpp "${find}" "${replace}" "${dir}"
		"drvline;drvline-com" out rc)
	string(FIND "${a}" "${find}" at)
	string(REPLACE "${find}" "${replace}" changed "${a}")
	if(out MATCHES "as86 |ld86 ")
		message(FATAL_ERROR "${name}: as86 or ld86 failed:\n${out}")
	endif()
	if(NOT says STREQUAL "")
		# The refusal names a line from main's first to the change's last.
		string(FIND "${changed}" "int main()" first)
		string(SUBSTRING "${changed}" 0 ${first} before)
		string(REGEX MATCHALL "\n" nl "${before}")
		list(LENGTH nl first)
		math(EXPR first "${first} + 1")
		string(LENGTH "${replace}" n)
		math(EXPR n "${at} + ${n}")
		string(SUBSTRING "${changed}" 0 ${n} before)
		string(REGEX MATCHALL "\n" nl "${before}")
		list(LENGTH nl last)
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
	foreach(e IN LISTS envs ITEMS unset)
		if(e STREQUAL "unset")
			set(vars "${other}")
		else()
			set(vars "BLASTER=${e}" "${other}")
		endif()
		execute_process(COMMAND env -i ${vars} "${dir}/drvline"
			OUTPUT_FILE "${dir}/linux.out" RESULT_VARIABLE linux_rc)
		execute_process(COMMAND "${count}" "--stdout=${dir}/dos.out"
			"${dir}/DRVLINE.COM" ${vars} OUTPUT_VARIABLE st
			RESULT_VARIABLE count_rc)
		if(count_rc EQUAL 77)
			skip("${st}")
		endif()
		# In hex, for CMake drops CRs: Linux's LFs as DOS's CR LF.
		file(READ "${dir}/linux.out" linux HEX)
		string(REGEX MATCHALL ".." bytes "${linux}")
		list(TRANSFORM bytes REPLACE "^0a$" "0d0a")
		list(JOIN bytes "" linux)
		file(READ "${dir}/dos.out" dos HEX)
		string(REGEX MATCH "exit ([0-9]+)" x "${st}")
		if(NOT count_rc EQUAL 0 OR NOT dos STREQUAL linux OR
				NOT CMAKE_MATCH_1 EQUAL linux_rc)
			file(READ "${dir}/linux.out" linux)
			message(FATAL_ERROR "${name}, BLASTER \"${e}\": Linux printed "
				"\"${linux}\", exit ${linux_rc}; DOS:\n${st}")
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
