# build-changes again, as under make -j test: make's variables name a
# jobserver on descriptors 3 and 4, which CTest did not pass on; here they
# are open, and not for reading. The nested builds, several steps at once,
# must not take them.
# SPDX-License-Identifier: ISC
# This script's own -D arguments, but for its folder.
set(args)
math(EXPR n "${CMAKE_ARGC} - 1")
foreach(i RANGE 1 ${n})
	if(CMAKE_ARGV${i} MATCHES "^-D" AND NOT CMAKE_ARGV${i} MATCHES "^-DWORK=")
		list(APPEND args "${CMAKE_ARGV${i}}")
	endif()
endforeach()
execute_process(COMMAND sh -c [[exec 3>/dev/null 4>/dev/null && exec "$@"]]
	sh ${CMAKE_COMMAND} -E env "MAKEFLAGS= -j2 --jobserver-auth=3,4"
	MAKELEVEL=1 ${CMAKE_COMMAND} ${args} "-DWORK=${WORK}/under-make"
	-P ${CMAKE_CURRENT_LIST_DIR}/build-changes.cmake
	OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
message("${out}")
if(NOT rc EQUAL 0)
	message(FATAL_ERROR "build-changes under make's variables failed")
endif()
