# Instructions beyond the 8086, or that it runs only by accident, put into
# the DOS layer (first in the start-up, unless the case says before what
# in which file): the build fails, saying where and why, and leaves no
# DRVLINE.COM. as86 refuses what it knows; the link's own check, the
# rest, given as bytes where an as86 might refuse them first. One case at
# least for each of the check's rules.
# SPDX-License-Identifier: ISC
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

set(src "${work}/src")
set(dir "${work}/build")
copy_sources("${src}" 022)
run("${dir}.log" ${CMAKE_COMMAND} -S "${src}" -B "${dir}")

# LINE put before BEFORE in FILE (first in start.s, where not given): the
# build must fail, saying SAYS; with SAYS empty, it must pass.
function(refused line says)
	set(file start.s)
	set(before "start:\n")
	set(put "start:\n\t${line}\n")
	if(ARGC EQUAL 4)
		set(file ${ARGV2})
		set(before "${ARGV3}")
		set(put "\t${line}\n${before}")
	endif()
	replaced(${file} "\n${before}" "\n${put}" "${says}")
endfunction()

# FIND replaced by REPLACE in FILE: as for refused.
function(replaced file find replace says)
	build_changed("${src}" dos/lib/${file} "${find}" "${replace}" "${dir}"
		drvline-com out rc)
	string(REGEX REPLACE "[ \t\n]+" " " said "${out}")
	set(last_refusals "${last_refusals}${said}\n" PARENT_SCOPE)
	if(says STREQUAL "")
		if(NOT rc EQUAL 0)
			message(FATAL_ERROR "DRVLINE.COM with \"${replace}\" in "
				"dos/lib/${file}: the build failed:\n${out}")
		endif()
	elseif(rc EQUAL 0 OR EXISTS "${dir}/DRVLINE.COM" OR
			NOT said MATCHES "${says}")
		message(FATAL_ERROR "DRVLINE.COM with \"${replace}\" in "
			"dos/lib/${file}: the build exited ${rc} and said:\n${out}")
	endif()
endfunction()

set(not8086 "is not an 8086 instruction")
# What as86 knows.
refused("pusha" "as86 .*start\\.s: .* pusha")
refused("mov eax,ebx" "as86 .*start\\.s: .* mov eax,ebx")
# The 186's and later first bytes, and the size prefix.
refused(".byte $6a,$01" "at 0x100 \\(start \\+ 0\\): 6A ${not8086}")
refused(".byte $6b,$c3,$03" ": 6B ${not8086}")
refused(".byte $66,$90" "66 ${not8086}")
refused(".byte $0f,$a2" "0F ${not8086}")
refused(".byte $c1,$e0,$04" "C1 ${not8086}")
# Segment registers past DS, and MOV to CS.
refused(".byte $8e,$e0" "8E E0 ${not8086}")
refused(".byte $8e,$c8" "8E C8 ${not8086}")
refused(".byte $8c,$e0" "8C E0 ${not8086}")
# The undocumented forms: of a register where memory is meant, and the
# reg fields that alias others.
refused(".byte $8d,$c0" "8D C0 ${not8086}: of a register")
refused(".byte $c4,$c0" "C4 C0 ${not8086}: of a register")
refused(".byte $c5,$c0" "C5 C0 ${not8086}: of a register")
refused(".byte $ff,$d8" "FF D8 ${not8086}: of a register")
refused(".byte $ff,$e8" "FF E8 ${not8086}: of a register")
refused(".byte $ff,$f8" "FF F8 ${not8086}")
refused(".byte $fe,$d0" "FE D0 ${not8086}")
refused(".byte $8f,$c8" "8F C8 ${not8086}")
refused(".byte $c6,$c8,0" "C6 C8 ${not8086}")
refused(".byte $c7,$c8,0,0" "C7 C8 ${not8086}")
refused(".byte $d1,$f0" "D1 F0 ${not8086}")
refused(".byte $f6,$c8,0" "F6 C8 ${not8086}")
refused(".byte $f7,$c8,0,0" "F7 C8 ${not8086}")
# Prefixes: LOCK before what takes none or of a register, REP before what
# is not a string instruction, two prefixes on one.
refused(".byte $f0,$40" "F0 40 has LOCK before what takes none")
refused(".byte $f0,$ff,$c0" "F0 FF C0 has LOCK before what takes none")
refused(".byte $f3,$f7,$eb" "F3 F7 EB has REP before what is not a string")
refused(".byte $f3,$26,$a4" "F3 26 A4 has more than one prefix")
refused(".byte $26,$f3,$a4" "26 F3 A4 has more than one prefix")
# AAM and AAD of another base.
refused(".byte $d4,$08" "D4 08 has a base other than 10")
refused(".byte $d5,$07" "D5 07 has a base other than 10")
# Code before start, which a .COM runs first.
refused("push ax\n\tpop ax\n\t.byte $0f,$a2" "at 0x102 \\(the entry \\+ 2\\): 0F"
	start.s "start:\n")
# An instruction across a label, a jump into one, and out of the code.
refused(".byte $b8" "at 0x[0-9a-f]+ \\([_a-z]+ \\+ [0-9]+\\): B8 [0-9A-F ]+: the instruction runs into the next label"
	env.s "done:\n")
refused("jmp mid+1\nmid:\n\tmov ax,#$A20F"
	"at 0x100 \\(start \\+ 0\\): a jump at 0x103 \\(mid \\+ 1\\), inside an instruction")
refused(".byte $e9,$00,$80" "at 0x100 \\(start \\+ 0\\): a jump out of the code")
# A zero before a label, which the code before it reaches: code, not
# padding; the CPU runs 00 04 there, and then 0F A2.
refused(".byte 0\nzero:\n\t.byte $04,$0f,$a2,0,0"
	"at 0x100 \\(start \\+ 0\\): 00 04: the instruction runs into the next label")
# IN and OUT with a port byte are two bytes long: a 0F behind one is seen.
refused("in al,$60" "")
refused(".byte $e4,$b8,$0f,$a2" "E4 B8 .* 0F ${not8086}|: 0F ${not8086}")
# No LOCK before CMP, which a 386 faults on.
refused(".byte $f0,$80,$3e,0,1,0"
	"F0 80 3E 00 01 00 has LOCK before what takes none")
refused(".byte $f0,$83,$3e,0,1,0"
	"F0 83 3E 00 01 00 has LOCK before what takes none")
# DOS's exit, where a jump to its INT 21h may bring another AH: what
# follows is code, and the zero there runs into the next label.
refused(".byte $eb,$02,$b4,$4c,$cd,$21,0\nzero:\n\t.byte $04,$0f,$a2,0,0"
	"00 04: the instruction runs into the next label")
# A switch's table of code addresses, bounded as bcc bounds it: each entry
# the start of an instruction, and no jump past the bound.
set(bound "cmp\tax,#1\n\tja\tsw_end\n\tshl\tax,*1\n\tmov\tbx,ax\n")
set(jump "seg\tcs\n\tbr\tsw_tbl[bx]\nsw_tbl:\n")
refused("${bound}\t${jump}\t.word\tstart\n\t.word\tsw_end\nsw_end:" "")
refused("${bound}\t${jump}\t.word\tstart+1\n\t.word\tsw_end\nsw_end:"
	"a jump at 0x101 \\(start \\+ 1\\), inside an instruction")
refused("jmp\tsw_go\n\t${bound}sw_go:\n\t${jump}\t.word\tsw_end\n\t.word\tsw_end\nsw_end:"
	"a jump into a switch's bound")
refused("${jump}\t.word\tsw_end\nsw_end:" "not bounded as a switch's")
# Jumps through a register or memory, but a switch's, and far calls and
# jumps through memory: refused. A near call through a register stays.
refused(".byte $ff,$e3" "FF E3 is a jump through a register or memory that is not a switch's")
refused(".byte $ff,$26,0,1" "FF 26 00 01 is a jump through a register or memory that is not a switch's")
refused(".byte $ff,$1e,0,1" "FF 1E 00 01 is a far call or jump through memory")
refused(".byte $ff,$2e,0,1" "FF 2E 00 01 is a far call or jump through memory")
refused("mov bx,#start\n\tcall bx" "")
# The code's last instruction never goes on: it would run into the data.
# Whether ld86 pads the code to an even length or not, one of these
# leaves the NOP last.
replaced(stdio.s "\tret\n\n! The buffer" "\tnop\n\n! The buffer"
	"the code's last instruction goes on past its end|runs into the next")
replaced(stdio.s "\tret\n\n! The buffer" "\tnop\n\tnop\n\n! The buffer"
	"the code's last instruction goes on past its end|runs into the next")
if(NOT last_refusals MATCHES "goes on past its end")
	message(FATAL_ERROR "a NOP last in the code: not refused as one that "
		"goes on past its end:\n${last_refusals}")
endif()
