# Makes the SvarDOS package drvline-VERSION.svp: a ZIP of APPINFO\DRVLINE.LSM
# and PROGS\DRVLINE\, the program, its manual and its licence, with no
# folder entries, as SvarDOS's PKG installs an add-on program; and beside
# it drvline-VERSION.zip, the sources, flat, as SvarDOS keeps them apart:
# the same bytes as the FreeDOS package's SOURCES.ZIP. Run by the svardos
# target with SRC, STAGE, COM, TXT, LSM, LICENSE, DATE, VERSION, OUT and
# SOURCES set.
# SPDX-License-Identifier: ISC

set(zip_for "the SvarDOS package")
include(${CMAKE_CURRENT_LIST_DIR}/zip.cmake)

file(REMOVE_RECURSE ${STAGE})
set(tree ${STAGE}/tree)
set(prog PROGS/DRVLINE)
set(files APPINFO/DRVLINE.LSM ${prog}/DRVLINE.COM ${prog}/DRVLINE.TXT
	${prog}/LICENSE.TXT)
file(MAKE_DIRECTORY ${tree}/APPINFO ${tree}/${prog})
set(from ${LSM} ${COM} ${TXT} ${LICENSE})
foreach(f to IN ZIP_LISTS from files)
	file(COPY_FILE ${f} ${tree}/${to})
endforeach()
get_filename_component(out_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})
dated_zip(${tree} ${OUT} DOS ${files})
sources_zip("${SRC}" ${STAGE}/src ${SOURCES})
