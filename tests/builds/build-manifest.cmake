# MANIFEST, the sources' list where there is no git, against git's, in a
# git checkout of the sources with a packager's debian/ on top: a new
# source that MANIFEST lacks, in a folder it names nothing in yet, stops
# the packages, until the command that the error names writes MANIFEST
# afresh, leaving debian/ out; a MANIFEST that names a file git does not
# track stops them too.
# SPDX-License-Identifier: ISC
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

set(clone "${work}/src")
set(built "${work}/build")
checkout_built(freedos)
commit_debian("${clone}")
file(MAKE_DIRECTORY "${clone}/extra")
file(WRITE "${clone}/extra/new.txt" "a new source\n")
run("${work}/new.log" git -C "${clone}" add extra/new.txt)
execute_process(COMMAND ${CMAKE_COMMAND} --build "${built}" --target
	freedos OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
string(REGEX REPLACE "[ \n]+" " " said "${out}")
string(FIND "${said}" "with: cmake -P ${clone}/cmake/sources.cmake" named)
if(rc EQUAL 0 OR NOT said MATCHES "git has: 644 extra/new.txt" OR
		named EQUAL -1)
	message(FATAL_ERROR "a source missing from MANIFEST gave:\n${out}")
endif()
run("${work}/manifest.log" ${CMAKE_COMMAND} -P "${clone}/cmake/sources.cmake")
run("${work}/new.log" ${CMAKE_COMMAND} --build "${built}" --target
	freedos)
file(STRINGS "${clone}/MANIFEST" manifest)
list(FIND manifest "644 extra/new.txt" at)
if(at EQUAL -1 OR manifest MATCHES "debian")
	message(FATAL_ERROR "cmake -P cmake/sources.cmake wrote:\n${manifest}")
endif()

# In a checkout, a MANIFEST that is not git's list stops the package.
file(APPEND "${clone}/MANIFEST" "644 a.cpp~\n")
file(TOUCH "${clone}/a.cpp~")
execute_process(COMMAND ${CMAKE_COMMAND} --build "${built}" --target
	freedos OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
if(rc EQUAL 0 OR NOT out MATCHES "MANIFEST has: 644 a.cpp~")
	message(FATAL_ERROR "a MANIFEST with a file git does not track "
		"gave:\n${out}")
endif()