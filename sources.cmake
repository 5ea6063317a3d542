# The files of drvline's sources: MANIFEST's list, which is git's list kept
# in the tree, so that a tree with no git (the release tarball) knows it as
# a checkout does. Included by the scripts that copy or package the
# sources.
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

# Sets NAMES to the paths MANIFEST in SRC lists, relative to SRC, and MODES
# to their modes, 644 or 755, in the same order. Every one must be there.
# In a git checkout, they must be the files git tracks with their modes, or
# this fails and says what differs.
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
		execute_process(COMMAND ${git} -c core.quotePath=false ls-files
			-s WORKING_DIRECTORY "${src}" OUTPUT_VARIABLE out
			RESULT_VARIABLE rc)
		if(NOT rc EQUAL 0)
			message(FATAL_ERROR "git ls-files failed in ${src}")
		endif()
		string(REGEX REPLACE "\n$" "" out "${out}")
		string(REPLACE "\n" ";" out "${out}")
		set(tracked)
		foreach(l IN LISTS out)
			string(REGEX REPLACE "^100([0-7]+) [0-9a-f]+ [0-9]+\t"
				"\\1 " l "${l}")
			list(APPEND tracked "${l}")
		endforeach()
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
			message(FATAL_ERROR "MANIFEST is not the list of files "
				"git tracks, each with its mode; make it so:${why}")
		endif()
	endif()
	set(${names} "${n}" PARENT_SCOPE)
	set(${modes} "${m}" PARENT_SCOPE)
endfunction()
