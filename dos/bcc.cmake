# Compiles NAME, a C file, into OUT, 8086 assembly for as86, with bcc run
# in the build folder DIR with FLAGS; then checks that the program uses
# what getenv returns only as the DOS layer can serve it.
#
# bcc prints an offset past -32768 from bp, which a copy of the value kept
# on the stack gives, as the 64-bit number its host computed: "$" and
# twelve F's before the 16 bits meant (-$8004 is $FFFFFFFFFFFF7FFC), which
# as86 refuses as out of bounds. Those are written as the 16 bits, the
# same address in a 64 KiB segment.
# SPDX-License-Identifier: ISC
cmake_minimum_required(VERSION 3.21)

execute_process(COMMAND ${BCC} ${FLAGS} -o ${NAME}.s.tmp ${NAME}
	WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
	file(REMOVE "${DIR}/${NAME}.s.tmp")
	message(FATAL_ERROR "bcc failed (${rc})")
endif()
file(READ "${DIR}/${NAME}.s.tmp" s)
file(REMOVE "${DIR}/${NAME}.s.tmp")
string(REGEX REPLACE "\\$FFFFFFFFFFFF([0-7][0-9A-F][0-9A-F][0-9A-F])" "$\\1"
	s "${s}")
set(out "${s}")

# What getenv returns stands for the value, in the environment's segment:
# only the DOS layer's strlen and strcpy can read it, and getenv keeps one
# value at a time. So the program may call getenv once, and then only keep
# what it returns, test it against NULL and pass it as strlen's string or
# strcpy's source. Anything else done with it is refused, naming its line:
# it would read the wrong bytes on DOS alone. The check reads bcc's code,
# which is plain: a value stays in ax just until the statement stores it.
string(REPLACE ";" "," s "${s}")
string(REPLACE "[" "<" s "${s}")
string(REPLACE "]" ">" s "${s}")
string(REGEX MATCHALL "[^\n]*\n" lines "${s}")
set(file "")
set(line 0)
set(code)  # the instructions, each "FILE:LINE|TEXT"
foreach(l IN LISTS lines)
	string(REGEX REPLACE "\n$" "" l "${l}")
	if(l MATCHES "^! [0-9]+ # ([0-9]+) \"([^\"]*)\"")
		set(file "${CMAKE_MATCH_2}")
		math(EXPR line "${CMAKE_MATCH_1} - 1")
	elseif(l MATCHES "^! ([0-9]+) ")
		set(line ${CMAKE_MATCH_1})
	elseif(NOT l MATCHES "^!" AND NOT l MATCHES "^[.A-Za-z_0-9]+:$" AND
			NOT l STREQUAL "")
		string(REGEX REPLACE "[ \t]+" " " l "${l}")
		string(REGEX REPLACE " $" "" l "${l}")
		list(APPEND code "${file}:${line}|${l}")
	endif()
endforeach()

function(refuse at)
	string(CONCAT why ${ARGN})
	string(REGEX REPLACE "\\|.*" "" where "${at}")
	string(REGEX REPLACE "\\.c:" ".cpp:" where "${where}") # its source
	string(REGEX REPLACE ".*\\|" "" insn "${at}")
	string(REPLACE "<" "[" insn "${insn}")
	string(REPLACE ">" "]" insn "${insn}")
	message(FATAL_ERROR "${where}: ${why} (bcc's code: ${insn}). On DOS, "
		"getenv's pointer stands for the value, which stays in the "
		"environment's segment: call getenv once, and only test what it "
		"returns against NULL or pass it to strlen or strcpy as the "
		"source.")
endfunction()

list(LENGTH code n)
math(EXPR last "${n} - 1")
set(calls 0)
set(held) # where the program keeps getenv's pointer
set(i 0)
# Checks that the argument just pushed at I is strlen's or strcpy's source.
macro(passed)
	set(pushes 0)
	math(EXPR j "${i} + 1")
	while(j LESS n)
		list(GET code ${j} c)
		if(c MATCHES "\\|call (.*)")
			break()
		endif()
		if(c MATCHES "\\|push ")
			math(EXPR pushes "${pushes} + 1")
		endif()
		math(EXPR j "${j} + 1")
	endwhile()
	if(NOT (c MATCHES "\\|call _strlen$" AND pushes EQUAL 0) AND
			NOT (c MATCHES "\\|call _strcpy$" AND pushes EQUAL 1))
		refuse("${at}" "what getenv returned is passed to a call that is "
			"not strlen(s) nor strcpy(dst, s)")
	endif()
endmacro()
# Sets T to the instruction K after I, or to nothing past the last.
macro(after k)
	math(EXPR j "${i} + ${k}")
	set(t "")
	if(j LESS n)
		list(GET code ${j} t)
	endif()
endmacro()
# Checks that the instruction after I tests REG against NULL, and the next
# one branches on it.
macro(tested reg)
	after(1)
	if(NOT t MATCHES "\\|(test ${reg},${reg}|cmp ${reg},\\*0)$")
		refuse("${at}" "what getenv returned is used for more than a "
			"test against NULL")
	endif()
	after(2)
	if(NOT t MATCHES "\\|j[a-z]+ ")
		refuse("${at}" "what getenv returned is compared with NULL for "
			"more than a branch")
	endif()
endmacro()
# Checks that the instruction after I, a test against NULL, branches.
macro(branches)
	after(1)
	if(NOT t MATCHES "\\|j[a-z]+ ")
		refuse("${at}" "what getenv returned is compared with NULL for "
			"more than a branch")
	endif()
endmacro()
while(i LESS n)
	list(GET code ${i} at)
	string(REGEX REPLACE ".*\\|" "" insn "${at}")
	if(insn STREQUAL "call _getenv")
		math(EXPR calls "${calls} + 1")
		if(calls GREATER 1)
			refuse("${at}" "getenv is called a second time")
		endif()
		# Its argument popped, then what becomes of ax.
		math(EXPR i "${i} + 1")
		while(i LESS n)
			list(GET code ${i} at)
			string(REGEX REPLACE ".*\\|" "" insn "${at}")
			if(NOT insn MATCHES "^(inc sp|add sp,\\*2|pop bx)$")
				break()
			endif()
			math(EXPR i "${i} + 1")
		endwhile()
		while(i LESS n)
			list(GET code ${i} at)
			string(REGEX REPLACE ".*\\|" "" insn "${at}")
			set(to "")
			if(insn MATCHES "^mov ([^,]+<[^,]+),ax$")
				set(to "${CMAKE_MATCH_1}")
			endif()
			if(to)
				list(APPEND held "${to}")
			elseif(insn STREQUAL "push ax")
				passed()
			elseif(insn MATCHES "^(test ax,ax|cmp ax,\\*0)$")
				math(EXPR i "${i} - 1")
				tested(ax)
				math(EXPR i "${i} + 2")
				break()
			elseif(insn MATCHES "^mov ax," OR NOT insn MATCHES "ax")
				math(EXPR i "${i} - 1")
				break()
			else()
				refuse("${at}" "what getenv returned is used as more "
					"than a value to keep")
			endif()
			math(EXPR i "${i} + 1")
		endwhile()
	else()
		foreach(h IN LISTS held)
			string(FIND "${insn}" "${h}" found)
			if(found EQUAL -1)
				continue()
			endif()
			string(REGEX REPLACE "([.*+?^$()|\\])" "\\\\\\1" hr "${h}")
			if(insn MATCHES "^mov ${hr},")
				# something else kept there
			elseif(insn STREQUAL "push ${h}")
				passed()
			elseif(insn MATCHES "^mov ([a-d]x|si|di),${hr}$")
				tested(${CMAKE_MATCH_1})
			elseif(insn MATCHES "^cmp (word )?${hr},\\*0$")
				branches()
			else()
				refuse("${at}" "what getenv returned is used as more "
					"than a value to keep, test against NULL or pass to "
					"strlen or strcpy")
			endif()
		endforeach()
	endif()
	math(EXPR i "${i} + 1")
endwhile()

file(WRITE "${OUT}" "${out}")
