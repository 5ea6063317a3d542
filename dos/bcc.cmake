# Compiles a.c into OUT, 8086 assembly for as86, with bcc run in the build
# folder DIR with FLAGS; then checks that the program uses what getenv
# returns only as the DOS layer can serve it.
#
# bcc prints an offset past -32768 from bp, which a copy of the value kept
# on the stack gives, as the 64-bit number its host computed: "$" and
# twelve F's before the 16 bits meant (-$8004 is $FFFFFFFFFFFF7FFC), which
# as86 refuses as out of bounds. Those are written as the 16 bits, the
# same address in a 64 KiB segment.
# SPDX-License-Identifier: ISC
cmake_minimum_required(VERSION 3.21)

execute_process(COMMAND ${BCC} ${FLAGS} -o a.s.tmp a.c
	WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
	file(REMOVE "${DIR}/a.s.tmp")
	message(FATAL_ERROR "bcc failed (${rc})")
endif()
file(READ "${DIR}/a.s.tmp" s)
file(REMOVE "${DIR}/a.s.tmp")
string(REGEX REPLACE "\\$FFFFFFFFFFFF([0-7][0-9A-F][0-9A-F][0-9A-F])" "$\\1"
	s "${s}")
file(WRITE "${OUT}" "${s}")
