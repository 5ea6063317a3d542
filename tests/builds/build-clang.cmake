# clang builds drvline, which passes the cases; DRVLINE.COM is the same.
# SPDX-License-Identifier: ISC
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

need(clang++)
other_compiler("" -DCMAKE_CXX_COMPILER=clang++)
