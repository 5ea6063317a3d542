# Makes the release tarball drvline-VERSION.tar.gz: drvline's files as git
# has them at HEAD, those MANIFEST lists, under drvline-VERSION/, by git
# archive, which dates every entry with the commit and gives each the same
# owner, uid 0 and gid 0 named root, so that any checkout of a commit makes
# the same bytes. Run by the dist target with SRC, VERSION and OUT set.
# SPDX-License-Identifier: ISC
cmake_minimum_required(VERSION 3.21)

include(${CMAKE_CURRENT_LIST_DIR}/sources.cmake)
if(NOT git)
	message(FATAL_ERROR "the tarball is made by git, which is not "
		"installed (Debian: apt-get install git)")
endif()
drvline_checkout("${SRC}" checkout)
if(NOT checkout)
	message(FATAL_ERROR "the tarball is made by git archive: run dist in "
		"a git checkout")
endif()
# The tarball's MANIFEST is the list of what it holds.
drvline_sources("${SRC}" names modes dist)
drvline_uncommitted("${SRC}" changed)
if(changed)
	message(NOTICE "dist: changes not committed are not in the tarball, "
		"which holds HEAD")
endif()
drvline_release_notice("${SRC}" ${VERSION} dist tarball)

# Modes 644 and 755 whatever tar.umask says; line ends as .gitattributes
# has them, whatever core.autocrlf says.
set(name drvline-${VERSION})
file(REMOVE "${OUT}")
list(TRANSFORM names PREPEND ":(literal)")
execute_process(COMMAND ${git} -c tar.umask=0022 archive --format=tar.gz
	--prefix=${name}/ -o "${OUT}" HEAD -- ${names}
	WORKING_DIRECTORY "${SRC}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
	file(REMOVE "${OUT}")
	message(FATAL_ERROR "git archive failed")
endif()
message(STATUS "${OUT}")
