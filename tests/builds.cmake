# Builds the tree as packagers and users do, and runs the harnesses as a
# contributor may, each in a folder of its own under WORK, and checks what
# comes out. Run by CTest, one WHAT a test:
#   flags      distribution CXXFLAGS and LDFLAGS, each build type: the same
#              DRVLINE.COM as the plain build BIN, and drvline still builds
#   gcc11      GCC 11: drvline, tested, and the same DRVLINE.COM
#   clang      clang: likewise
#   arm64      a compiler for arm64: likewise, tested under qemu-aarch64
#   checkouts  a git checkout of the sources, a clone of it with
#              core.autocrlf=true, and the tarball that each makes,
#              unpacked with no git: each built under its own umask and
#              time zone in a path with a space and a comma (one of them
#              long), and the same DRVLINE.COM, drvline.zip, SvarDOS
#              package and its sources, DOS ZIP and tarball from all; the
#              tarball holds what git tracks, its packages pass the
#              packages' test, and it says in one line that dist needs
#              git; the DOS ZIP holds what it should; a commit that is not
#              the release, and one that is, said so or not; a packager's
#              debian/ committed on top, left out with a line, and then a
#              new source that MANIFEST lacks, refused until cmake -P
#              sources.cmake writes it; a change not committed is left out
#              of the tarball and packed in the sources, with a line that
#              says so. And the sources' own history: one release commit
#              at most for the version, and at it the version and its
#              date. Sources that are not a checkout get copies in place
#              of checkouts, and skip the rest
#   dynamic-init  a dynamic initializer in a.cpp, which C has not: the DOS
#              build refuses it, naming the line
#   8086       an instruction beyond the 8086 in the DOS layer, one that
#              as86 names and ones that it does not: the build fails,
#              saying where
#   install    cmake --install under umask 077: what it puts where, and
#              every folder 755; the manual page names DRVLINE.TXT where
#              it is installed, under --prefix and DESTDIR
#   man        drvline.1 renders without a warning, and names DRVLINE.TXT
#              where DRVLINE.COM is built; and a tree configured with
#              bcc out of sight says in one line that DRVLINE.COM is not
#              built, builds drvline, and its page does not name it
#   table-malformed  a row of the table with a quote missing: each harness
#              that reads it names the file and line and fails, and leaves
#              no scratch folder
#   harness-tmpdir  the harnesses that write in the temporary folder, with
#              TMPDIR empty (as if unset: /tmp) and naming a folder that
#              is not there (a one-line error that names it)
#   harness-hang  a .COM with a 386 instruction on DOSBox-X's 286, where it
#              spins in INT 6: the DOS harness stops it within seconds and
#              fails
# A tool that is missing skips the test, or fails it under CI=true.
# SPDX-License-Identifier: ISC
cmake_minimum_required(VERSION 3.21)

set(work "${WORK}/${WHAT}")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
include("${SRC}/sources.cmake")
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

# Builds TARGET in the build folder DIR, whether it fails or not: sets OUT
# to what it said, RC to its exit status and N to how many times OUT
# matches REGEX.
function(build_saying dir target regex)
	execute_process(COMMAND ${CMAKE_COMMAND} --build "${dir}" --target
		${target} OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
	string(REGEX MATCHALL "${regex}" lines "${out}")
	list(LENGTH lines n)
	set(out "${out}" PARENT_SCOPE)
	set(rc ${rc} PARENT_SCOPE)
	set(n ${n} PARENT_SCOPE)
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

# The message that says DRVLINE.COM is not built, and why.
function(no_dos_program)
	if(NOT configured MATCHES "DRVLINE.COM is not built: bcc, as86 or ld86 is missing")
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

elseif(WHAT STREQUAL "gcc11" OR WHAT STREQUAL "clang" OR
		WHAT STREQUAL "arm64")
	# The host compiler builds drvline; DRVLINE.COM is bcc's, the same.
	set(dir "${work}/build")
	set(via)
	if(WHAT STREQUAL "gcc11")
		need(g++-11)
		set(host -DCMAKE_CXX_COMPILER=g++-11)
	elseif(WHAT STREQUAL "clang")
		need(clang++)
		set(host -DCMAKE_CXX_COMPILER=clang++)
	else()
		need(aarch64-linux-gnu-g++)
		need(qemu-aarch64)
		# Static, so that qemu-aarch64 needs no arm64 libraries to run it.
		set(host -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=aarch64
			-DCMAKE_CXX_COMPILER=aarch64-linux-gnu-g++
			-DCMAKE_EXE_LINKER_FLAGS=-static)
		set(via --via=qemu-aarch64)
	endif()
	build("${dir}" all ${host})
	if(EXISTS "${BIN}/DRVLINE.COM")
		same("${dir}/DRVLINE.COM" "${BIN}/DRVLINE.COM" "DRVLINE.COM")
	else()
		no_dos_program()
	endif()
	check_man("${dir}")
	run("${dir}.linux.log" "${LINUX_CASES}" ${via} "${dir}/drvline"
		"${CASES}" "${GETENV_FILE}")

elseif(WHAT STREQUAL "checkouts")
	# Each tree is made and built under its own umask and time zone, at
	# its own time, in a path with a space and a comma: a checkout; a
	# clone of it as git on Windows makes one, line ends CR LF unless the
	# sources say otherwise; the checkout's tarball, unpacked with no git,
	# built in a folder inside it. Outside a checkout: two copies.
	need(zip)
	drvline_checkout("${SRC}" checkout)
	if(checkout)
		need(tar)
		# The release of VERSION in the sources' own history, found as
		# README says: one commit at most, and there CMakeLists.txt has
		# the version and NEWS dates it; until then, NEWS says that it
		# is not yet released.
		execute_process(COMMAND git -C "${SRC}" log --all --format=%H
			"--grep=^Release: ${VERSION}$" OUTPUT_VARIABLE commits)
		string(REGEX MATCHALL "[0-9a-f]+" commits "${commits}")
		list(LENGTH commits n)
		string(REPLACE "." "\\." v "${VERSION}")
		if(n GREATER 1)
			message(FATAL_ERROR "${VERSION} has ${n} release commits: "
				"${commits}")
		elseif(n EQUAL 1)
			foreach(f "CMakeLists.txt;project\\(drvline VERSION ${v} "
					"NEWS;\n${v} \\([0-9]+-[0-9]+-[0-9]+\\)\n")
				list(GET f 0 file)
				list(GET f 1 says)
				execute_process(COMMAND git -C "${SRC}" show
					"${commits}:${file}" OUTPUT_VARIABLE text)
				if(NOT text MATCHES "${says}")
					message(FATAL_ERROR "${file} at ${commits}, the "
						"release of ${VERSION}, does not say so")
				endif()
			endforeach()
		else()
			file(READ "${SRC}/NEWS" text)
			if(NOT text MATCHES "\n${v} \\(not yet released\\)\n")
				message(FATAL_ERROR "no commit is the release of "
					"${VERSION}, and NEWS does not say that it is not "
					"yet released")
			endif()
		endif()
	endif()
	set(tarball drvline-${VERSION}.tar.gz)
	set(dos_zip drvline-${VERSION}-dos.zip)
	set(trees)
	foreach(way "one;022;UTC0" "two;002;XYZ-5:30" "three;077;ABC+7")
		list(GET way 0 tree)
		list(GET way 1 umask)
		list(GET way 2 tz)
		set(top "${work}/umask ${umask}, ${tree}")
		set(src "${top}/src")
		set(dir "${top}/build, here")
		set(under sh -c [[umask "$0" && exec "$@"]] ${umask})
		set(targets freedos svardos dos-zip)
		if(tree STREQUAL "one")
			if(checkout)
				checkout_sources("${src}" ${umask})
				list(APPEND targets dist)
			else()
				copy_sources("${src}" ${umask})
			endif()
		elseif(tree STREQUAL "two")
			if(checkout)
				run("${top}.clone.log" ${under} git clone -q
					-c core.autocrlf=true "${one}/src" "${src}")
				list(APPEND targets dist)
			else()
				copy_sources("${src}" ${umask})
			endif()
		elseif(checkout)
			# Unpacked as a user would, under the umask, not as root.
			file(MAKE_DIRECTORY "${top}")
			run("${top}.tar.log" ${under} tar -xzf
				"${one}/build, here/${tarball}" -C "${top}"
				--no-same-owner --no-same-permissions)
			file(RENAME "${top}/drvline-${VERSION}" "${src}")
			# bcc's output names the files it reads, and its
			# choice of branches hangs on its length: a long path
			# must change nothing.
			set(dir "${src}/build in a folder whose name is long, for the length of a path changes nothing")
		else()
			break()
		endif()
		set(ENV{TZ} ${tz})
		run("${dir}.log" ${under} ${CMAKE_COMMAND} -S "${src}" -B "${dir}")
		run("${dir}.build.log" ${under} ${CMAKE_COMMAND} --build "${dir}"
			--target ${targets})
		unset(ENV{TZ})
		same("${dir}/DRVLINE.COM" "${BIN}/DRVLINE.COM" "DRVLINE.COM")
		set(${tree} "${top}")
		set(last_src "${src}")
		list(APPEND trees "${dir}")
	endforeach()
	list(GET trees 0 first)
	list(GET trees -1 last)
	foreach(dir IN LISTS trees)
		foreach(f drvline.zip ${dos_zip} svardos/drvline-${VERSION}.svp
				svardos/drvline-${VERSION}.zip)
			same("${first}/${f}" "${dir}/${f}" "${f}")
		endforeach()
	endforeach()
	# The last tree's packages, made, checked, run and rebuilt.
	run("${work}/package.log" "${PACKAGE_CASES}" "${last}" ${CMAKE_COMMAND}
		"${last_src}" ${VERSION} --timeout=${TIMEOUT})
	# The DOS ZIP holds the program, its manual and the licence in CR LF.
	file(ARCHIVE_EXTRACT INPUT "${first}/${dos_zip}" DESTINATION "${work}/zip")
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
	if(NOT checkout)
		string(CONCAT why "${SRC} is not a git checkout: the tarball, a "
			"clone with core.autocrlf, a packager's folder on top and the "
			"release's commit were not tried (the rest passed)")
		skip("${why}" ALWAYS)
	endif()

	# The tarball: the same from the checkout and from its clone; under
	# drvline-VERSION/, what git tracks at HEAD, byte for byte; and where
	# it is unpacked, dist says in one line that it needs a checkout.
	same("${one}/build, here/${tarball}" "${two}/build, here/${tarball}"
		"${tarball}")
	set(unpacked "${work}/tarball")
	file(MAKE_DIRECTORY "${unpacked}")
	run("${unpacked}.log" tar -xzf "${one}/build, here/${tarball}"
		-C "${unpacked}")
	file(GLOB_RECURSE got LIST_DIRECTORIES false RELATIVE "${unpacked}"
		"${unpacked}/*")
	list(SORT got)
	execute_process(COMMAND git -C "${one}/src" -c core.quotePath=false
		ls-files OUTPUT_VARIABLE tracked)
	string(REGEX REPLACE "\n$" "" tracked "${tracked}")
	string(REPLACE "\n" ";" tracked "${tracked}")
	set(want "${tracked}")
	list(TRANSFORM want PREPEND "drvline-${VERSION}/")
	list(SORT want)
	if(NOT got STREQUAL want)
		message(FATAL_ERROR "${tarball} holds:\n${got}\nnot:\n${want}")
	endif()
	foreach(f IN LISTS tracked)
		execute_process(COMMAND git -C "${one}/src" show "HEAD:${f}"
			OUTPUT_FILE "${work}/blob")
		same("${unpacked}/drvline-${VERSION}/${f}" "${work}/blob"
			"${tarball}: ${f}")
	endforeach()
	execute_process(COMMAND ${CMAKE_COMMAND} --build "${last}"
		--target dist OUTPUT_VARIABLE out ERROR_VARIABLE out
		RESULT_VARIABLE rc)
	set(line "the tarball is made by git archive: run dist in a git checkout")
	if(rc EQUAL 0 OR NOT out MATCHES "\n  ${line}\n")
		message(FATAL_ERROR "dist outside a checkout said:\n${out}")
	endif()
	# A commit that is not a release: dist and the packages say so in one
	# line; the release commit, "Release: VERSION" in its message, they
	# take for what it is.
	foreach(release "" "Release: ${VERSION}")
		if(release)
			run("${work}/release.log" git -C "${one}/src" -c user.name=drvline
				-c user.email=drvline@invalid commit -q --allow-empty
				-m "drvline ${VERSION}" -m "${release}")
		endif()
		foreach(target dist freedos svardos)
			build_saying("${first}" ${target}
				"is not the release of ${VERSION}")
			if(NOT rc EQUAL 0 OR (release AND NOT n EQUAL 0) OR
					(NOT release AND NOT n EQUAL 1))
				message(FATAL_ERROR "${target} at a commit whose message "
					"is \"${release}\" said:\n${out}")
			endif()
		endforeach()
	endforeach()

	# A packager's own folder committed on top, in the clone: drvline's
	# sources are packed as they were, and one line names the folder left
	# out. Then a new source that MANIFEST lacks stops the packages, until
	# the command that the error names writes MANIFEST afresh.
	set(clone "${two}/src")
	set(built "${two}/build, here")
	file(MAKE_DIRECTORY "${clone}/debian/source")
	file(WRITE "${clone}/debian/control" "Source: drvline\n")
	file(WRITE "${clone}/debian/source/format" "3.0 (quilt)\n")
	run("${work}/debian.log" git -C "${clone}" add debian)
	run("${work}/debian.log" git -C "${clone}" -c user.name=drvline
		-c user.email=drvline@invalid commit -q -m "debian/")
	foreach(target freedos svardos dos-zip dist)
		build_saying("${built}" ${target}
			"left out: the files git tracks in debian/\n")
		if(NOT rc EQUAL 0 OR (NOT target STREQUAL "dos-zip" AND NOT n EQUAL 1))
			message(FATAL_ERROR "${target} with debian/ committed on top "
				"said:\n${out}")
		endif()
	endforeach()
	foreach(f drvline.zip ${dos_zip} svardos/drvline-${VERSION}.svp
			svardos/drvline-${VERSION}.zip)
		same("${first}/${f}" "${built}/${f}" "${f} with debian/ on top")
	endforeach()
	execute_process(COMMAND tar -tzf "${built}/${tarball}"
		OUTPUT_VARIABLE got)
	string(REGEX REPLACE "[^\n]*/\n" "" got "${got}") # folders
	string(REGEX REPLACE "\n$" "" got "${got}")
	string(REPLACE "\n" ";" got "${got}")
	drvline_sources("${clone}" want modes)
	list(TRANSFORM want PREPEND "drvline-${VERSION}/")
	list(SORT got)
	list(SORT want)
	if(NOT got STREQUAL want)
		message(FATAL_ERROR "${tarball} with debian/ on top holds:\n"
			"${got}\nnot:\n${want}")
	endif()
	file(WRITE "${clone}/tests/new.txt" "a new source\n")
	run("${work}/new.log" git -C "${clone}" add tests/new.txt)
	execute_process(COMMAND ${CMAKE_COMMAND} --build "${built}" --target
		freedos OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
	string(REGEX REPLACE "[ \n]+" " " said "${out}")
	string(FIND "${said}" "with: cmake -P ${clone}/sources.cmake" named)
	if(rc EQUAL 0 OR NOT said MATCHES "git has: 644 tests/new.txt" OR
			named EQUAL -1)
		message(FATAL_ERROR "a source missing from MANIFEST gave:\n${out}")
	endif()
	run("${work}/manifest.log" ${CMAKE_COMMAND} -P "${clone}/sources.cmake")
	run("${work}/new.log" ${CMAKE_COMMAND} --build "${built}" --target
		freedos)
	file(STRINGS "${clone}/MANIFEST" manifest)
	list(FIND manifest "644 tests/new.txt" at)
	if(at EQUAL -1 OR manifest MATCHES "debian")
		message(FATAL_ERROR "cmake -P sources.cmake wrote:\n${manifest}")
	endif()

	# A change not committed: dist leaves it out and the packages take it,
	# and each says so in one line.
	file(APPEND "${one}/src/NEWS" "a change not committed\n")
	set(svp_sources drvline-${VERSION}.zip)
	foreach(t "dist;changes not committed are not in the tarball"
			"freedos;SOURCES.ZIP holds [^\n]*, changes not committed"
			"svardos;${svp_sources} holds [^\n]*, changes not committed")
		list(GET t 0 target)
		list(GET t 1 says)
		build_saying("${first}" ${target} "not committed")
		if(NOT rc EQUAL 0 OR NOT n EQUAL 1 OR NOT out MATCHES "${says}")
			message(FATAL_ERROR "${target} with a change not "
				"committed gave:\n${out}")
		endif()
	endforeach()
	file(ARCHIVE_EXTRACT INPUT "${first}/svardos/${svp_sources}"
		DESTINATION "${work}/changed" PATTERNS NEWS)
	file(STRINGS "${work}/changed/NEWS" news)
	list(GET news -1 news)
	if(NOT news STREQUAL "a change not committed")
		message(FATAL_ERROR "${svp_sources} holds NEWS as committed, "
			"not as it is")
	endif()
	# In a checkout, a MANIFEST that is not git's list stops the package.
	file(APPEND "${one}/src/MANIFEST" "644 a.cpp~\n")
	file(TOUCH "${one}/src/a.cpp~")
	execute_process(COMMAND ${CMAKE_COMMAND} --build "${first}" --target
		freedos OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
	if(rc EQUAL 0 OR NOT out MATCHES "MANIFEST has: 644 a.cpp~")
		message(FATAL_ERROR "a MANIFEST with a file git does not track "
			"gave:\n${out}")
	endif()

elseif(WHAT STREQUAL "dynamic-init")
	set(src "${work}/src")
	copy_sources("${src}" 022)
	file(APPEND "${src}/a.cpp" "\nint seeded = getenv(\"SEED\") != NULL;\n")
	set(SRC "${src}")
	build("${work}/build" drvline)
	execute_process(COMMAND ${CMAKE_COMMAND} --build "${work}/build"
		--target drvline-com OUTPUT_VARIABLE out ERROR_VARIABLE out
		RESULT_VARIABLE rc)
	if(rc EQUAL 0 OR NOT out MATCHES "a\\.c:[0-9]+\\.[0-9]+: error: initializer")
		message(FATAL_ERROR "the DOS build took a dynamic initializer:\n${out}")
	endif()

elseif(WHAT STREQUAL "zips")
	# The DOS ZIP and both packages, for a release dated on a day whose
	# midnight Havana skips: the same bytes in UTC under umask 022, and
	# there under a umask that takes the owner's write away (as root: as
	# anyone else, nothing could be built so; 077 then).
	need(zip)
	if(NOT EXISTS /usr/share/zoneinfo/America/Havana)
		skip("tzdata is not installed (Debian: tests/setup)")
	endif()
	execute_process(COMMAND id -u OUTPUT_VARIABLE uid
		OUTPUT_STRIP_TRAILING_WHITESPACE)
	set(strict 077)
	if(uid STREQUAL "0")
		set(strict 0222)
	endif()
	set(src "${work}/src")
	copy_sources("${src}" 022)
	file(READ "${src}/CMakeLists.txt" text)
	string(REGEX REPLACE "set\\(DRVLINE_RELEASE_DATE [0-9-]+\\)"
		"set(DRVLINE_RELEASE_DATE 2026-03-08)" text "${text}")
	file(WRITE "${src}/CMakeLists.txt" "${text}")
	set(files drvline.zip drvline-${VERSION}-dos.zip
		svardos/drvline-${VERSION}.svp svardos/drvline-${VERSION}.zip)
	foreach(way "utc;022;UTC0" "havana;${strict};America/Havana")
		list(GET way 0 name)
		list(GET way 1 umask)
		list(GET way 2 tz)
		set(dir "${work}/${name}")
		set(under ${CMAKE_COMMAND} -E env TZ=${tz} sh -c
			[[umask "$0" && exec "$@"]] ${umask})
		run("${dir}.log" ${under} ${CMAKE_COMMAND} -S "${src}" -B "${dir}")
		run("${dir}.build.log" ${under} ${CMAKE_COMMAND} --build "${dir}"
			--target freedos svardos dos-zip)
	endforeach()
	foreach(f IN LISTS files)
		same("${work}/utc/${f}" "${work}/havana/${f}"
			"${f}, dated 2026-03-08, in Havana under umask ${strict}")
	endforeach()

elseif(WHAT STREQUAL "getenv")
	# Changes that build, and are right on Linux, but would read the wrong
	# bytes on DOS: the build refuses each, naming its line.
	set(src "${work}/src")
	copy_sources("${src}" 022)
	file(READ "${SRC}/a.cpp" a)
	set(copy "\tstrcpy(buf, v)\;\n")
	# Each change, then what the refusal says; ";" is written "\;".
	set(changes
		"\tstrcpy(buf, v)\;\n\t(void)getenv(\"X\")\;\n"
		"getenv is called a second time"
		"\tfor (cp = buf, xp = (char *)v\; (*cp++ = *xp++) != '\\0'\;)\n\t\t\;\n"
		"is used for more than"
		"\tstrcpy(buf, v)\;\n\tprintf(\"%s\", v)\;\n"
		"passed to a call that is not strlen")
	string(REPLACE "\\;" ";" copy "${copy}")
	list(LENGTH changes n)
	math(EXPR n "${n} / 2 - 1")
	foreach(k RANGE ${n})
		math(EXPR k2 "${k} * 2")
		math(EXPR k3 "${k2} + 1")
		list(GET changes ${k2} change)
		list(GET changes ${k3} says)
		string(REPLACE "\\;" ";" change "${change}")
		string(FIND "${a}" "${copy}" at)
		string(REPLACE "${copy}" "${change}" changed "${a}")
		string(SUBSTRING "${a}" 0 ${at} before)
		string(REGEX MATCHALL "\n" nl "${before}${change}")
		list(LENGTH nl line) # the change's last line
		file(WRITE "${src}/a.cpp" "${changed}")
		set(dir "${work}/build")
		file(REMOVE_RECURSE "${dir}")
		run("${dir}.log" ${CMAKE_COMMAND} -S "${src}" -B "${dir}")
		execute_process(COMMAND ${CMAKE_COMMAND} --build "${dir}" --target
			drvline-com OUTPUT_VARIABLE out ERROR_VARIABLE out
			RESULT_VARIABLE rc)
		string(REGEX REPLACE "[ \t\n]+" " " said "${out}")
		if(rc EQUAL 0 OR EXISTS "${dir}/DRVLINE.COM" OR NOT said MATCHES
				"a\\.cpp:([0-9]+): [^(]*${says}")
			message(FATAL_ERROR "the DOS build of a.cpp with\n${change}"
				"exited ${rc} and said:\n${out}")
		endif()
		set(named ${CMAKE_MATCH_1})
		math(EXPR first "${line} - 1")
		if(named LESS first OR named GREATER line)
			message(FATAL_ERROR "the DOS build of a.cpp with\n${change}"
				"named line ${named}, not ${first} or ${line}:\n${out}")
		endif()
	endforeach()

elseif(WHAT STREQUAL "8086")
	# Each line is put into the DOS layer (first in the start-up, unless
	# it says before what in which file); what the build then says. as86
	# names the first two; the link's own check finds the others: code
	# before start, which a .COM runs first; a byte that runs across a
	# label of the same name as another module's; and forms that an 8086
	# runs only by accident.
	set(src "${work}/src")
	copy_sources("${src}" 022)
	set(cld "start.s;\tcld\n")
	foreach(t "pusha;as86 .*start\\.s: .* pusha"
			"mov eax,ebx;as86 .*start\\.s: .* mov eax,ebx"
			"push #1;at 0x101 \\(start \\+ 1\\): 6A is not"
			"imul ax,bx,#3;at 0x101 \\(start \\+ 1\\): 6B is not"
			".byte $8e,$e0;8E E0 is not an 8086 instruction"
			".byte $66,$90;66 is not an 8086 instruction"
			"push ax\n\tpop ax\n\t.byte $0f,$a2;start.s;start:\n;at 0x102 \\(the entry \\+ 2\\): 0F is not"
			".byte $b8;env.s;done:\n;at 0x[0-9a-f]+ \\(skip \\+ 10\\): an instruction runs into the next label"
			".byte $8e,$c8;8E C8 is not an 8086 instruction"
			".byte $8d,$c0;8D C0 is not an 8086 instruction"
			".byte $c4,$c0;C4 C0 is not an 8086 instruction"
			".byte $c5,$c0;C5 C0 is not an 8086 instruction"
			".byte $ff,$d8;FF D8 is not an 8086 instruction"
			".byte $ff,$e8;FF E8 is not an 8086 instruction")
		list(GET t 0 line)
		list(GET t -1 says)
		list(LENGTH t n)
		if(n EQUAL 4)
			list(GET t 1 file)
			list(GET t 2 before)
			set(put "\t${line}\n${before}")
		else()
			set(file start.s)
			set(before "\tcld\n")
			set(put "\tcld\n\t${line}\n")
		endif()
		file(COPY_FILE "${SRC}/dos/${file}" "${src}/dos/${file}")
		file(READ "${src}/dos/${file}" text)
		string(FIND "${text}" "\n${before}" at)
		if(at EQUAL -1)
			message(FATAL_ERROR "no \"${before}\" in dos/${file}")
		endif()
		string(REPLACE "\n${before}" "\n${put}" bad "${text}")
		file(WRITE "${src}/dos/${file}" "${bad}")
		set(dir "${work}/build")
		file(REMOVE_RECURSE "${dir}")
		run("${dir}.log" ${CMAKE_COMMAND} -S "${src}" -B "${dir}")
		execute_process(COMMAND ${CMAKE_COMMAND} --build "${dir}" --target
			drvline-com OUTPUT_VARIABLE out ERROR_VARIABLE out
			RESULT_VARIABLE rc)
		file(COPY_FILE "${SRC}/dos/${file}" "${src}/dos/${file}")
		string(REGEX REPLACE "[ \t\n]+" " " said "${out}") # unwrapped
		if(rc EQUAL 0 OR EXISTS "${dir}/DRVLINE.COM" OR NOT said MATCHES "${says}")
			message(FATAL_ERROR "DRVLINE.COM with \"${line}\" in "
				"dos/${file}: the build exited ${rc} and said:\n${out}")
		endif()
	endforeach()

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
	# The manual page names DRVLINE.TXT under the prefix given now, not
	# the one configured, and with DESTDIR, where it will be at last.
	run("${work}/destdir.log" ${CMAKE_COMMAND} -E env
		"DESTDIR=${work}/root" ${CMAKE_COMMAND} --install "${BIN}"
		--prefix /opt/drvline)
	foreach(p "${work}/usr;${work}/usr" "/opt/drvline;${work}/root/opt/drvline")
		list(GET p 0 prefix)
		list(GET p 1 at)
		file(READ "${at}/share/man/man1/drvline.1" page)
		set(txt "${prefix}/share/drvline/DRVLINE.TXT")
		string(FIND "${page}" "\n.IR ${txt} ,\n" found)
		if(EXISTS "${BIN}/DRVLINE.COM" AND found EQUAL -1)
			message(FATAL_ERROR "the page installed in ${at} does not "
				"name ${txt}:\n${page}")
		endif()
	endforeach()

elseif(WHAT STREQUAL "man")
	check_man("${BIN}")
	# Without bcc, as86 and ld86: each folder that holds bcc, out of
	# CMake's sight.
	set(hide)
	set(path "$ENV{PATH}")
	string(REPLACE ":" ";" path "${path}")
	foreach(d IN LISTS path ITEMS /bin /usr/bin /usr/local/bin)
		if(EXISTS "${d}/bcc")
			list(APPEND hide "${d}")
		endif()
	endforeach()
	if(hide)
		set(dir "${work}/no-bcc")
		load_cache("${BIN}" READ_WITH_PREFIX bin_ CMAKE_CXX_COMPILER
			CMAKE_MAKE_PROGRAM)
		file(WRITE "${dir}.cmake" "set(CMAKE_IGNORE_PATH [[${hide}]] CACHE "
			"STRING \"\")\n")
		build("${dir}" all -C "${dir}.cmake"
			"-DCMAKE_CXX_COMPILER=${bin_CMAKE_CXX_COMPILER}"
			"-DCMAKE_MAKE_PROGRAM=${bin_CMAKE_MAKE_PROGRAM}")
		no_dos_program()
		check_man("${dir}")
		if(NOT EXISTS "${dir}/drvline" OR EXISTS "${dir}/DRVLINE.COM")
			message(FATAL_ERROR "without bcc: not drvline alone")
		endif()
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

elseif(WHAT STREQUAL "harness-tmpdir")
	need(zip) # else the package harness would skip before its folder
	need(unzip)
	set(dos "${DOS_CASES}" --timeout=${TIMEOUT} "--helpers=${HELPERS}"
		"${BIN}/DRVLINE.COM" "${BIN}/DRVLINE.map" "${CASES}")
	set(linux "${LINUX_CASES}" "${BIN}/drvline" "${CASES}" "${GETENV_FILE}")
	set(package "${PACKAGE_CASES}" "${BIN}" ${CMAKE_COMMAND} "${SRC}"
		${VERSION})
	run("${work}/empty.log" ${CMAKE_COMMAND} -E env TMPDIR=
		DRVLINE_CASE=typical ${dos})
	run("${work}/empty.log" ${CMAKE_COMMAND} -E env TMPDIR= ${linux})
	set(none "${work}/not there")
	foreach(harness linux dos package)
		execute_process(COMMAND ${CMAKE_COMMAND} -E env "TMPDIR=${none}"
			${${harness}} OUTPUT_VARIABLE out ERROR_VARIABLE out
			RESULT_VARIABLE rc)
		if(NOT rc STREQUAL "1" OR NOT out MATCHES
				"^cannot make a scratch [a-z]+ in ${none}: [^\n]*\n$")
			message(FATAL_ERROR "the ${harness} harness, with TMPDIR "
				"a folder that is not there, exited ${rc} and "
				"said:\n${out}")
		endif()
	endforeach()

elseif(WHAT STREQUAL "harness-hang")
	# xor eax, eax; then the exit, which a 286 never reaches. The map says
	# what the harness needs to read.
	need(node)
	set(com "${work}/SPIN.COM")
	execute_process(COMMAND sh -c [[printf '\146\061\300\270\000\114\315\041' >"$1"]]
		sh "${com}")
	file(WRITE "${work}/SPIN.map" "0x0100  __need = the test's\n")
	string(TIMESTAMP t0 "%s")
	execute_process(COMMAND ${CMAKE_COMMAND} -E env DRVLINE_CASE=typical
		"TMPDIR=${work}" "${DOS_CASES}" --cpu=286 "--runjs=${RUNJS}"
		--timeout=${TIMEOUT} "--helpers=${HELPERS}" "--npm=${NPM}"
		"${com}" "${work}/SPIN.map" "${CASES}"
		OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
	string(TIMESTAMP t1 "%s")
	math(EXPR took "${t1} - ${t0}")
	if(rc EQUAL 77 AND out MATCHES "SKIP: ([^\n]*)")
		skip("${CMAKE_MATCH_1}")
	endif()
	if(NOT rc EQUAL 1 OR NOT out MATCHES "DOS hung" OR took GREATER 40)
		message(FATAL_ERROR "a .COM that spins on the 286: the harness "
			"exited ${rc} after ${took} s and said:\n${out}")
	endif()
	message("stopped as hung after ${took} s")

else()
	message(FATAL_ERROR "WHAT=${WHAT}: no such build")
endif()
