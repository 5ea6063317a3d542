# A cross compiler builds drvline for arm64, which passes the cases under
# qemu-aarch64; DRVLINE.COM is the same.
# SPDX-License-Identifier: ISC
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

need(aarch64-linux-gnu-g++)
need(qemu-aarch64)
# Static, so that qemu-aarch64 needs no arm64 libraries to run it.
other_compiler(--via=qemu-aarch64 -DCMAKE_SYSTEM_NAME=Linux
	-DCMAKE_SYSTEM_PROCESSOR=aarch64
	-DCMAKE_CXX_COMPILER=aarch64-linux-gnu-g++
	-DCMAKE_EXE_LINKER_FLAGS=-static)
