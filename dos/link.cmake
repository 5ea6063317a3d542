# Links OBJECTS with ld86 into OUT, a program with no header loaded at
# offset BASE of its segment (100h for a .COM), and checks what comes out;
# a check that fails removes OUT and fails the build.
#   MAP   ld86's list of the symbols; where the program imports __end, the
#         end of its BSS, a line "0xNNNN  __need = ..." with the paragraphs
#         it needs, its PSP included, and the stack the start-up keeps
#         (STACK): in the 64 KiB segment these must leave HEAP bytes for
#         the values getenv copies.
#   code  from where it starts to run to __etext, which the first object
#         names (.globl __etext): a .COM (BASE 100) runs from its first
#         byte, whatever comes before start; a program with a header of its
#         own (BASE 0) from start. It is decoded instruction by instruction,
#         afresh at each label of every module, by its address: nothing
#         that an 8086 lacks (the 186's additions, the 286's and the 386's:
#         0Fh, the size prefixes, FS and GS), nor what an 8086 runs only by
#         accident (its undocumented forms: MOV to CS, LEA, LES and LDS of
#         a register, an indirect far CALL or JMP through one) or leaves to
#         a coprocessor. Zeros after a module's last instruction are ld86's
#         padding. Only the code segment is decoded: bytes in .data or .bss
#         are not, and nothing may run there.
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

execute_process(COMMAND ${LD86} -0 -d -T${BASE} -M -o ${OUT} ${OBJECTS}
	OUTPUT_VARIABLE map ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
	fail("ld86 failed (${rc}):\n${err}")
endif()

# ld86's map: module, symbol, segment (0 for the code), value, flags (a for
# an absolute value). Modules may each have a label of the same name: the
# code's labels are kept by address, and a name that two modules use is
# given with the module.
math(EXPR base "0x${BASE}")
set(labels)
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
		set(abs_${sym} ${v})
	else()
		set(sym_${sym} ${v})
		if(seg STREQUAL "0")
			list(APPEND labels ${v})
			if(NOT DEFINED at_${v})
				set(at_${v} "${sym}")
				set(module_${v} "${module}")
			endif()
			list(APPEND named_${sym} ${v})
		endif()
	endif()
endforeach()
if(NOT DEFINED sym_start OR NOT DEFINED sym___etext)
	fail("no start or no __etext in ld86's map:\n${map}")
endif()

if(DEFINED sym___end)
	# The start-up keeps STACK bytes below the top of the segment, or of
	# the block where it is smaller; getenv's copies go between.
	if(NOT DEFINED abs_STACK)
		set(abs_STACK 0)
	endif()
	math(EXPR room "0x10000 - ${abs_STACK} - ${sym___end}")
	if(room LESS HEAP)
		fail("the program and its stack leave ${room} bytes of the 64 KiB "
			"segment for the values it looks up, less than ${HEAP}")
	endif()
	math(EXPR need "(${sym___end} + ${abs_STACK} + 15) / 16 + 0x10000"
		OUTPUT_FORMAT HEXADECIMAL)
	string(REGEX REPLACE "^0x1" "0x" need "${need}") # four digits
	string(APPEND map "\n${need}  __need = (__end + STACK + 15) / 16, the "
		"paragraphs the program needs, its PSP included, before the "
		"values it looks up: each takes its length and a NUL more\n")
endif()
file(WRITE ${MAP} "${map}")

# The kind of each first byte: p a prefix; 1, 2, 3 or 5 the length; m a
# ModR/M byte follows, with b or w an immediate byte or word after it; M
# the same, of memory only; s the same with a segment register (ES, CS, SS
# or DS); S likewise, not CS; z, zb, zw only with /0; t a shift, not /6;
# fb, fw TEST (/0, with its immediate), /2 to /7; fe /0 or /1; ff not /7,
# and /3 and /5 of memory only; - none of the 8086's.
set(op)
foreach(i RANGE 255)
	list(APPEND op -)
endforeach()
function(kind k)
	foreach(r IN LISTS ARGN)
		string(REPLACE "-" ";" r "${r}")
		list(GET r 0 lo)
		list(GET r -1 hi)
		math(EXPR lo "0x${lo}")
		math(EXPR hi "0x${hi}")
		foreach(i RANGE ${lo} ${hi})
			list(REMOVE_AT op ${i})
			list(INSERT op ${i} ${k})
		endforeach()
	endforeach()
	set(op "${op}" PARENT_SCOPE)
endfunction()
kind(p 26 2E 36 3E F0 F2 F3)
kind(1 06 07 0E 16 17 1E 1F 27 2F 37 3F 40-5F 90-99 9B-9F A4-A7 AA-AF
	C3 CB CC CE CF D7 EC-EF F4 F5 F8-FD)
kind(2 04 0C 14 1C 24 2C 34 3C 70-7F A8 B0-B7 CD D4 D5 E0-E7 EB)
kind(3 05 0D 15 1D 25 2D 35 3D A0-A3 A9 B8-BF C2 CA E8 E9)
kind(5 9A EA)
kind(m 00-03 08-0B 10-13 18-1B 20-23 28-2B 30-33 38-3B 84-8B)
kind(M 8D C4 C5)
kind(mb 80 82 83)
kind(mw 81)
kind(s 8C)
kind(S 8E)
kind(z 8F)
kind(zb C6)
kind(zw C7)
kind(t D0-D3)
kind(fb F6)
kind(fw F7)
kind(fe FE)
kind(ff FF)

file(READ ${OUT} hex HEX)
string(LENGTH "${hex}" size)
math(EXPR size "${size} / 2")
macro(byte at var)
	if(${${at}} LESS size)
		math(EXPR h "2 * ${${at}}")
		string(SUBSTRING "${hex}" ${h} 2 h)
		math(EXPR ${var} "0x${h}")
	else()
		set(${var} 0)
	endif()
endmacro()

# Decodes the code from label to label.
if(base EQUAL 256)
	set(entry ${base})
else()
	set(entry ${sym_start})
endif()
if(NOT DEFINED at_${entry})
	set(at_${entry} "the entry")
endif()
foreach(v IN LISTS labels) # a name that two modules use: whose it is
	list(LENGTH named_${at_${v}} uses)
	if(uses GREATER 1)
		set(at_${v} "${at_${v}} of ${module_${v}}")
	endif()
endforeach()
set(bounds ${entry})
foreach(v IN LISTS labels)
	if(v GREATER_EQUAL entry AND v LESS_EQUAL sym___etext)
		list(APPEND bounds ${v})
	endif()
endforeach()
list(REMOVE_DUPLICATES bounds)
list(SORT bounds COMPARE NATURAL)
list(LENGTH bounds n)
math(EXPR n "${n} - 2")
foreach(ri RANGE ${n})
	list(GET bounds ${ri} from)
	math(EXPR to "${ri} + 1")
	list(GET bounds ${to} to)
	math(EXPR p "${from} - ${base}")
	math(EXPR to "${to} - ${base}")
	while(p LESS to)
		set(i ${p})
		byte(i b)
		list(GET op ${b} k)
		while(k STREQUAL "p")
			math(EXPR i "${i} + 1")
			byte(i b)
			list(GET op ${b} k)
		endwhile()
		set(bad FALSE)
		if(k MATCHES "^[1235]$")
			math(EXPR next "${i} + ${k}")
		elseif(k STREQUAL "-")
			set(bad TRUE)
			math(EXPR next "${i} + 1")
		else()
			math(EXPR r "${i} + 1")
			byte(r r)
			math(EXPR reg "(${r} >> 3) & 7")
			math(EXPR mod "${r} >> 6")
			math(EXPR rm "${r} & 7")
			if(mod EQUAL 1)
				set(len 3)
			elseif(mod EQUAL 2 OR (mod EQUAL 0 AND rm EQUAL 6))
				set(len 4)
			else()
				set(len 2)
			endif()
			if(k MATCHES "b$" AND NOT (k STREQUAL "fb" AND reg GREATER 1))
				math(EXPR len "${len} + 1")
			elseif(k MATCHES "w$" AND NOT (k STREQUAL "fw" AND reg GREATER 1))
				math(EXPR len "${len} + 2")
			endif()
			if((k MATCHES "^[sS]$" AND reg GREATER 3) OR
					(k STREQUAL "S" AND reg EQUAL 1) OR
					(k STREQUAL "M" AND mod EQUAL 3) OR
					(k STREQUAL "ff" AND mod EQUAL 3 AND
						(reg EQUAL 3 OR reg EQUAL 5)) OR
					(k MATCHES "^z" AND NOT reg EQUAL 0) OR
					(k STREQUAL "t" AND reg EQUAL 6) OR
					(k MATCHES "^f[bw]$" AND reg EQUAL 1) OR
					(k STREQUAL "fe" AND reg GREATER 1) OR
					(k STREQUAL "ff" AND reg EQUAL 7))
				set(bad TRUE)
			endif()
			math(EXPR next "${i} + ${len}")
		endif()
		math(EXPR addr "${base} + ${p}" OUTPUT_FORMAT HEXADECIMAL)
		math(EXPR off "${base} + ${p} - ${from}")
		set(where "at ${addr} (${at_${from}} + ${off})")
		if(next GREATER to)
			# ld86's padding, or an instruction cut off by a label
			math(EXPR last "${to} - 1")
			foreach(j RANGE ${p} ${last})
				byte(j z)
				if(NOT z EQUAL 0)
					fail("${where}: an instruction runs into the next "
						"label")
				endif()
			endforeach()
			break()
		endif()
		if(bad)
			math(EXPR last "${next} - 1")
			set(bytes)
			foreach(j RANGE ${p} ${last})
				byte(j z)
				math(EXPR z "${z} + 256" OUTPUT_FORMAT HEXADECIMAL)
				string(SUBSTRING "${z}" 3 2 z)
				string(TOUPPER "${z}" z)
				string(APPEND bytes " ${z}")
			endforeach()
			fail("${where}:${bytes} is not an 8086 instruction")
		endif()
		set(p ${next})
	endwhile()
endforeach()

if(MAX GREATER 0)
	message("${name}: ${size} bytes (at most ${MAX})")
	if(size GREATER MAX)
		fail("larger than ${MAX} bytes")
	endif()
endif()
