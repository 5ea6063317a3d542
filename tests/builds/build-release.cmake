# A commit that is not a release: dist and the packages say so in one line;
# the release commit, "Release: VERSION" in its message, they take for what
# it is, and every dated file they hold carries the date that NEWS gives
# the release. In a git checkout of the sources, one commit.
# SPDX-License-Identifier: ISC
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

need(unzip)
checkout_built("freedos;svardos;dist")
set(src "${work}/src")
set(dir "${work}/build")
# The date of the release in the checkout's NEWS, which the release
# commit gives it where it has none yet.
set(date 2027-01-02)
string(REPLACE "." "\\." v "${VERSION}")
file(READ "${src}/NEWS" news)
if(news MATCHES "\n${v} \\(([0-9]+-[0-9]+-[0-9]+)\\)\n")
	set(date ${CMAKE_MATCH_1})
endif()
string(REGEX REPLACE "\n${v} \\(not yet released\\)\n"
	"\n${VERSION} (${date})\n" news "${news}")

# Each dated file, and each entry of each ZIP, must carry DATE.
function(dated)
	set(wrong "")
	file(STRINGS "${dir}/drvline.1" th REGEX "^\\.TH ")
	if(NOT th MATCHES " ${date} ")
		string(APPEND wrong "drvline.1: ${th}\n")
	endif()
	file(STRINGS "${dir}/dos/DRVLINE.LSM" lsm REGEX "^Entered-date:")
	if(NOT lsm MATCHES " ${date}")
		string(APPEND wrong "DRVLINE.LSM: ${lsm}\n")
	endif()
	string(REPLACE "-" "" day "${date}")
	foreach(z drvline.zip drvline-${VERSION}-dos.zip
			svardos/drvline-${VERSION}.svp svardos/drvline-${VERSION}.zip)
		execute_process(COMMAND unzip -Z -T "${dir}/${z}"
			OUTPUT_VARIABLE list RESULT_VARIABLE rc)
		string(REGEX MATCHALL "\n[-d][^\n]+" entries "${list}")
		foreach(e IN LISTS entries)
			if(NOT e MATCHES " ${day}\\.000000 ")
				string(APPEND wrong "${z}:${e}\n")
			endif()
		endforeach()
		if(NOT rc EQUAL 0 OR entries STREQUAL "")
			string(APPEND wrong "${z}: unzip -Z exited ${rc}\n")
		endif()
	endforeach()
	if(NOT wrong STREQUAL "")
		message(FATAL_ERROR "the release, dated ${date} in NEWS, has:\n"
			"${wrong}")
	endif()
endfunction()

foreach(release "" "Release: ${VERSION}")
	if(release)
		file(WRITE "${src}/NEWS" "${news}")
		run("${work}/release.log" git -C "${src}" -c user.name=drvline
			-c user.email=drvline@invalid commit -q -a --allow-empty
			-m "drvline ${VERSION}" -m "${release}")
	endif()
	foreach(target dist freedos svardos)
		build_saying("${dir}" ${target}
			"is not the release of ${VERSION}" out rc n)
		if(NOT rc EQUAL 0 OR (release AND NOT n EQUAL 0) OR
				(NOT release AND NOT n EQUAL 1))
			message(FATAL_ERROR "${target} at a commit whose message "
				"is \"${release}\" said:\n${out}")
		endif()
	endforeach()
endforeach()
set(SRC "${src}")
build("${dir}" dos-zip)
dated()
