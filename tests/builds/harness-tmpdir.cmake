# The harnesses that write in the temporary folder, with TMPDIR empty (as if
# unset: /tmp) and naming a folder that is not there (a one-line error that
# names it).
# SPDX-License-Identifier: ISC
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

need(zip) # else the package harness would skip before its folder
need(unzip)
set(dos "${DOS_CASES}" --timeout=${TIMEOUT} "--helpers=${HELPERS}"
	"${BIN}/DRVLINE.COM" "${BIN}/DRVLINE.map" "${CASES}")
set(linux "${LINUX_CASES}" "${BIN}/drvline" "${CASES}" "${GETENV_FILE}")
set(package "${PACKAGE_CASES}" "${BIN}" ${CMAKE_COMMAND} "${SRC}"
	${VERSION})
run("${work}/empty.log" ${CMAKE_COMMAND} -E env TMPDIR=
	DRVLINE_CASE=typical ${dos})
run("${work}/empty.log" ${CMAKE_COMMAND} -E env TMPDIR= ${linux})
set(none "${work}/not there")
foreach(harness linux dos package)
	execute_process(COMMAND ${CMAKE_COMMAND} -E env "TMPDIR=${none}"
		${${harness}} OUTPUT_VARIABLE out ERROR_VARIABLE out
		RESULT_VARIABLE rc)
	if(NOT rc STREQUAL "1" OR NOT out MATCHES
			"^cannot make a scratch [a-z]+ in ${none}: [^\n]*\n$")
		message(FATAL_ERROR "the ${harness} harness, with TMPDIR "
			"a folder that is not there, exited ${rc} and "
			"said:\n${out}")
	endif()
endforeach()
