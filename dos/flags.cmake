# The flags of a DOS program, and nothing else: included where DOS programs
# are made. The host build's own flags (CXXFLAGS, LDFLAGS, ASMFLAGS, those
# of the build type, LTO, PIE) are cleared for the including directory
# only, so that DRVLINE.COM comes out the same bytes however the Linux
# program is built. The first time, it finds out whether the compiler can
# make real-mode code with these flags at all: DRVLINE_DOS.
# SPDX-License-Identifier: ISC

include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)

foreach(v CMAKE_CXX_FLAGS CMAKE_ASM_FLAGS CMAKE_EXE_LINKER_FLAGS)
	set(${v} "")
	foreach(c Debug Release RelWithDebInfo MinSizeRel ${CMAKE_BUILD_TYPE}
			${CMAKE_CONFIGURATION_TYPES})
		string(TOUPPER ${c} c)
		set(${v}_${c} "")
	endforeach()
endforeach()
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)

# -Oz is GCC 12's; -Os is the next smallest. The protections that some
# compilers turn on by default have no meaning in real mode.
check_cxx_compiler_flag(-Oz DRVLINE_DOS_OZ)
if(DRVLINE_DOS_OZ)
	set(dos_opt -Oz)
else()
	set(dos_opt -Os)
endif()
set(dos_cxx -m16 -march=i386 ${dos_opt} -fomit-frame-pointer -ffreestanding
	-fcall-used-ebx -fcall-used-esi -fcall-used-edi
	-fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-pic
	-fno-stack-protector -fno-stack-clash-protection -fcf-protection=none
	-mregparm=3 -mpreferred-stack-boundary=2
	-ffunction-sections -fdata-sections -nostdinc ${warnings})
set(dos_link -m16 -nostdlib -static -no-pie -Wl,--gc-sections
	-Wl,--build-id=none -Wl,-z,noexecstack)
# A .COM is linked by com.ld, which places every section there is, or the
# link fails: a dynamic initializer, say, that the start-up would never run.
set(com_link ${dos_link} -Wl,--orphan-handling=error
	-T ${CMAKE_CURRENT_LIST_DIR}/com.ld)

# Whether these flags make a real-mode program at all, in DRVLINE_DOS.
list(JOIN dos_cxx " " CMAKE_REQUIRED_FLAGS)
string(APPEND CMAKE_REQUIRED_FLAGS " -Werror")
set(CMAKE_REQUIRED_LINK_OPTIONS ${dos_link})
set(CMAKE_REQUIRED_QUIET ON)
check_cxx_source_compiles([[
	extern "C" void _start()
	{
		__asm__ volatile("int $0x21" : : "a"(0x4c00));
	}
]] DRVLINE_DOS)
