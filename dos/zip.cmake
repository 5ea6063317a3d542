# What both DOS ZIPs are made with: Info-ZIP's zip, and the recipe that
# makes the same bytes from any build of a commit. Included by the scripts
# that make them, with DATE set.
# SPDX-License-Identifier: ISC

find_program(zip zip)
if(NOT zip)
	message(FATAL_ERROR "${zip_for} needs zip, which is not installed "
		"(Debian: apt-get install zip)")
endif()

macro(run)
	execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
	if(NOT rc EQUAL 0)
		message(FATAL_ERROR "failed: ${ARGN}")
	endif()
endmacro()

# Zips the entries, paths relative to DIR, into OUT in that order: each
# dated DATE at midnight, deflated, with no extra fields (no owner, no Unix
# times); with DOS, names and attributes as DOS keeps them. A ZIP's time is
# local, as touch takes it, so every time zone gives the same bytes.
function(dated_zip dir out dos)
	run(find ${dir} -exec touch -h -d "${DATE} 00:00:00" {} +)
	if(dos)
		set(dos -k)
	else()
		set(dos)
	endif()
	file(REMOVE ${out})
	run(${CMAKE_COMMAND} -E chdir ${dir} ${zip} -q -X -9 ${dos} ${out}
		${ARGN})
endfunction()
