# A change not committed, in a git checkout of the sources: dist leaves it
# out and the packages take it, and each says so in one line.
# SPDX-License-Identifier: ISC
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

checkout_built("freedos;svardos;dist")
file(APPEND "${work}/src/NEWS" "a change not committed\n")
set(svp_sources drvline-${VERSION}.zip)
foreach(t "dist;changes not committed are not in the tarball"
		"freedos;SOURCES.ZIP holds [^\n]*, changes not committed"
		"svardos;${svp_sources} holds [^\n]*, changes not committed")
	list(GET t 0 target)
	list(GET t 1 says)
	build_saying("${work}/build" ${target} "not committed" out rc n)
	if(NOT rc EQUAL 0 OR NOT n EQUAL 1 OR NOT out MATCHES "${says}")
		message(FATAL_ERROR "${target} with a change not "
			"committed gave:\n${out}")
	endif()
endforeach()
file(ARCHIVE_EXTRACT INPUT "${work}/build/svardos/${svp_sources}"
	DESTINATION "${work}/changed" PATTERNS NEWS)
file(STRINGS "${work}/changed/NEWS" news)
list(GET news -1 news)
if(NOT news STREQUAL "a change not committed")
	message(FATAL_ERROR "${svp_sources} holds NEWS as committed, "
		"not as it is")
endif()