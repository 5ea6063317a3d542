# Assembles SRC into OUT with as86 for the 8086, with FLAGS. as86 then
# warns of an instruction beyond the 8086 (not of every 186 form: the link
# checks the code again) and exits 0: here anything it says fails.
# SPDX-License-Identifier: ISC
execute_process(COMMAND ${AS86} -0 -w- ${FLAGS} -o ${OUT} ${SRC}
	OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
	file(REMOVE ${OUT})
	message(FATAL_ERROR "as86 ${SRC}:\n${out}")
endif()
