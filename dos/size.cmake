# Prints the size of the .COM and fails the build past MAX bytes.
# SPDX-License-Identifier: ISC
file(SIZE ${FILE} size)
get_filename_component(name ${FILE} NAME)
message("${name}: ${size} bytes (at most ${MAX})")
if(size GREATER MAX)
	message(FATAL_ERROR "${name} is larger than ${MAX} bytes")
endif()
