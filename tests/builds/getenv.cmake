# Changes to a.cpp that build, and are right on Linux, but would read the
# wrong bytes on DOS, where getenv returns a stand-in: the DOS build
# refuses each, naming its line.
# SPDX-License-Identifier: ISC
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

set(src "${work}/src")
copy_sources("${src}" 022)
file(READ "${SRC}/a.cpp" a)
set(copy "\tstrcpy(buf, v)\;\n")
# Each change, then what the refusal says; ";" is written "\;".
set(changes
	"\tstrcpy(buf, v)\;\n\t(void)getenv(\"X\")\;\n"
	"getenv is called a second time"
	"\tfor (cp = buf, xp = (char *)v\; (*cp++ = *xp++) != '\\0'\;)\n\t\t\;\n"
	"is used for more than"
	"\tstrcpy(buf, v)\;\n\tprintf(\"%s\", v)\;\n"
	"passed to a call that is not strlen")
string(REPLACE "\\;" ";" copy "${copy}")
list(LENGTH changes n)
math(EXPR n "${n} / 2 - 1")
foreach(k RANGE ${n})
	math(EXPR k2 "${k} * 2")
	math(EXPR k3 "${k2} + 1")
	list(GET changes ${k2} change)
	list(GET changes ${k3} says)
	string(REPLACE "\\;" ";" change "${change}")
	string(FIND "${a}" "${copy}" at)
	string(REPLACE "${copy}" "${change}" changed "${a}")
	string(SUBSTRING "${a}" 0 ${at} before)
	string(REGEX MATCHALL "\n" nl "${before}${change}")
	list(LENGTH nl line) # the change's last line
	file(WRITE "${src}/a.cpp" "${changed}")
	try_build("${src}" drvline-com)
	set(dir "${work}/build")
	if(rc EQUAL 0 OR EXISTS "${dir}/DRVLINE.COM" OR NOT said MATCHES
			"a\\.cpp:([0-9]+): [^(]*${says}")
		message(FATAL_ERROR "the DOS build of a.cpp with\n${change}"
			"exited ${rc} and said:\n${out}")
	endif()
	set(named ${CMAKE_MATCH_1})
	math(EXPR first "${line} - 1")
	if(named LESS first OR named GREATER line)
		message(FATAL_ERROR "the DOS build of a.cpp with\n${change}"
			"named line ${named}, not ${first} or ${line}:\n${out}")
	endif()
endforeach()
