# The files of drvline's sources: MANIFEST's list, which is git's list of
# them kept in the tree, so that a tree with no git (the release tarball)
# knows it as a checkout does. drvline's files are all those git tracks
# but the debian/ that a packager may commit on top, which is Debian's: a
# folder drvline adds is its own without a word, where a list of
# drvline's folders would leave it out until someone remembered it.
# Included by the scripts that copy or package the sources; run as a
# script, in a checkout,
#   cmake -P cmake/sources.cmake
# writes MANIFEST afresh from git's list.
# SPDX-License-Identifier: ISC

find_program(git git)

# Sets VAR to true when SRC is the top of a git checkout and git is there
# to read it; false outside one, and inside some other tree's checkout.
function(drvline_checkout src var)
	set(${var} FALSE PARENT_SCOPE)
	if(git)
		execute_process(COMMAND ${git} rev-parse --show-toplevel
			WORKING_DIRECTORY "${src}" OUTPUT_VARIABLE top
			OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
			RESULT_VARIABLE rc)
		file(REAL_PATH "${src}" real)
		if(rc EQUAL 0 AND top STREQUAL real)
			set(${var} TRUE PARENT_SCOPE)
		endif()
	endif()
endfunction()

# Sets VAR to true when SRC is a git checkout whose tracked files differ
# from HEAD, staged or not; false where there is no checkout to ask.
function(drvline_uncommitted src var)
	set(${var} FALSE PARENT_SCOPE)
	drvline_checkout("${src}" checkout)
	if(checkout)
		execute_process(COMMAND ${git} status --porcelain
			--untracked-files=no WORKING_DIRECTORY "${src}"
			OUTPUT_VARIABLE changed)
		if(NOT changed STREQUAL "")
			set(${var} TRUE PARENT_SCOPE)
		endif()
	endif()
endfunction()

# Says in one line, for WHO, that THIS is not the release of VERSION when
# HEAD of the checkout SRC is not: the release's message has the line
# "Release: VERSION", as one commit's has for each version from 1.5.0 on.
# Where there is no checkout to ask, it says nothing.
function(drvline_release_notice src version who this)
	drvline_checkout("${src}" checkout)
	if(checkout)
		execute_process(COMMAND ${git} log -1 --format=%B HEAD
			WORKING_DIRECTORY "${src}" OUTPUT_VARIABLE message)
		string(REPLACE "." "\\." v "${version}")
		if(NOT message MATCHES "(^|\n)Release: ${v}(\n|$)")
			message(NOTICE "${who}: HEAD is not the release of "
				"${version}, so neither is this ${this}")
		endif()
	endif()
endfunction()

# Sets VAR to the lines of MANIFEST for the files that git tracks in the
# checkout SRC and that are drvline's, "MODE PATH" in git's order; and
# OTHERS to the folders of the rest, each once, with a slash.
function(drvline_tracked src var others)
	execute_process(COMMAND ${git} -c core.quotePath=false ls-files -s
		WORKING_DIRECTORY "${src}" OUTPUT_VARIABLE out RESULT_VARIABLE rc)
	if(NOT rc EQUAL 0)
		message(FATAL_ERROR "git ls-files failed in ${src}")
	endif()
	string(REGEX REPLACE "\n$" "" out "${out}")
	string(REPLACE "\n" ";" out "${out}")
	set(tracked)
	set(rest)
	foreach(l IN LISTS out)
		string(REGEX REPLACE "^100([0-7]+) [0-9a-f]+ [0-9]+\t" "\\1 " l
			"${l}")
		if(l MATCHES "^[0-7]+ (debian)/")
			list(APPEND rest "${CMAKE_MATCH_1}/")
			continue()
		endif()
		list(APPEND tracked "${l}")
	endforeach()
	list(REMOVE_DUPLICATES rest)
	set(${var} "${tracked}" PARENT_SCOPE)
	set(${others} "${rest}" PARENT_SCOPE)
endfunction()

# Sets NAMES to the paths MANIFEST in SRC lists, relative to SRC, and MODES
# to their modes, 644 or 755, in the same order. Every one must be there.
# In a git checkout, they must be drvline's files that git tracks, with
# their modes, or this fails and says what differs; the folders git tracks
# that are not drvline's are named in one line, for FOR (what the sources
# are for).
function(drvline_sources src names modes)
	file(STRINGS "${src}/MANIFEST" lines)
	set(n)
	set(m)
	set(listed)
	foreach(l IN LISTS lines)
		if(l MATCHES "^#")
			continue()
		elseif(NOT l MATCHES "^(644|755) ([^ ].*)$")
			message(FATAL_ERROR "MANIFEST: not \"644 PATH\" or "
				"\"755 PATH\": ${l}")
		elseif(NOT EXISTS "${src}/${CMAKE_MATCH_2}")
			message(FATAL_ERROR "${CMAKE_MATCH_2} is listed in "
				"MANIFEST but is not in ${src}")
		endif()
		list(APPEND n "${CMAKE_MATCH_2}")
		list(APPEND m ${CMAKE_MATCH_1})
		list(APPEND listed "${l}")
	endforeach()

	drvline_checkout("${src}" checkout)
	if(checkout) # elsewhere, MANIFEST alone
		drvline_tracked("${src}" tracked others)
		if(others AND ARGN)
			list(JOIN others ", " others)
			message(NOTICE "${ARGN}: not drvline's, so left out: the "
				"files git tracks in ${others}")
		endif()
		if(NOT tracked STREQUAL listed)
			set(why)
			foreach(l IN LISTS tracked)
				list(FIND listed "${l}" at)
				if(at EQUAL -1)
					string(APPEND why "\n  git has:      ${l}")
				endif()
			endforeach()
			foreach(l IN LISTS listed)
				list(FIND tracked "${l}" at)
				if(at EQUAL -1)
					string(APPEND why "\n  MANIFEST has: ${l}")
				endif()
			endforeach()
			if(why STREQUAL "")
				set(why "\n  (the same lines, in another order: "
					"git's is by path, byte by byte)")
			endif()
			message(FATAL_ERROR "MANIFEST is not the list of "
				"drvline's files that git tracks, each with its mode; "
				"git add what is new, then write it afresh with: "
				"cmake -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/sources.cmake"
				"${why}")
		endif()
	endif()
	set(${names} "${n}" PARENT_SCOPE)
	set(${modes} "${m}" PARENT_SCOPE)
endfunction()

# cmake -P cmake/sources.cmake: MANIFEST written afresh from git's list,
# in the checkout that holds this file.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
	get_filename_component(src "${CMAKE_CURRENT_LIST_DIR}" DIRECTORY)
	drvline_checkout("${src}" checkout)
	if(NOT checkout)
		message(FATAL_ERROR "${src} is not a git checkout: MANIFEST is "
			"written from git's list")
	endif()
	drvline_tracked("${src}" tracked others)
	list(JOIN tracked "\n" tracked)
	file(WRITE "${src}/MANIFEST" "\
# drvline's sources: each file git tracks at the top and in drvline's own
# folders, with its mode, in git's order. A tree without git (the release
# tarball) takes its list from here; in a checkout, packaging fails while
# this is not git's list. Written by: cmake -P cmake/sources.cmake
${tracked}
")
	message(STATUS "${src}/MANIFEST written")
endif()
