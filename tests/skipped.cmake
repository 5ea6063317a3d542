# A test that cannot run here: "SKIP: WHY", which CTest counts as skipped
# and tests/run shows; under CI=true, a failure that says why.
# SPDX-License-Identifier: ISC
if("$ENV{CI}" STREQUAL "true")
	message(FATAL_ERROR "${WHY}")
endif()
message("SKIP: ${WHY}")
# A clean end where CMake has one (3.29); before it, the only way out.
if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.29)
	cmake_language(EXIT 0)
endif()
message(FATAL_ERROR "skipped, not failed: the SKIP line says why")
