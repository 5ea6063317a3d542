# drvline built by a GCC older than the distribution's default, the newest
# such it has (g++-11 on Debian 12, g++-12 on Debian 13), with DRVLINE.COM
# the same bytes as ever.
# SPDX-License-Identifier: ISC
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

need(g++)
execute_process(COMMAND g++ -dumpversion OUTPUT_VARIABLE v
	OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX MATCH "^[0-9]+" v "${v}")
math(EXPR older "${v} - 1")
need(g++-${older})
other_compiler("" -DCMAKE_CXX_COMPILER=g++-${older})
