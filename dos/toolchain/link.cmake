# Links OBJECTS with ld86 into OUT, a program with no header loaded at
# offset BASE of its segment (100h for a .COM), and checks what comes out;
# a check that fails removes OUT and fails the build.
#   MAP   ld86's list of the symbols; where the program imports __end, the
#         end of its BSS, a line "0xNNNN  __need = ..." with the paragraphs
#         it needs, its PSP included, and the stack the start-up keeps
#         (STACK): in the 64 KiB segment these must leave HEAP bytes for
#         the strings getenv copies, after the NUL that ends them.
#   code  from where it starts to run to __etext, which the first object
#         names (.globl __etext): a .COM (BASE 100) runs from its first
#         byte, whatever comes before start; a program with a header of its
#         own (BASE 0) from start. check8086.cmake decodes it and refuses
#         anything 8086.rules does not name. Only the code segment is
#         decoded: bytes in .data or .bss are not, and nothing may run
#         there.
#   MAX   the most bytes OUT may have; 0 for no limit.
#   HEAP  as above; 0 where nothing is copied.
# SPDX-License-Identifier: ISC
cmake_minimum_required(VERSION 3.21)

get_filename_component(name ${OUT} NAME)
macro(fail)
	file(REMOVE ${OUT})
	string(CONCAT why ${ARGN})
	message(FATAL_ERROR "${name}: ${why}")
endmacro()

# A file NAME.links among the objects stands for the objects it lists,
# its lines "# ..." say why they are there, and its lines "% BYTES AT
# WHAT" name what the program's own code puts in the segment, AT its
# source's file:line.
set(objects)
set(why_objects "")
set(most 0)
set(most_at "")
foreach(o IN LISTS OBJECTS)
	if(o MATCHES "\\.links$")
		file(STRINGS ${o} why REGEX "^# ")
		foreach(w IN LISTS why)
			string(REGEX REPLACE "^# " " " w "${w}")
			string(APPEND why_objects "${w}")
		endforeach()
		file(STRINGS ${o} room REGEX "^% ")
		foreach(r IN LISTS room)
			if(r MATCHES "^% ([0-9]+) ([^ ]+) (.*)$" AND
					CMAKE_MATCH_1 GREATER most)
				set(most ${CMAKE_MATCH_1})
				set(most_at "${CMAKE_MATCH_2}: ${CMAKE_MATCH_3}, ${most} bytes")
			endif()
		endforeach()
		file(STRINGS ${o} o REGEX "^[^#%]")
	endif()
	list(APPEND objects ${o})
endforeach()
execute_process(COMMAND ${LD86} -0 -d -T${BASE} -M -o ${OUT} ${objects}
	OUTPUT_VARIABLE map ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
	fail("ld86 failed (${rc}):\n${err}")
endif()

# ld86's map: module, symbol, segment (0 for the code), value, flags (a
# for an absolute value). address.<symbol> or, for an absolute one,
# value.<symbol>; the code's labels by address, the first of the names
# at each (code_name.<address>, with its module in code_module.<address>),
# and the addresses of each name (code_addresses.<symbol>), for modules
# may each have a label of the same name.
math(EXPR base "0x${BASE}")
set(code_labels)
string(REGEX MATCHALL "[^\n]+" lines "${map}")
foreach(l IN LISTS lines)
	if(NOT l MATCHES "^ *([^ ]+) +([^ ]+) +([0-9a-f]) +([0-9a-f]+) +([A-Za-z ]+)$")
		continue()
	endif()
	set(module ${CMAKE_MATCH_1})
	set(sym ${CMAKE_MATCH_2})
	set(seg ${CMAKE_MATCH_3})
	set(flags "${CMAKE_MATCH_5}")
	math(EXPR v "0x${CMAKE_MATCH_4}")
	if(flags MATCHES "a")
		set(value.${sym} ${v})
	else()
		set(address.${sym} ${v})
		if(seg STREQUAL "0")
			list(APPEND code_labels ${v})
			if(NOT DEFINED code_name.${v})
				set(code_name.${v} "${sym}")
				set(code_module.${v} "${module}")
			endif()
			list(APPEND code_addresses.${sym} ${v})
		endif()
	endif()
endforeach()
if(NOT DEFINED address.start OR NOT DEFINED address.__etext)
	fail("no start or no __etext in ld86's map:\n${map}")
endif()

if(DEFINED address.__end)
	# The start-up keeps STACK bytes below the top of the segment, or of
	# the block where it is smaller; getenv's copies go between.
	if(NOT DEFINED value.STACK)
		set(value.STACK 0)
	endif()
	math(EXPR room "0x10000 - ${value.STACK} - 1 - ${address.__end}")
	if(room LESS HEAP)
		math(EXPR short "${HEAP} - ${room}")
		set(leave "leave ${room} bytes of the 64 KiB segment for the values "
			"it looks up, ${short} fewer than the ${HEAP} they need")
		if(most_at STREQUAL "")
			fail("the program and its stack " ${leave})
		endif()
		fail("${most_at}, is the most that the program puts in the segment, "
			"where it and its stack " ${leave})
	endif()
	math(EXPR need
		"(${address.__end} + ${value.STACK} + 1 + 15) / 16 + 0x10000"
		OUTPUT_FORMAT HEXADECIMAL)
	string(REGEX REPLACE "^0x1" "0x" need "${need}") # four digits
	string(APPEND map "\n${need}  __need = (__end + STACK + 1 + 15) / 16, "
		"the paragraphs the program needs, its PSP included, before the "
		"values it looks up, with the NUL that ends their copies: each "
		"takes its name, '=', its length and a NUL more\n")
endif()
file(WRITE ${MAP} "${map}")

file(READ ${OUT} program_hex HEX)
string(LENGTH "${program_hex}" size)
math(EXPR size "${size} / 2")

# The code's labels by offset in the file, for the check and its
# messages.
if(base EQUAL 256)
	set(entry ${base})
else()
	set(entry ${address.start})
endif()
math(EXPR first "${entry} - ${base}")
math(EXPR last "${address.__etext} - ${base}")
set(label_name.${first} "the entry")
set(label_offsets ${first})
foreach(v IN LISTS code_labels)
	math(EXPR o "${v} - ${base}")
	if(o GREATER_EQUAL first AND o LESS last)
		list(APPEND label_offsets ${o})
		set(n "${code_name.${v}}")
		list(LENGTH code_addresses.${n} uses)
		if(uses GREATER 1)
			set(n "${n} of ${code_module.${v}}")
		endif()
		set(label_name.${o} "${n}")
	endif()
endforeach()
list(REMOVE_DUPLICATES label_offsets)
list(SORT label_offsets COMPARE NATURAL)
include(${CMAKE_CURRENT_LIST_DIR}/check8086.cmake)

if(MAX EQUAL 0)
	message("${name}: ${size} bytes")
else()
	message("${name}: ${size} bytes (at most ${MAX})")
	if(size GREATER MAX)
		fail("larger than ${MAX} bytes${why_objects}")
	endif()
endif()
