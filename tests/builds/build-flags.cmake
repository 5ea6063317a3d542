# Distribution CXXFLAGS and LDFLAGS (Debian's and Fedora's), in each build
# type: drvline still builds, and DRVLINE.COM is the same bytes as the
# plain build BIN's.
# SPDX-License-Identifier: ISC
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

set(debian "-g -O2 -ffile-prefix-map=${SRC}=. -fstack-protector-strong -fstack-clash-protection -fcf-protection -Wformat -Werror=format-security -Wdate-time -D_FORTIFY_SOURCE=2")
set(debian_ld "-Wl,-z,relro -Wl,-z,now")
set(fedora "-O2 -flto=auto -ffat-lto-objects -fexceptions -g -grecord-gcc-switches -pipe -Wall -Werror=format-security -Wp,-D_FORTIFY_SOURCE=3 -Wp,-D_GLIBCXX_ASSERTIONS -fstack-protector-strong -m64 -march=x86-64-v2 -mtune=generic -fasynchronous-unwind-tables -fstack-clash-protection -fcf-protection")
set(fedora_ld "-Wl,-z,relro -Wl,--as-needed -Wl,-z,now -flto=auto")
foreach(set debian fedora)
	foreach(type Debug Release RelWithDebInfo MinSizeRel)
		set(dir "${work}/${set}-${type}")
		build("${dir}" "drvline;drvline-com" -DCMAKE_BUILD_TYPE=${type}
			"-DCMAKE_CXX_FLAGS=${${set}}"
			"-DCMAKE_ASM_FLAGS=${${set}}"
			"-DCMAKE_EXE_LINKER_FLAGS=${${set}_ld}")
		same("${dir}/DRVLINE.COM" "${BIN}/DRVLINE.COM"
			"${set} flags, ${type}")
	endforeach()
endforeach()
