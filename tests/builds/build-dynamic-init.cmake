# A dynamic initializer in a.cpp, which C has not: the DOS build refuses
# it, naming a.cpp's line.
# SPDX-License-Identifier: ISC
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

set(src "${work}/src")
copy_sources("${src}" 022)
file(APPEND "${src}/a.cpp" "\nint seeded = getenv(\"SEED\") != NULL;\n")
set(SRC "${src}")
build("${work}/build" drvline)
execute_process(COMMAND ${CMAKE_COMMAND} --build "${work}/build"
	--target drvline-com OUTPUT_VARIABLE out ERROR_VARIABLE out
	RESULT_VARIABLE rc)
if(rc EQUAL 0 OR NOT out MATCHES "a\\.cpp:[0-9]+\\.[0-9]+: error: initializer")
	message(FATAL_ERROR "the DOS build took a dynamic initializer:\n${out}")
endif()
