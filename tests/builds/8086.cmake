# An instruction beyond the 8086 put into the DOS layer (first in the
# start-up, unless it says before what in which file): the build fails,
# saying where. as86 names the first two; the link's own check finds the
# others: code before start, which a .COM runs first; a byte that runs
# across a label of the same name as another module's; and forms that an
# 8086 runs only by accident.
# SPDX-License-Identifier: ISC
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

set(src "${work}/src")
copy_sources("${src}" 022)
foreach(t "pusha;as86 .*start\\.s: .* pusha"
		"mov eax,ebx;as86 .*start\\.s: .* mov eax,ebx"
		"push #1;at 0x101 \\(start \\+ 1\\): 6A is not"
		"imul ax,bx,#3;at 0x101 \\(start \\+ 1\\): 6B is not"
		".byte $8e,$e0;8E E0 is not an 8086 instruction"
		".byte $66,$90;66 is not an 8086 instruction"
		"push ax\n\tpop ax\n\t.byte $0f,$a2;start.s;start:\n;at 0x102 \\(the entry \\+ 2\\): 0F is not"
		".byte $b8;env.s;done:\n;at 0x[0-9a-f]+ \\(skip \\+ 10\\): an instruction runs into the next label"
		".byte $8e,$c8;8E C8 is not an 8086 instruction"
		".byte $8d,$c0;8D C0 is not an 8086 instruction"
		".byte $c4,$c0;C4 C0 is not an 8086 instruction"
		".byte $c5,$c0;C5 C0 is not an 8086 instruction"
		".byte $ff,$d8;FF D8 is not an 8086 instruction"
		".byte $ff,$e8;FF E8 is not an 8086 instruction")
	list(GET t 0 line)
	list(GET t -1 says)
	list(LENGTH t n)
	if(n EQUAL 4)
		list(GET t 1 file)
		list(GET t 2 before)
		set(put "\t${line}\n${before}")
	else()
		set(file start.s)
		set(before "\tcld\n")
		set(put "\tcld\n\t${line}\n")
	endif()
	file(COPY_FILE "${SRC}/dos/${file}" "${src}/dos/${file}")
	file(READ "${src}/dos/${file}" text)
	string(FIND "${text}" "\n${before}" at)
	if(at EQUAL -1)
		message(FATAL_ERROR "no \"${before}\" in dos/${file}")
	endif()
	string(REPLACE "\n${before}" "\n${put}" bad "${text}")
	file(WRITE "${src}/dos/${file}" "${bad}")
	try_build("${src}" drvline-com)
	set(dir "${work}/build")
	file(COPY_FILE "${SRC}/dos/${file}" "${src}/dos/${file}")
	if(rc EQUAL 0 OR EXISTS "${dir}/DRVLINE.COM" OR NOT said MATCHES "${says}")
		message(FATAL_ERROR "DRVLINE.COM with \"${line}\" in "
			"dos/${file}: the build exited ${rc} and said:\n${out}")
	endif()
endforeach()
