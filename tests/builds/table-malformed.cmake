# A row of the table with a quote missing: each harness that reads it names
# the file and line and fails, and leaves no scratch folder.
# SPDX-License-Identifier: ISC
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

set(cases "${work}/cases.txt")
file(WRITE "${cases}" "# one good row, one with a quote missing\n"
	"typical \"A220 I5 D1\" \"/P220 /D1 /I5 \"\n"
	"broken \"A220 I5 D1 \"/P220 /D1 /I5 \"\n")
set(tmp "${work}/tmp")
file(MAKE_DIRECTORY "${tmp}")
set(linux "${LINUX_CASES}" "${BIN}/drvline" "${cases}" "${GETENV_FILE}")
set(dos "${DOS_CASES}" --timeout=${TIMEOUT} "--helpers=${HELPERS}"
	"${BIN}/DRVLINE.COM" "${BIN}/DRVLINE.map" "${cases}")
foreach(harness linux dos)
	if(harness STREQUAL "dos" AND NOT DOS_CASES)
		continue() # no DRVLINE.COM, no DOS harness
	endif()
	set(ENV{TMPDIR} "${tmp}")
	execute_process(COMMAND ${${harness}} OUTPUT_VARIABLE out
		ERROR_VARIABLE out RESULT_VARIABLE rc)
	file(GLOB left "${tmp}/*")
	if(NOT rc STREQUAL "1" OR NOT out MATCHES "cases.txt:3: " OR left)
		message(FATAL_ERROR "the ${harness} harness, given a row "
			"with a quote missing, exited ${rc}, left "
			"[${left}] and said:\n${out}")
	endif()
endforeach()
