# What the build tests share, each of which is a file beside this one, run
# by CTest as cmake -P with SRC (the sources), BIN (their build with the
# tests), WORK (where each test has a folder of its own, named after its
# file), CASES and the harnesses set: the helpers, and the environment they
# build in. A tool that is missing skips the test, or fails it under
# CI=true.
# SPDX-License-Identifier: ISC
cmake_minimum_required(VERSION 3.21)

get_filename_component(what "${CMAKE_SCRIPT_MODE_FILE}" NAME_WE)
set(work "${WORK}/${what}")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
include("${SRC}/cmake/sources.cmake")
# Under make test, the builds here would take make's variables, its
# jobserver among them, whose descriptors they do not have.
foreach(v MAKEFLAGS MFLAGS MAKELEVEL)
	unset(ENV{${v}})
endforeach()
# git as it comes, whatever the tester's own settings.
set(ENV{GIT_CONFIG_NOSYSTEM} 1)
set(ENV{GIT_CONFIG_GLOBAL} /dev/null)

# CTest counts a test whose output has a line "SKIP: why" as skipped, and
# tests/run shows that line. Under CI=true a missing tool fails the test
# instead; with ALWAYS, for what no install can mend, it does not.
function(skip why)
	if("$ENV{CI}" STREQUAL "true" AND NOT ARGN STREQUAL "ALWAYS")
		message(FATAL_ERROR "${why}")
	endif()
	message("SKIP: ${why}")
	# A clean end where CMake has one (3.29); before it, the only way out.
	if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.29)
		cmake_language(EXIT 0)
	endif()
	message(FATAL_ERROR "skipped, not failed: the SKIP line says why")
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

# Configures SRC into DIR with the arguments, then builds TARGETS. What
# the configure said stays in DIR.log.
function(build dir targets)
	run("${dir}.log" ${CMAKE_COMMAND} -S "${SRC}" -B "${dir}" ${ARGN})
	run("${dir}.build.log" ${CMAKE_COMMAND} --build "${dir}" --target
		${targets})
endfunction()

# Builds TARGET in the build folder DIR, whether it fails or not: sets the
# variable named OUT to what it said, RC to its exit status and N to how
# many times that matches REGEX.
function(build_saying dir target regex out rc n)
	execute_process(COMMAND ${CMAKE_COMMAND} --build "${dir}" --target
		${target} OUTPUT_VARIABLE said ERROR_VARIABLE said
		RESULT_VARIABLE status)
	string(REGEX MATCHALL "${regex}" lines "${said}")
	list(LENGTH lines count)
	set(${out} "${said}" PARENT_SCOPE)
	set(${rc} ${status} PARENT_SCOPE)
	set(${n} ${count} PARENT_SCOPE)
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

# A copy of the sources in SRC, as they stand, made under UMASK.
function(copy_sources dst umask)
	drvline_sources("${SRC}" names modes)
	list(JOIN names "\n" list)
	file(WRITE "${dst}.list" "${list}\n")
	file(MAKE_DIRECTORY "${dst}")
	run("${dst}.copy.log" sh -c [[
		umask "$1" && cd "$2" && xargs -d '\n' cp --parents -t "$3" <"$4"
	]] sh ${umask} "${SRC}" "${dst}" "${dst}.list")
endfunction()

# A git checkout of the sources in SRC, as they stand: one commit, its files
# written by git under UMASK.
function(checkout_sources dst umask)
	copy_sources("${dst}" ${umask})
	run("${dst}.git.log" sh -c [[
		umask "$1" && cd "$2" && git init -q && git add -A &&
			git -c user.name=drvline -c user.email=drvline@invalid \
				commit -q -m sources &&
			git ls-files -z | xargs -0 rm -f && git checkout-index -a -f
	]] sh ${umask} "${dst}")
endfunction()

# The manual page in DIR renders without a warning, and sends the reader to
# DRVLINE.TXT just where DRVLINE.COM is built and installed beside it.
function(check_man dir)
	need(groff)
	execute_process(COMMAND groff -man -ww -z "${dir}/drvline.1"
		OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
	if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
		message(FATAL_ERROR "groff -man -ww -z drvline.1:\n${out}")
	endif()
	file(READ "${dir}/drvline.1" page)
	string(FIND "${page}" "DRVLINE.TXT" at)
	if(EXISTS "${dir}/DRVLINE.COM" AND at EQUAL -1)
		message(FATAL_ERROR "${dir}/drvline.1 does not name DRVLINE.TXT")
	elseif(NOT EXISTS "${dir}/DRVLINE.COM" AND NOT at EQUAL -1)
		message(FATAL_ERROR "${dir}/drvline.1 names DRVLINE.TXT, which "
			"is not built")
	endif()
endfunction()

# The line that says DRVLINE.COM is not built, and why, in what the
# configure of DIR said (DIR.log).
function(no_dos_program dir)
	file(READ "${dir}.log" configured)
	if(NOT configured MATCHES "DRVLINE.COM is not built: (bcc, as86, ld86 are missing .* by configuring again|DRVLINE_DOS is OFF)")
		message(FATAL_ERROR "no line that says why DRVLINE.COM is not "
			"built:\n${configured}")
	endif()
endfunction()

# The arguments that configure a tree with bcc, as86 and ld86 out of CMake's
# sight (every folder that holds bcc), in VAR; empty where bcc is nowhere.
# DIR.cmake holds the cache entry that hides them.
function(without_bcc dir var)
	set(hide)
	set(path "$ENV{PATH}")
	string(REPLACE ":" ";" path "${path}")
	foreach(d IN LISTS path ITEMS /bin /usr/bin /usr/local/bin)
		if(EXISTS "${d}/bcc")
			list(APPEND hide "${d}")
		endif()
	endforeach()
	set(args)
	if(hide)
		# The compiler and the build tool, which may be in those
		# folders too, as BIN has them: its generator with its tool.
		load_cache("${BIN}" READ_WITH_PREFIX bin_ CMAKE_CXX_COMPILER
			CMAKE_MAKE_PROGRAM CMAKE_GENERATOR)
		file(WRITE "${dir}.cmake" "set(CMAKE_IGNORE_PATH [[${hide}]] "
			"CACHE STRING \"\")\n")
		set(args -C "${dir}.cmake" -G "${bin_CMAKE_GENERATOR}"
			"-DCMAKE_CXX_COMPILER=${bin_CMAKE_CXX_COMPILER}"
			"-DCMAKE_MAKE_PROGRAM=${bin_CMAKE_MAKE_PROGRAM}")
	endif()
	set(${var} "${args}" PARENT_SCOPE)
endfunction()

# Builds everything in a folder of its own with the host compiler that the
# configure arguments give: drvline, then tested (run through VIA, where it
# is another machine's program), and DRVLINE.COM, which is bcc's whatever
# builds drvline: the same bytes as BIN's.
#
# Flags in the environment are the packager's for the host compiler, such
# as Ubuntu's -fcf-protection or Fedora's -m64 -march=x86-64, which another
# compiler or target may not take: this build takes none of them.
function(other_compiler via)
	set(dir "${work}/build")
	foreach(v CFLAGS CXXFLAGS CPPFLAGS LDFLAGS)
		unset(ENV{${v}})
	endforeach()
	# DRVLINE.COM built or left out as in BIN.
	load_cache("${BIN}" READ_WITH_PREFIX bin_ DRVLINE_DOS)
	build("${dir}" all ${ARGN} "-DDRVLINE_DOS=${bin_DRVLINE_DOS}")
	if(EXISTS "${BIN}/DRVLINE.COM")
		same("${dir}/DRVLINE.COM" "${BIN}/DRVLINE.COM" "DRVLINE.COM")
	else()
		no_dos_program("${dir}")
	endif()
	check_man("${dir}")
	run("${dir}.linux.log" "${LINUX_CASES}" ${via} "${dir}/drvline"
		"${CASES}" "${GETENV_FILE}")
endfunction()

# A git checkout of the sources as they stand, one commit, in WORK/src,
# configured in WORK/build and built with TARGETS.
function(checkout_built targets)
	need(git)
	need(zip)
	checkout_sources("${work}/src" 022)
	set(SRC "${work}/src")
	build("${work}/build" "${targets}")
endfunction()

# A packager's own folder, debian/, committed on top in the checkout SRC.
function(commit_debian src)
	file(MAKE_DIRECTORY "${src}/debian/source")
	file(WRITE "${src}/debian/control" "Source: drvline\n")
	file(WRITE "${src}/debian/source/format" "3.0 (quilt)\n")
	run("${work}/debian.log" git -C "${src}" add debian)
	run("${work}/debian.log" git -C "${src}" -c user.name=drvline
		-c user.email=drvline@invalid commit -q -m "debian/")
endfunction()

# The source FILE, a path in SRC as the copy in COPY has it, with FIND
# replaced by REPLACE in COPY, and TARGETS built in the build folder DIR,
# whether that fails or not: sets the variable named OUT to what the build
# said and RC to its exit status. COPY's FILE is then SRC's again.
function(build_changed copy file find replace dir targets out rc)
	file(READ "${SRC}/${file}" text)
	string(FIND "${text}" "${find}" at)
	if(at EQUAL -1)
		message(FATAL_ERROR "${file} has no\n${find}")
	endif()
	string(REPLACE "${find}" "${replace}" changed "${text}")
	file(WRITE "${copy}/${file}" "${changed}")
	execute_process(COMMAND ${CMAKE_COMMAND} --build "${dir}" --target
		${targets} OUTPUT_VARIABLE said ERROR_VARIABLE said
		RESULT_VARIABLE status)
	file(WRITE "${copy}/${file}" "${text}")
	set(${out} "${said}" PARENT_SCOPE)
	set(${rc} ${status} PARENT_SCOPE)
endfunction()
