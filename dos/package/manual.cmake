# DRVLINE.TXT, the DOS user's manual, from IN to OUT with DOS's line ends:
# @PROJECT_VERSION@ is VERSION, and @DRVLINE_NEED@ the memory DRVLINE.COM
# needs beside the value, from its map MAP, as the start-up counts it:
# __end, STACK and the NUL that ends getenv's copies, and BLASTER= and
# the NUL of its own, as "32,130 bytes".
# SPDX-License-Identifier: ISC
cmake_minimum_required(VERSION 3.21)

foreach(sym __end STACK)
	file(STRINGS "${MAP}" l REGEX " ${sym}  [0-9a-f]  [0-9a-f]+ ")
	if(NOT l MATCHES " ${sym}  [0-9a-f]  ([0-9a-f]+) ")
		message(FATAL_ERROR "${MAP} has no ${sym}")
	endif()
	set(${sym} 0x${CMAKE_MATCH_1})
endforeach()
math(EXPR bytes "${__end} + ${STACK} + 1 + 9")
string(REGEX REPLACE "([0-9])([0-9][0-9][0-9])$" "\\1,\\2" DRVLINE_NEED
	"${bytes}")
set(DRVLINE_NEED "${DRVLINE_NEED} bytes")
set(PROJECT_VERSION "${VERSION}")
configure_file("${IN}" "${OUT}" @ONLY NEWLINE_STYLE DOS)
