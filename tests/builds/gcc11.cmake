# GCC 11 builds drvline, which passes the cases; DRVLINE.COM is the same.
# SPDX-License-Identifier: ISC
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

need(g++-11)
other_compiler("" -DCMAKE_CXX_COMPILER=g++-11)
