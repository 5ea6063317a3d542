# Compiles NAME, a C file, into OUT, 8086 assembly for as86, with bcc run
# in the build folder DIR with FLAGS. NAME is a copy of SOURCE, which
# bcc's own errors then name.
#
# A program that bcc compiles but the DOS layer cannot serve is refused
# here, naming SOURCE's line, rather than left for as86 or ld86 to fail
# on without one:
#   - a function or variable that neither the program nor the layer
#     defines; LAYER lists what the layer has;
#   - a helper bcc calls for what the layer has none of, such as long
#     arithmetic and floating point, and main's arguments;
#   - a literal printf format with a conversion the layer's printf has
#     not (%n, %p, %f and the rest);
#   - a function whose locals take more than the 32 KiB below bp that
#     bcc reaches: it prints the offset as the 64-bit number its host
#     computed ("$" and twelve F's before 16 bits), which as86 cannot
#     take, and the start-up keeps the stack for no more.
#
# The layer has two printfs: printf.o, for formats of %s and %% alone,
# and format.o, C89's. LINKS, a file, gets the one the program needs,
# from LAYERDIR: printf.o where each printf is a call with a literal
# format of %s and %% alone, format.o where any is not, with a line "# "
# that names the first line that needs it; and arith.o where bcc's code
# calls one of the helpers it holds, HELPERS. Its lines "% BYTES AT WHAT"
# name what the program's own code puts in the segment, for the link to
# name the most of it where the segment is too small: each static
# object, and each frame on main's chain of calls, main's less ENVMAX,
# the copy of the value that the segment holds anyway.
#
# bcc leaves AX as it was where main ends at its closing brace; there it
# gets a return of 0, as C++ and C99 give it.
#
# The start-up keeps the stack that main's deepest chain of calls takes
# (stack.cmake), up to STACK_LIMIT bytes: START, its source, is written
# to DIR with that for @FRAME@.
# SPDX-License-Identifier: ISC
cmake_minimum_required(VERSION 3.21)

# Fails the build naming AT, a file:line of the program, and saying WHY
# (with no ";", which would part it).
function(fail_at at)
	string(REPLACE "${NAME}:" "${SOURCE}:" at "${at}")
	string(CONCAT why ${ARGN})
	file(REMOVE "${DIR}/${NAME}.s.tmp")
	message(FATAL_ERROR "${at}: ${why}")
endfunction()

execute_process(COMMAND ${BCC} ${FLAGS} -o ${NAME}.s.tmp ${NAME}
	WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE rc
	OUTPUT_VARIABLE said ERROR_VARIABLE said)
string(REPLACE "${NAME}:" "${SOURCE}:" said "${said}")
if(NOT rc EQUAL 0)
	file(REMOVE "${DIR}/${NAME}.s.tmp")
	# bcc names the line after the #include, and not the file.
	if(said MATCHES "${SOURCE}:([0-9]+): error: Cannot open include file")
		math(EXPR n "${CMAKE_MATCH_1} - 1")
		file(READ "${DIR}/${NAME}" src)
		string(REGEX REPLACE "[][;]" "_" src "${src}")
		string(REGEX MATCHALL "[^\n]*\n" src "${src}")
		math(EXPR i "${n} - 1")
		list(GET src ${i} include)
		string(STRIP "${include}" include)
		string(CONCAT why "${SOURCE}:${n}: ${include}: the DOS layer has no "
			"such header; it has stddef.h, stdio.h, stdlib.h and string.h")
		string(REGEX REPLACE
			"${SOURCE}:[0-9]+: error: Cannot open include file" "${why}"
			said "${said}")
	endif()
	message(FATAL_ERROR "bcc failed (${rc}):\n${said}")
endif()
if(NOT said STREQUAL "")
	message("${said}")
endif()
set(has ${LAYER})
list(FILTER has EXCLUDE REGEX "^_") # C's names, not the layer's own
list(JOIN has ", " has)
set(registers ax bx cx dx si di bp sp al ah bl bh cl ch dl dh cs ds es ss
	byte word ptr)

file(READ "${DIR}/${NAME}.s.tmp" s)
# main's closing brace, "}" alone on its line, and the ret after it, if
# bcc wrote one there before the next function: the end of main that no
# return reaches.
string(FIND "${s}" "\n_main:\n" m)
if(NOT m EQUAL -1)
	string(SUBSTRING "${s}" ${m} -1 tail)
	string(REGEX MATCH "\n! [0-9]+ }\n" close "${tail}")
	string(FIND "${tail}" "${close}" c)
	string(LENGTH "${close}" n)
	math(EXPR c "${c} + ${n} - 1")
	string(SUBSTRING "${tail}" ${c} -1 rest)
	string(FIND "${rest}" "\nret\n" r)
	string(REGEX MATCH "\n_[A-Za-z0-9_]+:\n" next "${rest}")
	string(FIND "${rest}" "${next}" f)
	string(SUBSTRING "${tail}" 1 -1 body)
	string(REGEX MATCH "\n_[A-Za-z0-9_]+:\n" after_main "${body}")
	string(FIND "${body}" "${after_main}" e)
	if(NOT close STREQUAL "" AND r GREATER -1 AND
			(next STREQUAL "" OR f GREATER r) AND
			(after_main STREQUAL "" OR e GREATER_EQUAL c))
		math(EXPR at "${m} + ${c} + ${r} + 1")
		string(SUBSTRING "${s}" 0 ${at} before)
		string(SUBSTRING "${s}" ${at} -1 after)
		set(s "${before}xor\tax,ax\n${after}")
		file(WRITE "${DIR}/${NAME}.s.tmp" "${s}")
	endif()
endif()
string(REGEX REPLACE "[][]" " " s "${s}") # [bp] as bp: a register
string(REPLACE ";" "_" s "${s}") # a line, an item of a list
string(REGEX MATCHALL "[^\n]*\n" lines "${s}")
# bcc writes a for's third clause after its body, with no line of its
# own: a jump to the condition's label right after the line of the for,
# the body's label next, and the clause from the last label before the
# condition's. Its code is the for's line, in line_of.<index>.
set(i 0)
set(for_line "")
set(last_label 0)
foreach(l IN LISTS lines)
	string(STRIP "${l}" l)
	if(l MATCHES "^! ([0-9]+) (.*)$")
		set(n ${CMAKE_MATCH_1})
		if(CMAKE_MATCH_2 MATCHES "(^|[^A-Za-z0-9_])for[ \t]*\\(" AND
				NOT l MATCHES "^! [0-9]+ #")
			set(for_line ${n})
		endif()
	elseif(l MATCHES "^(jmp|br)[ \t]+(\\.[0-9A-Z]+)$" AND
			NOT for_line STREQUAL "")
		set(cond ${CMAKE_MATCH_2})
		set(next "!")
		set(j ${i})
		while(next MATCHES "^!")
			math(EXPR j "${j} + 1")
			list(GET lines ${j} next)
		endwhile()
		if(next MATCHES "^\\.[0-9A-Z]+:")
			set(for_at${cond} ${for_line})
		endif()
		set(for_line "")
	elseif(l MATCHES "^(\\.[0-9A-Z]+):$")
		if(DEFINED for_at${CMAKE_MATCH_1})
			foreach(j RANGE ${last_label} ${i})
				set(line_of.${j} ${for_at${CMAKE_MATCH_1}})
			endforeach()
		endif()
		set(last_label ${i})
	endif()
	math(EXPR i "${i} + 1")
endforeach()

set(file "")
set(line 0)
set(i -1)
set(text TRUE)
set(arith FALSE)
set(float_at "")
set(statics) # "NAME|BYTES" for each, bytes as bcc writes them
set(room) # "BYTES|AT|WHAT"
set(defined)
set(used) # each name:file:line
set(stack_lines) # the lines for stack.cmake, and where each came from
set(line_at)
set(labels) # the string labels before the text they name
set(formats) # the labels of printf's literal formats
set(format "") # the last label the program loaded, while it is pushed
set(printf small) # or full, from printf_at, a file:line
macro(need_full_printf)
	if(printf STREQUAL "small")
		set(printf full)
		set(printf_at "${file}:${line}")
	endif()
endmacro()
foreach(l IN LISTS lines)
	string(STRIP "${l}" l)
	math(EXPR i "${i} + 1")
	# printf's formats: a label loaded, pushed, then printf called.
	if(l MATCHES "^call\t_printf$")
		if(format STREQUAL "")
			need_full_printf()
		elseif(NOT DEFINED format_at${format})
			set(format_at${format} "${file}:${line}")
		endif()
		list(APPEND formats ${format})
	elseif(l MATCHES "_printf")
		need_full_printf()
	endif()
	if(l MATCHES "^mov\tbx,#(\\.[0-9A-Z]+)$")
		set(format ${CMAKE_MATCH_1})
	elseif(NOT l MATCHES "^(push\tbx|!.*)$")
		set(format "")
	endif()
	# The text of each string label.
	if(l MATCHES "^(\\.[0-9A-Z]+):$")
		list(APPEND labels ${CMAKE_MATCH_1})
	elseif(l MATCHES "^\\.ascii\t\"(.*)\"$")
		foreach(label IN LISTS labels)
			string(APPEND text${label} "${CMAKE_MATCH_1}")
		endforeach()
	elseif(l MATCHES "^\\.byte\t")
		if(l MATCHES "^\\.byte\t0$")
			set(labels)
		else()
			foreach(label IN LISTS labels)
				string(APPEND text${label} "?")
			endforeach()
		endif()
	else()
		set(labels)
	endif()
	if(l MATCHES "^! [0-9]+ # ([0-9]+) \"([^\"]*)\"")
		set(file "${CMAKE_MATCH_2}")
		math(EXPR line "${CMAKE_MATCH_1} - 1")
		continue()
	elseif(l MATCHES "^! ([0-9]+) (.*)$")
		set(line ${CMAKE_MATCH_1})
		if(file STREQUAL NAME)
			set(source_line.${line} "${CMAKE_MATCH_2}")
		endif()
		continue()
	elseif(l MATCHES "^(!|\\.ascii)")
		continue()
	endif()
	if(DEFINED line_of.${i})
		set(line ${line_of.${i}})
	endif()
	if(NOT l STREQUAL "")
		list(APPEND stack_lines "${l}")
		list(APPEND line_at "${file}:${line}")
	endif()
	if(l MATCHES "^\\.(data|bss)$")
		set(text FALSE)
	elseif(l MATCHES "^\\.text$")
		set(text TRUE)
	endif()
	# A function starts at its label, static or not.
	if(text AND l MATCHES "^_([A-Za-z0-9_]+):$")
		set(function "${CMAKE_MATCH_1}")
		set(starts "${file}:${line}")
	endif()
	if(l MATCHES "\\$FFFFFFFFFFFF")
		fail_at("${starts}" "${function}'s locals take more than the 32 KiB "
			"below bp that bcc reaches on DOS (at line ${line} bcc wrote: "
			"${l})")
	endif()
	# What the line defines, and the names it uses.
	if(l MATCHES "^([A-Za-z_][A-Za-z0-9_]*):")
		list(APPEND defined ${CMAKE_MATCH_1})
		continue()
	endif()
	if(l MATCHES "^(export|\\.comm|\\.lcomm)\t([A-Za-z_][A-Za-z0-9_]*)")
		list(APPEND defined ${CMAKE_MATCH_2})
		if(l MATCHES "^\\.l?comm\t_([A-Za-z0-9_]+),(\\$?[0-9A-Fa-f]+)$")
			list(APPEND statics "${CMAKE_MATCH_1}|${CMAKE_MATCH_2}")
		endif()
		continue()
	endif()
	# A file-scope static, or a static local: NAME lcomm BYTES.
	if(l MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\tl?comm\t(\\$?[0-9A-Fa-f]+)$")
		list(APPEND defined ${CMAKE_MATCH_1})
		set(bytes ${CMAKE_MATCH_2})
		string(REGEX REPLACE "^_" "" n "${CMAKE_MATCH_1}")
		list(APPEND statics "${n}|${bytes}")
		continue()
	endif()
	if(l MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\t=")
		list(APPEND defined ${CMAKE_MATCH_1})
		continue()
	endif()
	if(l MATCHES "^\\.globl\t(.*)$") # what the function needs
		list(APPEND used "${CMAKE_MATCH_1}:${starts}")
		continue()
	endif()
	if(NOT l MATCHES "^[.a-z]+[\t ]+(.*)$")
		continue()
	endif()
	string(REGEX REPLACE "\\$[0-9A-Fa-f]+|\\.[.0-9A-Za-z_]*" "" ops
		"${CMAKE_MATCH_1}")
	string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" names "${ops}")
	foreach(n IN LISTS names)
		if(NOT n IN_LIST registers)
			list(APPEND used "${n}:${file}:${line}")
		endif()
	endforeach()
endforeach()
foreach(u IN LISTS used)
	string(REGEX MATCH "^([^:]*):(.*)$" u "${u}")
	set(n "${CMAKE_MATCH_1}")
	set(at "${CMAKE_MATCH_2}")
	if(n IN_LIST defined)
		continue()
	endif()
	set(c "${n}")
	if(n MATCHES "^_(.*)")
		set(c "${CMAKE_MATCH_1}") # C's name
	endif()
	if(c IN_LIST LAYER)
		continue()
	endif()
	if(n IN_LIST HELPERS)
		set(arith TRUE)
		continue()
	endif()
	if(n MATCHES "^___xfpcvt$") # where the file ends: the line is not known
		if(float_at STREQUAL "")
			set(float_at "${at}")
		endif()
		continue()
	endif()
	if(n STREQUAL "___mkargv")
		fail_at("${at}" "main's arguments are not in the DOS layer, and "
			"DRVLINE.COM takes none: declare int main()")
	elseif(n MATCHES "^(F[a-z]+|dto[a-z]+|[a-z]+tod)$")
		fail_at("${at}" "floating point is not in the DOS layer (bcc calls "
			"${n} for this line): use int or unsigned")
	elseif(n MATCHES "^l[a-z]+$")
		fail_at("${at}" "long arithmetic (bcc's ${n}) is not in the DOS "
			"layer: use int or unsigned")
	elseif(NOT n MATCHES "^_")
		fail_at("${at}" "${n}, which bcc calls for this line, is not in the "
			"DOS layer")
	endif()
	string(REPLACE "${NAME}:" "${SOURCE}:" at "${at}")
	file(REMOVE "${DIR}/${NAME}.s.tmp")
	message(FATAL_ERROR "${at}: ${c} is not in the DOS layer; it has ${has}")
endforeach()
set(LINES ${stack_lines})
set(LINE_AT ${line_at})
include(${CMAKE_CURRENT_LIST_DIR}/stack.cmake)
set(FRAME ${stack_depth})
configure_file(${START} ${DIR}/start.s @ONLY)

# Each literal format's conversions: those the layer's printf has.
foreach(f IN LISTS formats)
	string(REGEX MATCHALL
		"%[-+ #0]*(\\*|[0-9]+)?(\\.(\\*|[0-9]*))?[hlL]?.?" convs
		"${text${f}}")
	foreach(c IN LISTS convs)
		if(NOT c MATCHES "^%[^hlL]*([hl]?[diouxX]|[^hlL]?[cs%])$")
			string(REGEX REPLACE "^%[-+ #0]*(\\*|[0-9]+)?(\\.(\\*|[0-9]*))?" "%"
				c "${c}")
			fail_at("${format_at${f}}" "printf's ${c} is not in the DOS layer: "
				"it has %d %i %u %o %x %X %c %s and %%, with h or l before "
				"an integer's")
		endif()
	endforeach()
endforeach()
if(NOT float_at STREQUAL "")
	fail_at("${float_at}" "floating point is not in the DOS layer: use int "
		"or unsigned")
endif()
foreach(f IN LISTS formats)
	string(REPLACE "%%" "" t "${text${f}}")
	string(REPLACE "%s" "" t "${t}")
	if(t MATCHES "%" AND printf STREQUAL "small")
		set(printf full)
		set(printf_at "${format_at${f}}")
	endif()
endforeach()
if(printf STREQUAL "small")
	set(links "${LAYERDIR}/printf.o\n")
else()
	string(REPLACE "${NAME}:" "${SOURCE}:" printf_at "${printf_at}")
	string(CONCAT links "${LAYERDIR}/format.o\n"
		"# with C89's printf, which ${printf_at} needs, for a format that "
		"is not a literal of %s and %% alone\n")
endif()
if(arith)
	string(APPEND links "${LAYERDIR}/arith.o\n")
endif()
# What the program's code puts in the segment: its static objects, and
# the frames on main's chain, main's less the copy of the value.
set(envmax 0)
if(FLAGS MATCHES "-DENVMAX=([0-9]+)")
	set(envmax ${CMAKE_MATCH_1})
endif()
# bcc writes the BSS at the end: each static object is declared on the
# first line of the source that names it.
foreach(o IN LISTS statics)
	string(REPLACE "|" ";" o "${o}")
	list(GET o 0 n)
	list(GET o 1 bytes)
	string(REGEX REPLACE "^\\$" "0x" bytes "${bytes}")
	math(EXPR bytes "${bytes}")
	set(at "${starts}")
	foreach(k RANGE 1 ${line})
		if(DEFINED source_line.${k} AND source_line.${k} MATCHES
				"(^|[^A-Za-z0-9_])${n}([^A-Za-z0-9_]|$)")
			set(at "${NAME}:${k}")
			break()
		endif()
	endforeach()
	list(APPEND room "${bytes}|${at}|${n}")
endforeach()
foreach(fn IN LISTS functions)
	if(DEFINED depth.${fn})
		string(REGEX REPLACE "^_" "" n "${fn}")
		set(bytes ${deepest.${fn}})
		set(what "${n}'s frame")
		if(fn STREQUAL "_main")
			math(EXPR bytes "${bytes} - ${envmax}")
			set(what "main's frame beside its copy of the value")
		endif()
		list(APPEND room "${bytes}|${function_at.${fn}}|${what}")
	endif()
endforeach()
foreach(r IN LISTS room)
	string(REPLACE "|" ";" r "${r}")
	list(GET r 0 bytes)
	list(GET r 1 at)
	list(GET r 2 what)
	string(REPLACE "${NAME}:" "${SOURCE}:" at "${at}")
	string(APPEND links "% ${bytes} ${at} ${what}\n")
endforeach()
file(WRITE "${LINKS}" "${links}")
file(RENAME "${DIR}/${NAME}.s.tmp" "${OUT}")
