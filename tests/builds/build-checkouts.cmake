# The same bytes from every tree: a git checkout of the sources, a clone of
# it with core.autocrlf=true, and the tarball that the checkout makes,
# unpacked with no git, each made and built under its own umask and time
# zone in a path with a space and a comma (one of them long). All make the
# same DRVLINE.COM, drvline.zip, SvarDOS package and its sources, DOS ZIP
# and tarball; the tarball holds what git tracks, its packages pass the
# packages' test, and where it is unpacked dist says in one line that it
# needs git; the DOS ZIP holds what it should. Sources that are not a
# checkout get two copies in place of the checkout and the clone, and skip
# the rest.
# SPDX-License-Identifier: ISC
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

need(zip)
drvline_checkout("${SRC}" checkout)
if(checkout)
	need(tar)
endif()
set(tarball drvline-${VERSION}.tar.gz)
set(dos_zip drvline-${VERSION}-dos.zip)
set(trees)
# The trees: git (the checkout), clone, tarball; each tree's folder is
# top_TREE.
foreach(way "git;022;UTC0" "clone;002;XYZ-5:30" "tarball;077;ABC+7")
	list(GET way 0 tree)
	list(GET way 1 umask)
	list(GET way 2 tz)
	set(top "${work}/umask ${umask}, ${tree}")
	set(src "${top}/src")
	set(dir "${top}/build, here")
	set(under sh -c [[umask "$0" && exec "$@"]] ${umask})
	set(targets freedos svardos dos-zip)
	if(tree STREQUAL "git")
		if(checkout)
			checkout_sources("${src}" ${umask})
			list(APPEND targets dist)
		else()
			copy_sources("${src}" ${umask})
		endif()
	elseif(tree STREQUAL "clone")
		if(checkout)
			run("${top}.clone.log" ${under} git clone -q
				-c core.autocrlf=true "${top_git}/src" "${src}")
			list(APPEND targets dist)
		else()
			copy_sources("${src}" ${umask})
		endif()
	elseif(checkout)
		# Unpacked as a user would, under the umask, not as root.
		file(MAKE_DIRECTORY "${top}")
		run("${top}.tar.log" ${under} tar -xzf
			"${top_git}/build, here/${tarball}" -C "${top}"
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
	set(top_${tree} "${top}")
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
	string(CONCAT why "${SRC} is not a git checkout: the tarball and a "
		"clone with core.autocrlf were not tried (the rest passed)")
	skip("${why}" ALWAYS)
endif()

# The tarball: the same from the checkout and from its clone; under
# drvline-VERSION/, what git tracks at HEAD, byte for byte; and where
# it is unpacked, dist says in one line that it needs a checkout.
same("${top_git}/build, here/${tarball}" "${top_clone}/build, here/${tarball}"
	"${tarball}")
set(unpacked "${work}/tarball")
file(MAKE_DIRECTORY "${unpacked}")
run("${unpacked}.log" tar -xzf "${top_git}/build, here/${tarball}"
	-C "${unpacked}")
file(GLOB_RECURSE got LIST_DIRECTORIES false RELATIVE "${unpacked}"
	"${unpacked}/*")
list(SORT got)
execute_process(COMMAND git -C "${top_git}/src" -c core.quotePath=false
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
	execute_process(COMMAND git -C "${top_git}/src" show "HEAD:${f}"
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
