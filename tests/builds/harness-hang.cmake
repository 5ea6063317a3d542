# A .COM with a 386 instruction on DOSBox-X's 286, where it spins in INT 6:
# the DOS harness stops it within seconds and fails.
# SPDX-License-Identifier: ISC
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

# xor eax, eax; then the exit, which a 286 never reaches. The map says
# what the harness needs to read.
find_program(system_dosbox_x dosbox-x NO_CACHE)
if(NOT system_dosbox_x)
	need(node)
endif()
set(com "${work}/SPIN.COM")
execute_process(COMMAND sh -c [[printf '\146\061\300\270\000\114\315\041' >"$1"]]
	sh "${com}")
file(WRITE "${work}/SPIN.map" "               start                 __end  3  "
	"00000200  R\n               start                 STACK  0  00000100  a\n")
# The clock: string(TIMESTAMP) gives SOURCE_DATE_EPOCH where that is set,
# as in a package build, so it is read with the variable unset.
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
unset(ENV{SOURCE_DATE_EPOCH})
string(TIMESTAMP t0 "%s")
execute_process(COMMAND ${CMAKE_COMMAND} -E env DRVLINE_CASE=typical
	"TMPDIR=${work}" "${DOS_CASES}" --cpu=286 "--runjs=${RUNJS}"
	--timeout=${TIMEOUT} "--helpers=${HELPERS}" "--npm=${NPM}"
	"${com}" "${work}/SPIN.map" "${CASES}"
	OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
string(TIMESTAMP t1 "%s")
if(NOT epoch STREQUAL "")
	set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
math(EXPR took "${t1} - ${t0}")
if(rc EQUAL 77 AND out MATCHES "SKIP: ([^\n]*)")
	skip("${CMAKE_MATCH_1}")
endif()
if(NOT rc EQUAL 1 OR NOT out MATCHES "DOS hung" OR took GREATER 40)
	message(FATAL_ERROR "a .COM that spins on the 286: the harness "
		"exited ${rc} after ${took} s and said:\n${out}")
endif()
message("stopped as hung after ${took} s")
