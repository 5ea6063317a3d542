# DRVLINE.TXT, the DOS user's manual, from IN to OUT with DOS's line ends:
# @PROJECT_VERSION@ is VERSION, and @DRVLINE_NEED@ the memory DRVLINE.COM
# needs before the value, from its map MAP: its __need in bytes, and
# BLASTER= in getenv's copy, as "32,136 bytes".
# SPDX-License-Identifier: ISC
cmake_minimum_required(VERSION 3.21)

file(STRINGS "${MAP}" need REGEX "__need = ")
if(NOT need MATCHES "^0x([0-9a-fA-F]+) ")
	message(FATAL_ERROR "${MAP} has no __need")
endif()
math(EXPR bytes "0x${CMAKE_MATCH_1} * 16 + 8")
string(REGEX REPLACE "([0-9])([0-9][0-9][0-9])$" "\\1,\\2" DRVLINE_NEED
	"${bytes}")
set(DRVLINE_NEED "${DRVLINE_NEED} bytes")
set(PROJECT_VERSION "${VERSION}")
configure_file("${IN}" "${OUT}" @ONLY NEWLINE_STYLE DOS)
