# The tools that make DOS programs: bcc, the 8086 C compiler of the dev86
# tools, and their assembler and linker, as86 and ld86 (Debian: bcc,
# bin86), found by the including tree; and the rules that use them. They
# take nothing from the host build, neither its compiler nor its flags, so
# a DOS program comes out the same bytes on any host, under any flags.
# SPDX-License-Identifier: ISC

set(dos_tools ${CMAKE_CURRENT_LIST_DIR})

# OBJ from the as86 source SRC, with as86's further arguments: 8086 code,
# and a warning, such as an instruction beyond the 8086, fails it.
function(dos_object obj src)
	add_custom_command(OUTPUT ${obj}
		COMMAND ${CMAKE_COMMAND} -DAS86=${DRVLINE_AS86} -DSRC=${src}
			-DOUT=${obj} "-DFLAGS=${ARGN}"
			-P ${dos_tools}/as86.cmake
		DEPENDS ${src} ${dos_tools}/as86.cmake
		VERBATIM)
endfunction()

# OUT, a headerless program loaded at BASE (100 for a .COM), linked by ld86
# from the objects, the first of which holds the entry, start. Its map
# goes beside it (NAME.map) and tells the paragraphs it needs, __need;
# the code is checked to hold 8086 instructions only, a size past MAX
# bytes (0: no limit) fails it, and so does a program that leaves less
# than HEAP bytes of its segment for the values it copies.
function(dos_program out base max heap)
	get_filename_component(dir ${out} DIRECTORY)
	get_filename_component(name ${out} NAME_WE)
	add_custom_command(OUTPUT ${out} BYPRODUCTS ${dir}/${name}.map
		COMMAND ${CMAKE_COMMAND} -DLD86=${DRVLINE_LD86} -DOUT=${out}
			-DMAP=${dir}/${name}.map -DBASE=${base} -DMAX=${max}
			-DHEAP=${heap}
			"-DOBJECTS=${ARGN}" -P ${dos_tools}/link.cmake
		DEPENDS ${ARGN} ${dos_tools}/link.cmake ${dos_tools}/check8086.cmake
			${dos_tools}/8086.rules
		VERBATIM)
endfunction()
