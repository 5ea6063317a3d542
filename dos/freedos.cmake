# Makes the FreeDOS package: a ZIP of the tree a user unpacks into the DOS
# directory, 8.3 names in upper case, deflated by Info-ZIP's zip as FreeDOS
# asks, with the sources that rebuild it. Run by the freedos target with
# SRC, STAGE, COM, TXT, LSM, LICENSE, DATE and OUT set. Every file is dated
# DATE, so the same tree makes the same bytes.
# SPDX-License-Identifier: ISC

find_program(zip zip)
if(NOT zip)
	message(FATAL_ERROR "the FreeDOS package needs Info-ZIP's zip "
		"(Debian: apt-get install zip)")
endif()
macro(run)
	execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
	if(NOT rc EQUAL 0)
		message(FATAL_ERROR "failed: ${ARGN}")
	endif()
endmacro()

# The sources as git archive would give them: the files git tracks.
execute_process(COMMAND git ls-files WORKING_DIRECTORY ${SRC}
	OUTPUT_VARIABLE tracked RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
	message(FATAL_ERROR "SOURCES.ZIP is made from git's list of files: "
		"make the FreeDOS package in a git checkout")
endif()
string(REPLACE "\n" ";" tracked "${tracked}")

file(REMOVE_RECURSE ${STAGE})
set(sources)
foreach(f ${tracked})
	if(EXISTS ${SRC}/${f}) # not deleted since
		get_filename_component(d ${f} DIRECTORY)
		file(COPY ${SRC}/${f} DESTINATION ${STAGE}/src/${d})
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

# Entries in a fixed order, each file and folder dated DATE.
set(date "${DATE} 00:00:00")
run(find ${STAGE}/src -exec touch -h -d ${date} {} +)
run(${CMAKE_COMMAND} -E chdir ${STAGE}/src
	${zip} -q -X -9 ${tree}/SOURCE/DRVLINE/SOURCES.ZIP ${sources})
run(find ${tree} -exec touch -h -d ${date} {} +)
file(REMOVE ${OUT})
run(${CMAKE_COMMAND} -E chdir ${tree} ${zip} -q -X -9 -k ${OUT}
	APPINFO APPINFO/DRVLINE.LSM BIN BIN/DRVLINE.COM DOC DOC/DRVLINE
	DOC/DRVLINE/DRVLINE.TXT DOC/DRVLINE/LICENSE.TXT
	SOURCE SOURCE/DRVLINE SOURCE/DRVLINE/SOURCES.ZIP)
