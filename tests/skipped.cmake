# A test that cannot run here: "SKIP: WHY", which CTest counts as skipped
# and tests/run shows; under CI=true, a failure that says why.
# SPDX-License-Identifier: ISC
if("$ENV{CI}" STREQUAL "true")
	message(FATAL_ERROR "${WHY}")
endif()
message("SKIP: ${WHY}")
message(FATAL_ERROR "skipped")
