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
#         own (BASE 0) from start. It is decoded instruction by instruction
#         and must hold only what the table of rules below names. Only the
#         code segment is decoded: bytes in .data or .bss are not, and
#         nothing may run there.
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

# The 8086's instructions, a row each: the first bytes (a range, or one
# byte with the ModR/M reg field it takes, as 8C/0-3), the form, flags,
# and what they are. Any first byte, or reg field, that no row names is
# refused: those the 8086 lacks (0Fh, 60h-6Fh with the size prefixes, FS
# and GS, C0h-C1h, C8h-C9h, the FPU escapes D8h-DFh), and those it runs
# only by accident, its undocumented aliases.
#   forms: 1, 2, 3, 5 the length; m a ModR/M byte and what it addresses,
#          m1 and m2 with an immediate byte or word after; prefix
#   flags: mem   of memory only (with a register it is undocumented)
#          lock  LOCK may come before it, with a memory operand (a 386
#                faults on LOCK before anything else)
#          string  REP may come before it (before anything else it is
#                undocumented), and nothing else may: an 8086 resumes an
#                interrupted string instruction with only one prefix
#          ends  it never goes on to the next byte
#          near1, near2  a jump or call to a byte or word distance
#          base10  its byte must be 10 (a NEC V20 takes no other base)
set(rules [[
26 2E 36 3E                 prefix         ES: CS: SS: DS:
F0                          prefix         LOCK
F2 F3                       prefix         REPNE REP
00-01 08-09 10-11 18-19     m lock         ADD OR ADC SBB to r/m
20-21 28-29 30-31           m lock         AND SUB XOR to r/m
02-03 0A-0B 12-13 1A-1B     m              ADD OR ADC SBB to reg
22-23 2A-2B 32-33 38-3B     m              AND SUB XOR CMP
04 0C 14 1C 24 2C 34 3C     2              the same, AL and imm8
05 0D 15 1D 25 2D 35 3D     3              the same, AX and imm16
06-07 0E 16-17 1E-1F        1              PUSH and POP segment registers
27 2F 37 3F                 1              DAA DAS AAA AAS
40-5F                       1              INC DEC PUSH POP r16
70-7F                       2 near1        Jcc
80 82                       m1 lock        ADD to CMP r/m8, imm8
81                          m2 lock        ADD to CMP r/m16, imm16
83                          m1 lock        ADD to CMP r/m16, imm8
84-85                       m              TEST
86-87                       m lock         XCHG
88-8B                       m              MOV
8C/0-3                      m              MOV r/m, ES CS SS DS
8D                          m mem          LEA
8E/0 8E/2-3                 m              MOV ES SS DS, r/m (not CS)
8F/0                        m              POP r/m
90-99                       1              XCHG AX, NOP, CBW CWD
9A                          5              CALL far
9B-9F                       1              WAIT PUSHF POPF SAHF LAHF
A0-A3                       3              MOV AL/AX and moffs
A4-A7 AA-AF                 1 string       MOVS CMPS STOS LODS SCAS
A8                          2              TEST AL, imm8
A9                          3              TEST AX, imm16
B0-B7                       2              MOV r8, imm8
B8-BF                       3              MOV r16, imm16
C2                          3 ends         RET imm16
C3                          1 ends         RET
C4-C5                       m mem          LES LDS
C6/0                        m1             MOV r/m8, imm8
C7/0                        m2             MOV r/m16, imm16
CA                          3 ends         RETF imm16
CB                          1 ends         RETF
CC CE                       1              INT3 INTO
CD                          2              INT
CF                          1 ends         IRET
D0/0-5 D0/7 D1/0-5 D1/7     m              shifts by 1 (not /6)
D2/0-5 D2/7 D3/0-5 D3/7     m              shifts by CL (not /6)
D4-D5                       2 base10       AAM AAD
D7                          1              XLAT
E0-E3                       2 near1        LOOPNE LOOPE LOOP JCXZ
E4-E7 EC-EF                 1              IN OUT
E8                          3 near2        CALL
E9                          3 near2 ends   JMP
EA                          5 ends         JMP far
EB                          2 near1 ends   JMP short
F4-F5                       1              HLT CMC
F6/0                        m1             TEST r/m8, imm8
F6/2-3                      m lock         NOT NEG
F6/4-7                      m              MUL IMUL DIV IDIV
F7/0                        m2             TEST r/m16, imm16
F7/2-3                      m lock         NOT NEG
F7/4-7                      m              MUL IMUL DIV IDIV
F8-FD                       1              CLC STC CLI STI CLD STD
FE/0-1                      m lock         INC DEC r/m8
FF/0-1                      m lock         INC DEC r/m16
FF/2                        m              CALL near r/m
FF/3                        m mem          CALL far m
FF/4                        m ends         JMP near r/m
FF/5                        m mem ends     JMP far m
FF/6                        m              PUSH r/m
]])
string(REGEX MATCHALL "[^\n]+" rows "${rules}")
foreach(row IN LISTS rows)
	# Columns two or more spaces apart: the bytes, the form and its
	# flags, the words.
	string(REGEX REPLACE "   *" ";" cols "${row}")
	list(LENGTH cols n)
	if(NOT n EQUAL 3)
		fail("link.cmake: a rule it cannot read: ${row}")
	endif()
	list(GET cols 0 ops)
	list(GET cols 1 flags)
	string(REPLACE " " ";" ops "${ops}")
	string(REPLACE " " ";" flags "${flags}")
	list(POP_FRONT flags form)
	string(REPLACE ";" " " flags "${flags}")
	foreach(o IN LISTS ops)
		set(regs "")
		if(o MATCHES "^(..)/(.*)$")
			set(o ${CMAKE_MATCH_1})
			string(REPLACE "-" ";" r "${CMAKE_MATCH_2}")
			list(GET r 0 rlo)
			list(GET r -1 rhi)
			foreach(reg RANGE ${rlo} ${rhi})
				list(APPEND regs ${reg})
			endforeach()
		endif()
		string(REPLACE "-" ";" r "${o}")
		list(GET r 0 lo)
		list(GET r -1 hi)
		math(EXPR lo "0x${lo}")
		math(EXPR hi "0x${hi}")
		foreach(b RANGE ${lo} ${hi})
			if(NOT regs STREQUAL "")
				set(byreg_${b} TRUE)
				foreach(reg IN LISTS regs)
					set(rule_${b}_${reg} "${form};${flags}")
				endforeach()
			else()
				set(rule_${b} "${form};${flags}")
			endif()
		endforeach()
	endforeach()
endforeach()

file(READ ${OUT} hex HEX)
string(LENGTH "${hex}" size)
math(EXPR size "${size} / 2")
# The byte at offset AT of the file, in VAR; 0 past its end.
function(byte at var)
	set(v 0)
	if(at LESS size)
		math(EXPR h "2 * ${at}")
		string(SUBSTRING "${hex}" ${h} 2 h)
		math(EXPR v "0x${h}")
	endif()
	set(${var} ${v} PARENT_SCOPE)
endfunction()
# Bytes FROM to TO (not included) of the file, as hex in capitals.
function(bytes from to var)
	math(EXPR n "2 * (${to} - ${from})")
	math(EXPR h "2 * ${from}")
	string(SUBSTRING "${hex}" ${h} ${n} h)
	string(TOUPPER "${h}" h)
	string(REGEX REPLACE "(..)" " \\1" h "${h}")
	set(${var} "${h}" PARENT_SCOPE)
endfunction()

# Decodes the instruction at offset AT of the file, and sets the variables
# named: LEN_VAR its length, TARGET_VAR where its direct jump or call goes
# (an offset, or nothing), ENDS_VAR true where it never goes on to the
# next byte, WHY_VAR what is wrong with it (or nothing).
function(decode at len_var target_var ends_var why_var)
	set(i ${at})
	set(prefixes)
	while(TRUE)
		byte(${i} b)
		if(NOT DEFINED rule_${b} OR NOT rule_${b} MATCHES "^prefix")
			break()
		endif()
		list(APPEND prefixes ${b})
		math(EXPR i "${i} + 1")
	endwhile()
	set(why "")
	set(target "")
	set(ends FALSE)
	set(mod 0)
	math(EXPR r "${i} + 1")
	byte(${r} modrm)
	math(EXPR reg "(${modrm} >> 3) & 7")
	if(byreg_${b})
		set(rule "${rule_${b}_${reg}}")
	else()
		set(rule "${rule_${b}}")
	endif()
	if(rule STREQUAL "")
		set(why "is not an 8086 instruction")
		math(EXPR len "${i} - ${at} + 1")
		if(byreg_${b})
			math(EXPR len "${len} + 1")
		endif()
	else()
		list(GET rule 0 form)
		list(GET rule 1 flags)
		if(form MATCHES "^[0-9]$")
			math(EXPR len "${i} - ${at} + ${form}")
		else()
			math(EXPR mod "${modrm} >> 6")
			math(EXPR rm "${modrm} & 7")
			if(mod EQUAL 1)
				set(n 3)
			elseif(mod EQUAL 2 OR (mod EQUAL 0 AND rm EQUAL 6))
				set(n 4)
			else()
				set(n 2)
			endif()
			if(form STREQUAL "m1")
				math(EXPR n "${n} + 1")
			elseif(form STREQUAL "m2")
				math(EXPR n "${n} + 2")
			endif()
			math(EXPR len "${i} - ${at} + ${n}")
			if(flags MATCHES "mem" AND mod EQUAL 3)
				set(why "is not an 8086 instruction: of a register")
			endif()
		endif()
		math(EXPR next "${at} + ${len}")
		if(flags MATCHES "near1")
			byte(${r} d)
			math(EXPR target "${next} + ((${d} + 128) & 255) - 128")
		elseif(flags MATCHES "near2")
			byte(${r} lo)
			math(EXPR r "${r} + 1")
			byte(${r} hi)
			math(EXPR target "(${next} + ${hi} * 256 + ${lo}) & 0xFFFF")
		endif()
		if(flags MATCHES "ends")
			set(ends TRUE)
		endif()
		if(flags MATCHES "base10" AND NOT modrm EQUAL 10)
			set(why "has a base other than 10, which a NEC V20 ignores")
		endif()
		list(LENGTH prefixes np)
		if(np GREATER 1)
			set(why "has more than one prefix: after an interrupt an 8086 "
				"resumes it with only one")
		elseif(prefixes MATCHES "^24[23]$" AND NOT flags MATCHES "string")
			set(why "has REP before what is not a string instruction")
		elseif(prefixes STREQUAL "240" AND
				(NOT flags MATCHES "lock" OR mod EQUAL 3))
			set(why "has LOCK before what takes none, which a 386 faults on")
		endif()
	endif()
	set(${len_var} ${len} PARENT_SCOPE)
	set(${target_var} "${target}" PARENT_SCOPE)
	set(${ends_var} ${ends} PARENT_SCOPE)
	set(${why_var} "${why}" PARENT_SCOPE)
endfunction()

# Decodes the code, from where it starts to run to __etext: on through
# each label, where each instruction must end. After an instruction that
# never goes on (DOS's exit among them), zeros up to the next label are
# ld86's padding; zeros that code can reach are code. Each direct jump and call must go to the
# start of an instruction; one that goes into padding makes it code, and
# the code is decoded again.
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
math(EXPR first "${entry} - ${base}")
math(EXPR last "${sym___etext} - ${base}")
set(marks) # label offsets in the file, in order
foreach(v IN LISTS labels)
	math(EXPR o "${v} - ${base}")
	if(o GREATER first AND o LESS last)
		list(APPEND marks ${o})
	endif()
endforeach()
list(REMOVE_DUPLICATES marks)
list(SORT marks COMPARE NATURAL)
foreach(o IN LISTS marks)
	set(label_${o} TRUE)
endforeach()
# Where the file offset O lies, in VAR: "at 0x.. (label + n)".
function(where o var)
	set(from ${first})
	foreach(m IN LISTS marks)
		if(m GREATER o)
			break()
		endif()
		set(from ${m})
	endforeach()
	math(EXPR addr "${base} + ${o}" OUTPUT_FORMAT HEXADECIMAL)
	math(EXPR f "${base} + ${from}")
	math(EXPR off "${o} - ${from}")
	set(${var} "at ${addr} (${at_${f}} + ${off})" PARENT_SCOPE)
endfunction()

set(reached) # padding that a jump reaches: code after all
while(TRUE)
	foreach(q IN LISTS pads) # the last pass's, some of them code now
		unset(pad_${q})
	endforeach()
	set(pads)
	set(starts)
	set(targets)
	set(p ${first})
	set(ended FALSE)
	set(prev "")
	while(p LESS last)
		if(ended)
			# Zeros up to the next label, that nothing reaches: padding.
			set(q ${p})
			set(zeros TRUE)
			while(q LESS last AND NOT label_${q})
				byte(${q} z)
				if(NOT z EQUAL 0)
					set(zeros FALSE)
					break()
				endif()
				math(EXPR q "${q} + 1")
			endwhile()
			if(zeros AND q GREATER p AND NOT p IN_LIST reached)
				set(pad_${p} ${q})
				list(APPEND pads ${p})
				set(p ${q})
				continue()
			endif()
		endif()
		decode(${p} len target ends why)
		math(EXPR next "${p} + ${len}")
		where(${p} at)
		bytes(${p} ${next} insn)
		if(NOT why STREQUAL "")
			fail("${at}:${insn} ${why}")
		endif()
		math(EXPR j "${p} + 1")
		while(j LESS next)
			if(label_${j} OR j EQUAL last)
				fail("${at}:${insn}: the instruction runs into the next "
					"label")
			endif()
			math(EXPR j "${j} + 1")
		endwhile()
		list(APPEND starts ${p})
		if(NOT target STREQUAL "")
			list(APPEND targets "${target}:${p}")
		endif()
		# INT 21h with AH = 4Ch, DOS's exit, never returns either.
		if(insn STREQUAL " CD 21" AND prev MATCHES "^ (B4 4C|B8 .. 4C)$")
			set(ends TRUE)
		endif()
		set(prev "${insn}")
		set(ended ${ends})
		set(p ${next})
	endwhile()
	set(again FALSE)
	foreach(tp IN LISTS targets)
		string(REPLACE ":" ";" tp "${tp}")
		list(GET tp 0 t)
		list(GET tp 1 from)
		if(t IN_LIST starts)
			continue()
		endif()
		where(${from} at)
		if(t LESS first OR t GREATER_EQUAL last)
			fail("${at}: a jump out of the code")
		endif()
		set(in_pad FALSE)
		set(q ${t})
		while(q GREATER_EQUAL first)
			if(DEFINED pad_${q})
				if(t LESS pad_${q})
					set(in_pad ${q})
				endif()
				break()
			endif()
			if(q IN_LIST starts)
				break()
			endif()
			math(EXPR q "${q} - 1")
		endwhile()
		if(in_pad)
			list(APPEND reached ${in_pad})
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

if(MAX GREATER 0)
	message("${name}: ${size} bytes (at most ${MAX})")
	if(size GREATER MAX)
		fail("larger than ${MAX} bytes")
	endif()
endif()
