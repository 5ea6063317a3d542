# A commit that is not a release: dist and the packages say so in one line;
# the release commit, "Release: VERSION" in its message, they take for what
# it is. In a git checkout of the sources, one commit.
# SPDX-License-Identifier: ISC
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

checkout_built("freedos;svardos;dist")
# A commit that is not a release: dist and the packages say so in one
# line; the release commit, "Release: VERSION" in its message, they
# take for what it is.
foreach(release "" "Release: ${VERSION}")
	if(release)
		run("${work}/release.log" git -C "${work}/src" -c user.name=drvline
			-c user.email=drvline@invalid commit -q --allow-empty
			-m "drvline ${VERSION}" -m "${release}")
	endif()
	foreach(target dist freedos svardos)
		build_saying("${work}/build" ${target}
			"is not the release of ${VERSION}" out rc n)
		if(NOT rc EQUAL 0 OR (release AND NOT n EQUAL 0) OR
				(NOT release AND NOT n EQUAL 1))
			message(FATAL_ERROR "${target} at a commit whose message "
				"is \"${release}\" said:\n${out}")
		endif()
	endforeach()
endforeach()

