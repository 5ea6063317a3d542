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

# OUT, a .COM made of the C++ source SRC, in the part of C++ that is also
# C, compiled as C by bcc with the further FLAGS in the build folder DIR
# and linked with the layer that the including tree names (the global
# properties drvline_dos_*), start-up first; MAX and HEAP as for
# dos_program. bcc passes over a file that is not named .c; its temporary
# files go in the build folder. It chooses between a short and a long
# branch by the length of its own output, which names the files it read:
# so it reads them by the same relative names in every build, NAME.c and
# include/.
function(dos_c_program out src dir max heap)
	get_filename_component(name ${src} NAME_WE)
	get_property(layer GLOBAL PROPERTY drvline_dos_layer)
	get_property(headers GLOBAL PROPERTY drvline_dos_headers)
	get_property(exports GLOBAL PROPERTY drvline_dos_exports)
	get_property(helpers GLOBAL PROPERTY drvline_dos_helpers)
	get_filename_component(source ${src} NAME)
	set(copies)
	foreach(h ${headers})
		get_filename_component(h ${h} NAME)
		list(APPEND copies ${dir}/include/${h})
	endforeach()
	add_custom_command(OUTPUT ${dir}/${name}.c ${copies}
		COMMAND ${CMAKE_COMMAND} -E copy ${src} ${dir}/${name}.c
		COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}/include
		COMMAND ${CMAKE_COMMAND} -E copy ${headers} ${dir}/include
		DEPENDS ${src} ${headers} VERBATIM)
	get_property(layerdir GLOBAL PROPERTY drvline_dos_dir)
	get_property(start GLOBAL PROPERTY drvline_dos_start)
	add_custom_command(OUTPUT ${dir}/${name}.s ${dir}/${name}.links
			${dir}/start.s
		COMMAND ${CMAKE_COMMAND} -DBCC=${DRVLINE_BCC} -DDIR=${dir}
			-DNAME=${name}.c -DSOURCE=${source} "-DLAYER=${exports}"
			"-DHELPERS=${helpers}"
			-DLINKS=${dir}/${name}.links -DLAYERDIR=${layerdir}
			-DSTART=${start}
			-DSTACK_LIMIT=32768
			"-DFLAGS=-0;-ansi;-S;-I;-Iinclude;${ARGN};-T."
			-DOUT=${dir}/${name}.s -P ${dos_tools}/bcc.cmake
		DEPENDS ${dir}/${name}.c ${copies} ${dos_tools}/bcc.cmake
			${dos_tools}/stack.cmake ${start}
		VERBATIM)
	# Compiler output leaves its imports undeclared: -u.
	dos_object(${dir}/${name}.o ${dir}/${name}.s -u)
	dos_object(${dir}/start.o ${dir}/start.s)
	list(INSERT layer 0 ${dir}/start.o ${dir}/${name}.o)
	list(INSERT layer -1 ${dir}/${name}.links)
	dos_program(${out} 100 ${max} ${heap} ${layer})
	add_custom_command(OUTPUT ${out} APPEND
		DEPENDS ${layerdir}/printf.o ${layerdir}/format.o
			${layerdir}/arith.o)
endfunction()
