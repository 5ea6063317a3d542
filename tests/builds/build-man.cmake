# drvline.1 renders without a warning, and names DRVLINE.TXT where
# DRVLINE.COM is built; and a tree configured with bcc out of sight says in
# one line that DRVLINE.COM is not built, builds drvline, and its page does
# not name it.
# SPDX-License-Identifier: ISC
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

check_man("${BIN}")
# Without bcc, as86 and ld86.
set(dir "${work}/no-bcc")
without_bcc("${dir}" hidden)
if(hidden)
	build("${dir}" all ${hidden})
	no_dos_program("${dir}")
	check_man("${dir}")
	if(NOT EXISTS "${dir}/drvline" OR EXISTS "${dir}/DRVLINE.COM")
		message(FATAL_ERROR "without bcc: not drvline alone")
	endif()
endif()
