# Compiles NAME, a C file, into OUT, 8086 assembly for as86, with bcc run
# in the build folder DIR with FLAGS.
#
# bcc reaches a function's locals from bp with a 16-bit offset, so within
# 32 KiB below it. Past that it prints the offset as the 64-bit number its
# host computed ("$" and twelve F's before 16 bits), which as86 cannot
# take, and the start-up keeps the stack for no more: such a program is
# refused here, naming its first line that bcc wrote so, rather than left
# for as86 to fail on. Strings are not code, and are let be.
# SPDX-License-Identifier: ISC
cmake_minimum_required(VERSION 3.21)

execute_process(COMMAND ${BCC} ${FLAGS} -o ${NAME}.s.tmp ${NAME}
	WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
	file(REMOVE "${DIR}/${NAME}.s.tmp")
	message(FATAL_ERROR "bcc failed (${rc})")
endif()
file(READ "${DIR}/${NAME}.s.tmp" s)
string(REGEX REPLACE "[][;]" "_" s "${s}") # a line, an item of a list
string(REGEX MATCHALL "[^\n]*\n" lines "${s}")
set(file "")
set(line 0)
foreach(l IN LISTS lines)
	string(STRIP "${l}" l)
	if(l MATCHES "^! [0-9]+ # ([0-9]+) \"([^\"]*)\"")
		set(file "${CMAKE_MATCH_2}")
		math(EXPR line "${CMAKE_MATCH_1} - 1")
	elseif(l MATCHES "^! ([0-9]+) ")
		set(line ${CMAKE_MATCH_1})
	elseif(l MATCHES "^export\t_(.*)")
		set(function "${CMAKE_MATCH_1}")
		set(starts "${file}:${line}")
	elseif(NOT l MATCHES "^(!|\\.ascii)" AND l MATCHES "\\$FFFFFFFFFFFF")
		string(REGEX REPLACE "\\.c:" ".cpp:" starts "${starts}") # its source
		file(REMOVE "${DIR}/${NAME}.s.tmp")
		message(FATAL_ERROR "${starts}: ${function}'s locals take more "
			"than the 32 KiB below bp that bcc reaches on DOS (at line "
			"${line} bcc wrote: ${l})")
	endif()
endforeach()
file(RENAME "${DIR}/${NAME}.s.tmp" "${OUT}")
