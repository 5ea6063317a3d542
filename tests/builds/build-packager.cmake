# A packager's own folder, debian/, committed on top in a git checkout of
# the sources: the tarball and the packages pack drvline's sources as they
# were, the same bytes, and one line names the folder left out.
# SPDX-License-Identifier: ISC
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

need(tar)
set(files drvline.zip drvline-${VERSION}-dos.zip
	svardos/drvline-${VERSION}.svp svardos/drvline-${VERSION}.zip)
set(tarball drvline-${VERSION}.tar.gz)
set(clone "${work}/src")
set(built "${work}/build")
checkout_built("freedos;svardos;dos-zip;dist")
foreach(f IN LISTS files)
	get_filename_component(d "${work}/before/${f}" DIRECTORY)
	file(MAKE_DIRECTORY "${d}")
	file(COPY_FILE "${built}/${f}" "${work}/before/${f}")
endforeach()
commit_debian("${clone}")
foreach(target freedos svardos dos-zip dist)
	build_saying("${built}" ${target}
		"left out: the files git tracks in debian/\n" out rc n)
	if(NOT rc EQUAL 0 OR (NOT target STREQUAL "dos-zip" AND NOT n EQUAL 1))
		message(FATAL_ERROR "${target} with debian/ committed on top "
			"said:\n${out}")
	endif()
endforeach()
foreach(f IN LISTS files)
	same("${work}/before/${f}" "${built}/${f}" "${f} with debian/ on top")
endforeach()
execute_process(COMMAND tar -tzf "${built}/${tarball}"
	OUTPUT_VARIABLE got)
string(REGEX REPLACE "[^\n]*/\n" "" got "${got}") # folders
string(REGEX REPLACE "\n$" "" got "${got}")
string(REPLACE "\n" ";" got "${got}")
drvline_sources("${clone}" want modes)
list(TRANSFORM want PREPEND "drvline-${VERSION}/")
list(SORT got)
list(SORT want)
if(NOT got STREQUAL want)
	message(FATAL_ERROR "${tarball} with debian/ on top holds:\n"
		"${got}\nnot:\n${want}")
endif()
