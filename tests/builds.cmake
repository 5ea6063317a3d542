# Builds the tree as packagers and users do, and runs the harnesses as a
# contributor may, each in a folder of its own under WORK, and checks what
# comes out. Run by CTest, one WHAT a test:
#   flags      distribution CXXFLAGS and LDFLAGS, each build type: the same
#              DRVLINE.COM as the plain build BIN, and drvline still builds
#   gcc11      GCC 11 (no -Oz): DRVLINE.COM fits and passes the DOS tests
#   clang      clang, which cannot make DRVLINE.COM: drvline alone, tested
#   arm64      a compiler for arm64, likewise, tested under qemu-aarch64
#   checkouts  two copies of the sources, checked out and built under
#              different umasks and time zones in paths with a space and
#              a comma: the same DRVLINE.COM, drvline.zip and DOS ZIP, the
#              package's test passes, and the DOS ZIP holds what it
#              should; without git, the package says git is missing
#   orphan     a dynamic initializer in a.cpp: the DOS link refuses it
#   install    cmake --install under umask 077: what it puts where, and
#              every folder 755
#   man        drvline.1 renders without a warning
#   table-malformed  a row of the table with a quote missing: each harness
#              that reads it names the file and line and fails, and leaves
#              no scratch folder
# A tool that is missing skips the test, or fails it under CI=true.
# SPDX-License-Identifier: ISC
cmake_minimum_required(VERSION 3.21)

set(work "${WORK}/${WHAT}")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")

# CTest counts a test whose output has a line "SKIP: why" as skipped, and
# tests/run shows that line.
function(skip why)
	if("$ENV{CI}" STREQUAL "true")
		message(FATAL_ERROR "${why}")
	endif()
	message("SKIP: ${why}")
	message(FATAL_ERROR "skipped")
endfunction()

# Runs a command; its output goes to LOG, and a failure ends the test. A
# harness that skips (exit 77) skips the test, with the harness's note.
function(run log)
	execute_process(COMMAND ${ARGN} OUTPUT_FILE "${log}" ERROR_FILE "${log}"
		RESULT_VARIABLE rc)
	if(NOT rc EQUAL 0)
		file(READ "${log}" out)
		list(JOIN ARGN " " cmd)
		if(rc EQUAL 77 AND out MATCHES "SKIP: ([^\n]*)")
			skip("${CMAKE_MATCH_1}")
		endif()
		message(FATAL_ERROR "failed (${rc}): ${cmd}\n${out}")
	endif()
endfunction()

# Configures SRC into DIR with the arguments, then builds TARGETS.
function(build dir targets)
	run("${dir}.log" ${CMAKE_COMMAND} -S "${SRC}" -B "${dir}" ${ARGN})
	run("${dir}.build.log" ${CMAKE_COMMAND} --build "${dir}" --target
		${targets})
	file(READ "${dir}.log" out)
	set(configured "${out}" PARENT_SCOPE)
endfunction()

function(same a b what)
	execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${a}" "${b}"
		RESULT_VARIABLE rc)
	if(NOT rc EQUAL 0)
		message(FATAL_ERROR "${what}: ${a} differs from ${b}")
	endif()
endfunction()

function(need program)
	find_program(found NAMES ${program} NO_CACHE)
	if(NOT found)
		skip("${program} is not installed (Debian: tests/setup)")
	endif()
endfunction()

# The copy of the sources that git tracks, checked out by git under UMASK,
# as a clone would be, so that the FreeDOS package can list them.
function(copy_sources dst umask)
	need(git)
	execute_process(COMMAND git rev-parse --git-dir
		WORKING_DIRECTORY "${SRC}" OUTPUT_QUIET ERROR_QUIET
		RESULT_VARIABLE rc)
	if(NOT rc EQUAL 0)
		skip("${SRC} is not a git checkout")
	endif()
	file(MAKE_DIRECTORY "${dst}")
	run("${dst}.copy.log" sh -c [[
		umask "$1" && cd "$2" && git ls-files -z |
			xargs -0 cp --parents -t "$3" &&
			cd "$3" && git init -q && git add -A &&
			git ls-files -z | xargs -0 rm -f &&
			git checkout-index -a -f
	]] sh ${umask} "${SRC}" "${dst}")
endfunction()

# The message that says DRVLINE.COM is not built, and why.
function(no_dos_program)
	if(NOT configured MATCHES "DRVLINE.COM is not built: [^\n]*cannot make real-mode code")
		message(FATAL_ERROR "no line that says why DRVLINE.COM is not "
			"built:\n${configured}")
	endif()
endfunction()

if(WHAT STREQUAL "flags")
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

elseif(WHAT STREQUAL "gcc11")
	need(g++-11)
	set(dir "${work}/build")
	build("${dir}" "drvline;drvline-com" -DCMAKE_CXX_COMPILER=g++-11)
	file(SIZE "${dir}/DRVLINE.COM" size)
	message("DRVLINE.COM from GCC 11: ${size} bytes")
	run("${dir}.linux.log" "${LINUX_CASES}" "${dir}/drvline" "${CASES}"
		"${GETENV_FILE}")
	set(com --timeout=${TIMEOUT} "--helpers=${HELPERS}" "--npm=${NPM}"
		"${dir}/DRVLINE.COM" "${dir}/DRVLINE.map" "${CASES}")
	run("${dir}.dosbox.log" "${DOS_CASES}" ${com})
	run("${dir}.dosbox-x.log" "${DOS_CASES}" --cpu=386 "--runjs=${RUNJS}"
		${com})

elseif(WHAT STREQUAL "clang")
	need(clang++)
	set(dir "${work}/build")
	build("${dir}" all -DCMAKE_CXX_COMPILER=clang++)
	no_dos_program()
	run("${dir}.linux.log" "${LINUX_CASES}" "${dir}/drvline" "${CASES}"
		"${GETENV_FILE}")

elseif(WHAT STREQUAL "arm64")
	need(aarch64-linux-gnu-g++)
	need(qemu-aarch64)
	set(dir "${work}/build")
	# Static, so that qemu-aarch64 needs no arm64 libraries to run it.
	build("${dir}" all -DCMAKE_SYSTEM_NAME=Linux
		-DCMAKE_SYSTEM_PROCESSOR=aarch64
		-DCMAKE_CXX_COMPILER=aarch64-linux-gnu-g++
		-DCMAKE_EXE_LINKER_FLAGS=-static)
	no_dos_program()
	run("${dir}.linux.log" "${LINUX_CASES}" --via=qemu-aarch64
		"${dir}/drvline" "${CASES}" "${GETENV_FILE}")

elseif(WHAT STREQUAL "checkouts")
	# Each copy is checked out and built under its own umask and time
	# zone, at its own time, in a path with a space and a comma.
	need(zip)
	set(dos_zip drvline-${VERSION}-dos.zip)
	foreach(way "022;UTC0" "002;XYZ-5:30")
		list(GET way 0 umask)
		list(GET way 1 tz)
		set(top "${work}/umask ${umask}, checkout")
		copy_sources("${top}/src" ${umask})
		set(ENV{TZ} ${tz})
		set(under sh -c [[umask "$0" && exec "$@"]] ${umask})
		set(dir "${top}/build, here")
		run("${dir}.log" ${under} ${CMAKE_COMMAND} -S "${top}/src"
			-B "${dir}")
		run("${dir}.build.log" ${under} ${CMAKE_COMMAND} --build "${dir}"
			--target freedos dos-zip)
		same("${dir}/DRVLINE.COM" "${BIN}/DRVLINE.COM" "DRVLINE.COM")
		list(APPEND dirs "${dir}")
		set(SRC "${top}/src")
	endforeach()
	unset(ENV{TZ})
	list(GET dirs 0 one)
	list(GET dirs 1 other)
	foreach(zip drvline.zip ${dos_zip})
		same("${one}/${zip}" "${other}/${zip}" "${zip}")
	endforeach()
	run("${work}/package.log" "${PACKAGE_CASES}" "${other}"
		${CMAKE_COMMAND} "${SRC}/LICENSE" ${VERSION} --timeout=${TIMEOUT})
	# The DOS ZIP holds the program, its manual and the licence in CR LF.
	file(ARCHIVE_EXTRACT INPUT "${one}/${dos_zip}" DESTINATION "${work}/zip")
	file(GLOB_RECURSE got RELATIVE "${work}/zip" "${work}/zip/*")
	list(SORT got)
	if(NOT got STREQUAL "DRVLINE.COM;DRVLINE.TXT;LICENSE.TXT")
		message(FATAL_ERROR "${dos_zip} holds ${got}")
	endif()
	foreach(f DRVLINE.COM DRVLINE.TXT)
		same("${work}/zip/${f}" "${BIN}/${f}" "${dos_zip}: ${f}")
	endforeach()
	file(READ "${SRC}/LICENSE" license)
	string(REPLACE "\n" "\r\n" license "${license}")
	file(WRITE "${work}/LICENSE.TXT" "${license}")
	same("${work}/zip/LICENSE.TXT" "${work}/LICENSE.TXT"
		"${dos_zip}: LICENSE.TXT, LICENSE in CR LF")
	# Where git is missing, the package says so.
	file(MAKE_DIRECTORY "${work}/no-git")
	execute_process(COMMAND ${CMAKE_COMMAND} -E env "PATH=${work}/no-git"
		${CMAKE_COMMAND} -P "${SRC}/dos/freedos.cmake"
		OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
	if(rc EQUAL 0 OR NOT out MATCHES "needs git, which is not installed")
		message(FATAL_ERROR "without git, the package said:\n${out}")
	endif()

elseif(WHAT STREQUAL "orphan")
	set(src "${work}/src")
	copy_sources("${src}" 022)
	file(APPEND "${src}/a.cpp" "\nint seeded = getenv(\"SEED\") != NULL;\n")
	set(SRC "${src}")
	build("${work}/build" drvline)
	execute_process(COMMAND ${CMAKE_COMMAND} --build "${work}/build"
		--target drvline-com OUTPUT_VARIABLE out ERROR_VARIABLE out
		RESULT_VARIABLE rc)
	if(rc EQUAL 0 OR NOT out MATCHES "orphan section `\\.init_array")
		message(FATAL_ERROR "the DOS link took .init_array:\n${out}")
	endif()

elseif(WHAT STREQUAL "install")
	# Under umask 077, as root's may be: others can still read it all.
	run("${work}/install.log" sh -c [[umask 077 && exec "$@"]] sh
		${CMAKE_COMMAND} --install "${BIN}" --prefix "${work}/usr")
	set(want "755 bin" "755 bin/drvline" "755 share" "755 share/doc"
		"755 share/doc/drvline" "644 share/doc/drvline/LICENSE"
		"644 share/doc/drvline/NEWS" "755 share/man" "755 share/man/man1"
		"644 share/man/man1/drvline.1")
	if(EXISTS "${BIN}/DRVLINE.COM")
		list(APPEND want "755 share/drvline"
			"644 share/drvline/DRVLINE.COM"
			"644 share/drvline/DRVLINE.TXT")
	endif()
	execute_process(COMMAND find . -mindepth 1 -printf "%m %P\n"
		WORKING_DIRECTORY "${work}/usr" OUTPUT_VARIABLE got)
	string(REGEX REPLACE "\n$" "" got "${got}")
	string(REPLACE "\n" ";" got "${got}")
	list(SORT got)
	list(SORT want)
	if(NOT got STREQUAL want)
		list(JOIN got "\n" got)
		message(FATAL_ERROR "cmake --install under umask 077 gave:\n${got}")
	endif()
	same("${work}/usr/share/doc/drvline/LICENSE" "${SRC}/LICENSE" LICENSE)
	same("${work}/usr/share/doc/drvline/NEWS" "${SRC}/NEWS" NEWS)
	if(EXISTS "${BIN}/DRVLINE.COM")
		foreach(f DRVLINE.COM DRVLINE.TXT)
			same("${work}/usr/share/drvline/${f}" "${BIN}/${f}" "${f}")
		endforeach()
	endif()

elseif(WHAT STREQUAL "man")
	need(groff)
	execute_process(COMMAND groff -man -ww -z "${BIN}/drvline.1"
		OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
	if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
		message(FATAL_ERROR "groff -man -ww -z drvline.1:\n${out}")
	endif()

elseif(WHAT STREQUAL "table-malformed")
	set(cases "${work}/cases.txt")
	file(WRITE "${cases}" "# one good row, one with a quote missing\n"
		"typical \"A220 I5 D1\" \"/P220 /D1 /I5 \"\n"
		"broken \"A220 I5 D1 \"/P220 /D1 /I5 \"\n")
	set(tmp "${work}/tmp")
	file(MAKE_DIRECTORY "${tmp}")
	set(linux "${LINUX_CASES}" "${BIN}/drvline" "${cases}" "${GETENV_FILE}")
	set(dos "${DOS_CASES}" --timeout=${TIMEOUT} "--helpers=${HELPERS}"
		"${BIN}/DRVLINE.COM" "${BIN}/DRVLINE.map" "${cases}")
	foreach(harness linux dos)
		if(harness STREQUAL "dos" AND NOT DOS_CASES)
			continue() # no DRVLINE.COM, no DOS harness
		endif()
		set(ENV{TMPDIR} "${tmp}")
		execute_process(COMMAND ${${harness}} OUTPUT_VARIABLE out
			ERROR_VARIABLE out RESULT_VARIABLE rc)
		file(GLOB left "${tmp}/*")
		if(NOT rc STREQUAL "1" OR NOT out MATCHES "cases.txt:3: " OR left)
			message(FATAL_ERROR "the ${harness} harness, given a row "
				"with a quote missing, exited ${rc}, left "
				"[${left}] and said:\n${out}")
		endif()
	endforeach()

else()
	message(FATAL_ERROR "WHAT=${WHAT}: no such build")
endif()
