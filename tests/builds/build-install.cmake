# cmake --install under umask 077: what it puts where, and every folder
# 755; the manual page names DRVLINE.TXT where it is installed, under
# --prefix and DESTDIR.
# SPDX-License-Identifier: ISC
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

# cmake --install writes install_manifest.txt into the build it installs,
# which is the user's: theirs is put back after each install here, or
# none left where they had none.
set(manifest "${BIN}/install_manifest.txt")
if(EXISTS "${manifest}")
	file(COPY_FILE "${manifest}" "${work}/install_manifest.txt")
endif()
function(install_run log)
	execute_process(COMMAND ${ARGN} OUTPUT_FILE "${log}" ERROR_FILE "${log}"
		RESULT_VARIABLE rc)
	file(REMOVE "${manifest}")
	if(EXISTS "${work}/install_manifest.txt")
		file(COPY_FILE "${work}/install_manifest.txt" "${manifest}")
	endif()
	if(NOT rc EQUAL 0)
		file(READ "${log}" said)
		message(FATAL_ERROR "${ARGN} failed (${rc}):\n${said}")
	endif()
endfunction()

# Under umask 077, as root's may be: others can still read it all.
install_run("${work}/install.log" sh -c [[umask 077 && exec "$@"]] sh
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
install_run("${work}/destdir.log" ${CMAKE_COMMAND} -E env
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
