# DRVLINE_DOS, a packager's choice: OFF builds drvline alone where bcc is
# installed, the targets made of DRVLINE.COM each fail with one line that
# says why, and its tests are skipped saying so, or fail under CI=true;
# ON makes a missing bcc, as86 or ld86 a configure error that names them
# and the Debian packages; AUTO, the default, a tree without them says
# why in its packages' targets too; anything else is refused.
# SPDX-License-Identifier: ISC
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

# Each of the targets made of DRVLINE.COM fails in the build folder DIR,
# with the line "TARGET: DRVLINE.COM is not built: WHY".
function(not_made dir why)
	foreach(t freedos svardos dos-zip)
		build_saying("${dir}" ${t} "${t}: DRVLINE.COM is not built: " out
			rc n)
		if(rc EQUAL 0 OR NOT n EQUAL 1 OR NOT out MATCHES
				"(^|\n)${t}: DRVLINE.COM is not built: ${why}[^\n]*\n")
			message(FATAL_ERROR "${t} where DRVLINE.COM is not built "
				"(${why}) exited ${rc} and said:\n${out}")
		endif()
	endforeach()
endfunction()

set(dir "${work}/off")
build("${dir}" all -DDRVLINE_DOS=OFF -DBUILD_TESTING=ON)
file(READ "${dir}.log" configured)
if(NOT configured MATCHES "DRVLINE.COM is not built: DRVLINE_DOS is OFF;")
	message(FATAL_ERROR "-DDRVLINE_DOS=OFF said:\n${configured}")
endif()
if(NOT EXISTS "${dir}/drvline" OR EXISTS "${dir}/DRVLINE.COM")
	message(FATAL_ERROR "-DDRVLINE_DOS=OFF: not drvline alone")
endif()
check_man("${dir}")
not_made("${dir}" "DRVLINE_DOS is OFF")
# Its tests are there, each skipped with the reason; under CI=true, each
# fails.
foreach(ci "" true)
	execute_process(COMMAND ${CMAKE_COMMAND} -E env CI=${ci}
		ctest --test-dir "${dir}" -R "^(dos-cost|build-changes)$"
		--no-tests=error -V
		OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
	string(REGEX MATCHALL "SKIP: DRVLINE.COM is not built: DRVLINE_DOS is OFF"
		n "${out}")
	list(LENGTH n n)
	if((ci STREQUAL "" AND (NOT rc EQUAL 0 OR NOT n EQUAL 2)) OR
			(ci AND rc EQUAL 0))
		string(REPLACE "SKIP:" "SKIP -" out "${out}") # not this test's
		message(FATAL_ERROR "the DOS tests with DRVLINE_DOS=OFF, CI=${ci}, "
			"exited ${rc} and said:\n${out}")
	endif()
endforeach()
# Its values: ON, OFF and AUTO, and nothing else.
execute_process(COMMAND ${CMAKE_COMMAND} -S "${SRC}" -B "${work}/maybe"
	-DDRVLINE_DOS=maybe OUTPUT_VARIABLE out ERROR_VARIABLE out
	RESULT_VARIABLE rc)
if(rc EQUAL 0 OR NOT out MATCHES "DRVLINE_DOS is \"maybe\": it takes ON, OFF")
	message(FATAL_ERROR "-DDRVLINE_DOS=maybe exited ${rc}:\n${out}")
endif()

set(dir "${work}/no-bcc")
without_bcc("${dir}" hidden)
if(hidden)
	build("${dir}" drvline ${hidden})
	not_made("${dir}" "bcc, as86, ld86 are missing")
	set(dir "${work}/on")
	without_bcc("${dir}" hidden)
	execute_process(COMMAND ${CMAKE_COMMAND} -S "${SRC}" -B "${dir}"
		${hidden} -DDRVLINE_DOS=ON OUTPUT_VARIABLE out ERROR_VARIABLE out
		RESULT_VARIABLE rc)
	string(REGEX REPLACE "[ \n]+" " " said "${out}")
	string(CONCAT says "DRVLINE_DOS is ON, and DRVLINE.COM needs bcc, as86, "
		"ld86, not found \\(Debian: apt-get install bcc bin86\\)")
	if(rc EQUAL 0 OR NOT said MATCHES "${says}")
		message(FATAL_ERROR "-DDRVLINE_DOS=ON without bcc exited ${rc} and "
			"said:\n${out}")
	endif()
endif()
