# The 8086 check, included by link.cmake once the program is linked: the
# code, from where it starts to run up to __etext, is decoded instruction
# by instruction and must hold only what 8086.rules names. It is read in
# the order it runs in: on through each label, where each instruction
# must end; each direct jump and call must go to the start of an
# instruction in the code; the code's last instruction must be one that
# never goes on. After such an instruction, zeros up to the next label
# are ld86's padding; zeros that a jump reaches are code, and the code is
# read again.
#
# Data in the code is a switch's table of code addresses, as bcc writes
# it, and nothing else: right after CS: JMP [BX+table], where the
# instructions before it bound BX to the table's entries (CMP AX,n; JA;
# SHL AX,1; MOV BX,AX). Each entry must be the start of an instruction,
# and no jump may skip the bound.
#
# It takes from link.cmake:
#   program_hex  the file, as hex
#   base         where it is loaded, 100h for a .COM
#   first, last  the code's first offset in the file and __etext's
#   label_offsets, label_name.<offset>  the code's labels and their names
# and fails with fail().
# SPDX-License-Identifier: ISC

# The number N as two hex digits, in VAR.
function(hex2 n var)
	math(EXPR h "0x100 + ${n}" OUTPUT_FORMAT HEXADECIMAL)
	string(SUBSTRING "${h}" 3 2 h)
	string(TOUPPER "${h}" h)
	set(${var} ${h} PARENT_SCOPE)
endfunction()

# The rules: rule.<byte> or, for the bytes that take a reg field,
# rule.<byte>/<reg>, hold the form and its flags as a list.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/8086.rules rows REGEX "^[^#]")
foreach(row IN LISTS rows)
	string(REGEX REPLACE "   *" ";" cols "${row}")
	list(LENGTH cols n)
	if(NOT n EQUAL 3)
		fail("8086.rules: a row it cannot read: ${row}")
	endif()
	list(GET cols 0 opcodes)
	list(GET cols 1 form)
	string(REPLACE " " ";" opcodes "${opcodes}")
	string(REPLACE " " ";" form "${form}")
	foreach(op IN LISTS opcodes)
		set(regs "")
		if(op MATCHES "^(..)/(.)(-(.))?$")
			set(op ${CMAKE_MATCH_1})
			set(hi ${CMAKE_MATCH_2})
			if(NOT CMAKE_MATCH_4 STREQUAL "")
				set(hi ${CMAKE_MATCH_4})
			endif()
			foreach(reg RANGE ${CMAKE_MATCH_2} ${hi})
				list(APPEND regs ${reg})
			endforeach()
		endif()
		string(REGEX MATCH "^(..)(-(..))?$" op "${op}")
		set(hi ${CMAKE_MATCH_1})
		if(NOT CMAKE_MATCH_3 STREQUAL "")
			set(hi ${CMAKE_MATCH_3})
		endif()
		math(EXPR lo "0x${CMAKE_MATCH_1}")
		math(EXPR hi "0x${hi}")
		foreach(b RANGE ${lo} ${hi})
			hex2(${b} b)
			if(regs STREQUAL "")
				set(rule.${b} "${form}")
			else()
				set(has_reg_rules.${b} TRUE)
				foreach(reg IN LISTS regs)
					set(rule.${b}/${reg} "${form}")
				endforeach()
			endif()
		endforeach()
	endforeach()
endforeach()

# The byte at offset AT of the file, in VAR as two hex digits; 00 past its
# end.
function(byte_at at var)
	math(EXPR h "2 * ${at}")
	string(SUBSTRING "${program_hex}00" ${h} 2 b)
	string(TOUPPER "${b}" b)
	set(${var} ${b} PARENT_SCOPE)
endfunction()
# The little-endian word at offset AT, in VAR as a number.
function(word_at at var)
	byte_at(${at} lo)
	math(EXPR at "${at} + 1")
	byte_at(${at} hi)
	math(EXPR w "0x${hi}${lo}")
	set(${var} ${w} PARENT_SCOPE)
endfunction()

# Decodes the instruction at offset AT of the file and sets:
#   insn_length   its length, prefixes included
#   insn_text     its bytes, in hex
#   insn_prefixes its prefixes, a list of bytes
#   insn_op       its first byte after them, insn_modrm the byte after that
#   insn_target   where its direct jump or call goes (an offset), or empty
#   insn_ends     TRUE where it never goes on to the next byte
#   insn_problem  what is wrong with it, or empty
macro(decode at)
	set(insn_at ${at})
	set(insn_prefixes)
	while(TRUE)
		byte_at(${insn_at} insn_op)
		if(NOT "prefix" IN_LIST rule.${insn_op})
			break()
		endif()
		list(APPEND insn_prefixes ${insn_op})
		math(EXPR insn_at "${insn_at} + 1")
	endwhile()
	math(EXPR insn_after_op "${insn_at} + 1")
	byte_at(${insn_after_op} insn_modrm)
	math(EXPR insn_reg "(0x${insn_modrm} >> 3) & 7")
	math(EXPR insn_mod "0x${insn_modrm} >> 6")
	math(EXPR insn_rm "0x${insn_modrm} & 7")
	if(has_reg_rules.${insn_op})
		set(insn_rule "${rule.${insn_op}/${insn_reg}}")
	else()
		set(insn_rule "${rule.${insn_op}}")
	endif()
	set(insn_problem "")
	set(insn_target "")
	set(insn_ends FALSE)
	if(insn_rule STREQUAL "")
		set(insn_problem "is not an 8086 instruction")
		set(n 1)
		if(has_reg_rules.${insn_op})
			set(n 2)
		endif()
	else()
		list(GET insn_rule 0 form)
		if(form MATCHES "^[0-9]$")
			set(n ${form})
		else()
			# m, m1, m2: the ModR/M byte and its displacement
			if(insn_mod EQUAL 1)
				set(n 3)
			elseif(insn_mod EQUAL 2 OR (insn_mod EQUAL 0 AND insn_rm EQUAL 6))
				set(n 4)
			else()
				set(n 2)
			endif()
			if(form STREQUAL "m1")
				math(EXPR n "${n} + 1")
			elseif(form STREQUAL "m2")
				math(EXPR n "${n} + 2")
			endif()
			if("mem" IN_LIST insn_rule AND insn_mod EQUAL 3)
				set(insn_problem "is not an 8086 instruction: of a register")
			endif()
		endif()
	endif()
	math(EXPR insn_length "${insn_at} - ${at} + ${n}")
	math(EXPR insn_next "${at} + ${insn_length}")
	math(EXPR h "2 * ${at}")
	math(EXPR n "2 * ${insn_length}")
	string(SUBSTRING "${program_hex}" ${h} ${n} insn_text)
	string(TOUPPER "${insn_text}" insn_text)
	string(REGEX REPLACE "(..)" " \\1" insn_text "${insn_text}")
	string(STRIP "${insn_text}" insn_text)
	if(insn_problem STREQUAL "")
		if("near1" IN_LIST insn_rule)
			byte_at(${insn_after_op} d)
			math(EXPR insn_target
				"${insn_next} + ((0x${d} + 128) & 255) - 128")
		elseif("near2" IN_LIST insn_rule)
			word_at(${insn_after_op} d)
			math(EXPR insn_target "(${insn_next} + ${d}) & 0xFFFF")
		endif()
		if("ends" IN_LIST insn_rule)
			set(insn_ends TRUE)
		endif()
		list(LENGTH insn_prefixes np)
		if("base10" IN_LIST insn_rule AND NOT insn_modrm STREQUAL "0A")
			set(insn_problem
				"has a base other than 10, which a NEC V20 ignores")
		elseif("far" IN_LIST insn_rule)
			set(insn_problem "is a far call or jump through memory, which "
				"a .COM never needs")
		elseif("switch" IN_LIST insn_rule AND
				NOT insn_text MATCHES "^2E FF A7 ")
			set(insn_problem "is a jump through a register or memory that "
				"is not a switch's, which can land anywhere")
		elseif(np GREATER 1)
			set(insn_problem "has more than one prefix: after an "
				"interrupt an 8086 resumes it with only one")
		elseif(insn_prefixes MATCHES "^F[23]$" AND
				NOT "string" IN_LIST insn_rule)
			set(insn_problem
				"has REP before what is not a string instruction")
		elseif(insn_prefixes STREQUAL "F0" AND
				(NOT "lock" IN_LIST insn_rule OR insn_mod EQUAL 3))
			set(insn_problem
				"has LOCK before what takes none, which a 386 faults on")
		endif()
	endif()
	string(CONCAT insn_problem ${insn_problem})
endmacro()

# Where the file offset O lies, in VAR: "at 0x.. (label + n)".
function(where o var)
	set(from ${first})
	foreach(m IN LISTS label_offsets)
		if(m GREATER o)
			break()
		endif()
		set(from ${m})
	endforeach()
	math(EXPR addr "${base} + ${o}" OUTPUT_FORMAT HEXADECIMAL)
	math(EXPR off "${o} - ${from}")
	set(${var} "at ${addr} (${label_name.${from}} + ${off})" PARENT_SCOPE)
endfunction()

# A pass reads the code from FIRST to LAST and sets starts (the offsets
# where instructions start), jumps (each "target:from"), and those that
# must start an instruction but for which no jump may come (guarded).
# What it learns for the next pass: padding_reached (zeros a jump
# reaches) and exit_reached (a DOS exit that a jump reaches, which may
# return).
set(padding_reached)
set(exit_reached)
while(TRUE)
	foreach(q IN LISTS padding)
		unset(padding_end.${q})
	endforeach()
	set(padding)
	set(starts)
	set(jumps)
	set(guarded)
	set(exits) # the INT 21h taken as DOS's exit
	set(prev1 "") # the bytes of the five instructions before, prev1 last
	set(prev2 "")
	set(prev3 "")
	set(prev4 "")
	set(prev5 "")
	set(p ${first})
	set(ended FALSE)
	while(p LESS last)
		if(ended)
			# Zeros up to the next label, that no jump reaches: padding.
			set(q ${p})
			set(zeros TRUE)
			while(q LESS last AND NOT DEFINED label_name.${q})
				byte_at(${q} z)
				if(NOT z STREQUAL "00")
					set(zeros FALSE)
					break()
				endif()
				math(EXPR q "${q} + 1")
			endwhile()
			if(zeros AND q GREATER p AND NOT p IN_LIST padding_reached)
				set(padding_end.${p} ${q})
				list(APPEND padding ${p})
				set(p ${q})
				set(prev1 "")
				continue()
			endif()
		endif()
		decode(${p})
		where(${p} at)
		if(NOT insn_problem STREQUAL "")
			fail("${at}: ${insn_text} ${insn_problem}")
		endif()
		math(EXPR j "${p} + 1")
		while(j LESS insn_next)
			if(DEFINED label_name.${j} OR j EQUAL last)
				fail("${at}: ${insn_text}: the instruction runs into "
					"the next label")
			endif()
			math(EXPR j "${j} + 1")
		endwhile()
		list(APPEND starts ${p})
		if(NOT insn_target STREQUAL "")
			list(APPEND jumps "${insn_target}:${p}")
		endif()
		# DOS's exit: INT 21h right after AH is set to 4Ch, which never
		# returns unless a jump comes to the INT with another AH. INT 20h
		# ends the program on any DOS.
		if(insn_text STREQUAL "CD 20")
			set(insn_ends TRUE)
		elseif(insn_text STREQUAL "CD 21" AND prev1 MATCHES
				"^(B4 4C|B8 .. 4C)$" AND NOT p IN_LIST exit_reached
				AND NOT DEFINED label_name.${p})
			set(insn_ends TRUE)
			list(APPEND exits ${p})
		endif()
		# A switch's table: CS: JMP [BX+table], the table right after it,
		# BX twice an index no greater than n: CMP AX,n or CMP AL,n and
		# then XOR AH,AH, with JA between.
		if(insn_text MATCHES "^2E FF A7 (..) (..)$")
			math(EXPR table "0x${CMAKE_MATCH_2}${CMAKE_MATCH_1} - ${base}")
			set(bound "")
			set(idiom "${prev5}|${prev4}|${prev3}|${prev2}|${prev1}")
			if(NOT table EQUAL insn_next OR
					NOT idiom MATCHES "\\|D1 E0\\|(89 C3|8B D8)$")
			elseif(idiom MATCHES "\\|3D (..) (..)\\|77 ..\\|[^|]*\\|[^|]*$")
				math(EXPR bound "0x${CMAKE_MATCH_2}${CMAKE_MATCH_1}")
				set(n 4) # instructions after the CMP, the jump's included
			elseif(idiom MATCHES "\\|83 F8 ([0-7].)\\|77 ..\\|[^|]*\\|[^|]*$")
				math(EXPR bound "0x${CMAKE_MATCH_1}")
				set(n 4)
			elseif(idiom MATCHES "^3C (..)\\|77 ..\\|(30 E4|32 E4)\\|")
				math(EXPR bound "0x${CMAKE_MATCH_1}")
				set(n 5)
			endif()
			if(bound STREQUAL "" OR bound GREATER 0x7FFF)
				fail("${at}: ${insn_text}: a jump through a table that "
					"follows it, but not bounded as a switch's")
			endif()
			foreach(k RANGE 1 ${n})
				math(EXPR k "-${k}")
				list(GET starts ${k} s)
				list(APPEND guarded ${s})
			endforeach()
			math(EXPR insn_next "${insn_next} + 2 * (${bound} + 1)")
			if(insn_next GREATER last)
				fail("${at}: a switch's table runs out of the code")
			endif()
			set(e ${table})
			while(e LESS insn_next)
				word_at(${e} v)
				math(EXPR v "(${v} - ${base}) & 0xFFFF")
				list(APPEND jumps "${v}:${p}")
				math(EXPR e "${e} + 2")
			endwhile()
			set(insn_text "")
		endif()
		set(prev5 "${prev4}")
		set(prev4 "${prev3}")
		set(prev3 "${prev2}")
		set(prev2 "${prev1}")
		set(prev1 "${insn_text}")
		set(ended ${insn_ends})
		set(p ${insn_next})
	endwhile()
	if(NOT ended)
		where(${p} at)
		fail("${at}: the code's last instruction goes on past its end, "
			"into the data")
	endif()
	set(again FALSE)
	foreach(jump IN LISTS jumps)
		string(REPLACE ":" ";" jump "${jump}")
		list(GET jump 0 t)
		list(GET jump 1 from)
		where(${from} at)
		if(t IN_LIST guarded)
			fail("${at}: a jump into a switch's bound and table jump")
		endif()
		if(t IN_LIST exits)
			list(APPEND exit_reached ${t}) # it may come with another AH
			set(again TRUE)
		endif()
		if(t IN_LIST starts)
			continue()
		endif()
		if(t LESS first OR t GREATER_EQUAL last)
			fail("${at}: a jump out of the code")
		endif()
		set(in_padding FALSE)
		set(q ${t})
		while(q GREATER_EQUAL first)
			if(DEFINED padding_end.${q})
				if(t LESS padding_end.${q})
					set(in_padding ${q})
				endif()
				break()
			endif()
			if(q IN_LIST starts)
				break()
			endif()
			math(EXPR q "${q} - 1")
		endwhile()
		if(in_padding)
			list(APPEND padding_reached ${in_padding})
			set(again TRUE)
		else()
			where(${t} into)
			fail("${at}: a jump ${into}, inside an instruction")
		endif()
	endforeach()
	if(NOT again)
		break()
	endif()
endwhile()
