# The release of VERSION in the sources' own history, found as README says:
# one commit at most, and there CMakeLists.txt has the version and NEWS
# dates it; until then, NEWS says that it is not yet released. The
# release's tarball, made from there by tools/release-tarball. Sources
# that are not a git checkout have no history to read: skipped.
# SPDX-License-Identifier: ISC
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

need(git)
drvline_checkout("${SRC}" checkout)
if(NOT checkout)
	skip("${SRC} is not a git checkout: no history to find a release in"
		ALWAYS)
endif()
execute_process(COMMAND git -C "${SRC}" log --all --format=%H
	"--grep=^Release: ${VERSION}$" OUTPUT_VARIABLE commits)
string(REGEX MATCHALL "[0-9a-f]+" commits "${commits}")
list(LENGTH commits n)
string(REPLACE "." "\\." v "${VERSION}")
if(n GREATER 1)
	message(FATAL_ERROR "${VERSION} has ${n} release commits: "
		"${commits}")
elseif(n EQUAL 1)
	foreach(f "CMakeLists.txt;project\\(drvline VERSION ${v} "
			"NEWS;\n${v} \\([0-9]+-[0-9]+-[0-9]+\\)\n")
		list(GET f 0 file)
		list(GET f 1 says)
		execute_process(COMMAND git -C "${SRC}" show
			"${commits}:${file}" OUTPUT_VARIABLE text)
		if(NOT text MATCHES "${says}")
			message(FATAL_ERROR "${file} at ${commits}, the "
				"release of ${VERSION}, does not say so")
		endif()
	endforeach()
else()
	file(READ "${SRC}/NEWS" text)
	if(NOT text MATCHES "\n${v} \\(not yet released\\)\n")
		message(FATAL_ERROR "no commit is the release of "
			"${VERSION}, and NEWS does not say that it is not "
			"yet released")
	endif()
endif()

# tools/release-tarball makes the tarball of the release commit, or says
# that there is none, and leaves the checkout as it was.
execute_process(COMMAND git -C "${SRC}" status --porcelain
	OUTPUT_VARIABLE before)
execute_process(COMMAND "${SRC}/tools/release-tarball" ${VERSION} "${work}"
	OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
execute_process(COMMAND git -C "${SRC}" status --porcelain
	OUTPUT_VARIABLE after)
if(n EQUAL 1)
	set(ok rc EQUAL 0 AND EXISTS "${work}/drvline-${VERSION}.tar.gz")
else()
	set(ok rc EQUAL 1 AND out MATCHES "${v} has no release commit")
endif()
if(NOT (${ok}) OR NOT before STREQUAL after)
	message(FATAL_ERROR "tools/release-tarball ${VERSION} exited ${rc} "
		"and said:\n${out}")
endif()
