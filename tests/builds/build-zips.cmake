# The DOS ZIP and both packages, for a release dated on a day whose
# midnight Havana skips: the same bytes in UTC under umask 022, and there
# under a umask that takes the owner's write away (as root: as anyone
# else, nothing could be built so; 077 then).
# SPDX-License-Identifier: ISC
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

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
file(READ "${src}/NEWS" text)
string(REPLACE "." "\\." v "${VERSION}")
string(REGEX REPLACE "\n${v} \\([^)]*\\)\n" "\n${VERSION} (2026-03-08)\n"
	text "${text}")
file(WRITE "${src}/NEWS" "${text}")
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
