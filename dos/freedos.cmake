# Makes the FreeDOS package: a ZIP of the tree a user unpacks into the DOS
# directory, 8.3 names in upper case, deflated by Info-ZIP's zip as FreeDOS
# asks, with the sources that rebuild it. Run by the freedos target with
# SRC, STAGE, COM, TXT, LSM, LICENSE, DATE and OUT set. Every file is dated
# DATE and the sources have mode 644 (755 where git says executable),
# folders 755, so the same commit makes the same bytes from any checkout.
# SPDX-License-Identifier: ISC

find_program(git git)
if(NOT git)
	message(FATAL_ERROR "the FreeDOS package needs git, which is not "
		"installed (Debian: apt-get install git)")
endif()
set(zip_for "the FreeDOS package")
include(${CMAKE_CURRENT_LIST_DIR}/zip.cmake)

# The sources as git archive would give them: the files git tracks, each
# with its mode, 100644 or 100755.
execute_process(COMMAND ${git} ls-files -s WORKING_DIRECTORY ${SRC}
	OUTPUT_VARIABLE tracked RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
	message(FATAL_ERROR "SOURCES.ZIP is made from git's list of files: "
		"make the FreeDOS package in a git checkout")
endif()
string(REPLACE "\n" ";" tracked "${tracked}")

set(plain OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(exec ${plain} OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
file(REMOVE_RECURSE ${STAGE})
set(sources)
foreach(line ${tracked})
	string(REGEX MATCH "^100([0-7][0-7][0-7]) [0-9a-f]+ [0-9]+\t(.*)$" m
		"${line}")
	set(f "${CMAKE_MATCH_2}")
	if(m AND EXISTS ${SRC}/${f}) # a file, not deleted since
		get_filename_component(d ${f} DIRECTORY)
		file(MAKE_DIRECTORY ${STAGE}/src/${d})
		file(COPY_FILE ${SRC}/${f} ${STAGE}/src/${f})
		if(CMAKE_MATCH_1 STREQUAL "755")
			file(CHMOD ${STAGE}/src/${f} PERMISSIONS ${exec})
		else()
			file(CHMOD ${STAGE}/src/${f} PERMISSIONS ${plain})
		endif()
		list(APPEND sources ${f})
	endif()
endforeach()
set(tree ${STAGE}/tree)
file(MAKE_DIRECTORY ${tree}/APPINFO ${tree}/BIN ${tree}/DOC/DRVLINE
	${tree}/SOURCE/DRVLINE)
file(COPY_FILE ${LSM} ${tree}/APPINFO/DRVLINE.LSM)
file(COPY_FILE ${COM} ${tree}/BIN/DRVLINE.COM)
file(COPY_FILE ${TXT} ${tree}/DOC/DRVLINE/DRVLINE.TXT)
file(COPY_FILE ${LICENSE} ${tree}/DOC/DRVLINE/LICENSE.TXT)

# Entries in a fixed order, with fixed modes.
file(GLOB_RECURSE dirs LIST_DIRECTORIES true ${STAGE}/*)
foreach(d ${dirs})
	if(IS_DIRECTORY ${d})
		file(CHMOD ${d} PERMISSIONS ${exec})
	endif()
endforeach()
dated_zip(${STAGE}/src ${tree}/SOURCE/DRVLINE/SOURCES.ZIP NO ${sources})
file(CHMOD ${tree}/APPINFO/DRVLINE.LSM ${tree}/BIN/DRVLINE.COM
	${tree}/DOC/DRVLINE/DRVLINE.TXT ${tree}/DOC/DRVLINE/LICENSE.TXT
	${tree}/SOURCE/DRVLINE/SOURCES.ZIP PERMISSIONS ${plain})
dated_zip(${tree} ${OUT} DOS
	APPINFO APPINFO/DRVLINE.LSM BIN BIN/DRVLINE.COM DOC DOC/DRVLINE
	DOC/DRVLINE/DRVLINE.TXT DOC/DRVLINE/LICENSE.TXT
	SOURCE SOURCE/DRVLINE SOURCE/DRVLINE/SOURCES.ZIP)
