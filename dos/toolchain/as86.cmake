# Assembles SRC into OUT with as86 for the 8086, with FLAGS. as86 then
# warns of an instruction beyond the 8086 (not of every 186 form: the link
# checks the code again) and exits 0: here anything it says fails, but
# that a long branch would do as a short one, which bcc's code may well
# hold (it chooses before it knows). It takes no source path of 60
# characters or more: it is given the name alone, in the source's folder.
# SPDX-License-Identifier: ISC
get_filename_component(dir "${SRC}" DIRECTORY)
get_filename_component(name "${SRC}" NAME)
execute_process(COMMAND ${AS86} -0 -w- ${FLAGS} -o ${OUT} ${name}
	WORKING_DIRECTORY "${dir}"
	OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
# Each warning: the line it is about, then "***** what...^".
string(REGEX REPLACE "[^\n]*\n\\*\\*\\*\\*\\* short branch would do\\.*\\^\n"
	"" rest "${out}")
string(REGEX REPLACE "^\n*00000 errors\n[0-9]+ warnings\n*$" "" rest "${rest}")
if(NOT rc EQUAL 0 OR NOT rest STREQUAL "")
	file(REMOVE ${OUT})
	message(FATAL_ERROR "as86 ${SRC}:\n${out}")
endif()
