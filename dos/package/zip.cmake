# What the DOS ZIPs are made with: Info-ZIP's zip, and the recipe that makes
# the same bytes from any build of a commit. Included by the scripts that
# make them, with DATE set.
# SPDX-License-Identifier: ISC

find_program(zip zip)
if(NOT zip)
	message(FATAL_ERROR "${zip_for} needs zip, which is not installed "
		"(Debian: apt-get install zip)")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/sources.cmake)

macro(run)
	execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
	if(NOT rc EQUAL 0)
		message(FATAL_ERROR "failed: ${ARGN}")
	endif()
endmacro()

set(plain OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(exec ${plain} OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)

# Zips the entries, paths relative to DIR, into OUT in that order: each
# dated DATE at midnight, deflated, with no extra fields (no owner, no Unix
# times); with DOS, names and attributes as DOS keeps them, from files of
# mode 644 and folders of 755 whatever the umask, for zip -k makes a file
# that its owner cannot write read-only. A ZIP's time is local time with
# no zone: touch and zip both take it in UTC, so that it is the same in
# every time zone, and a date whose midnight a zone skips is still a date.
function(dated_zip dir out dos)
	set(ENV{TZ} UTC0)
	run(find ${dir} -exec touch -h -d "${DATE} 00:00:00" {} +)
	if(dos)
		file(GLOB_RECURSE entries LIST_DIRECTORIES true ${dir}/*)
		foreach(e ${dir} ${entries})
			if(IS_DIRECTORY ${e})
				file(CHMOD ${e} PERMISSIONS ${exec})
			else()
				file(CHMOD ${e} PERMISSIONS ${plain})
			endif()
		endforeach()
		set(dos -k)
	else()
		set(dos)
	endif()
	file(REMOVE ${out})
	run(${CMAKE_COMMAND} -E chdir ${dir} ${zip} -q -X -9 ${dos} ${out}
		${ARGN})
endfunction()

# Zips the sources in SRC, the files MANIFEST lists with the modes it gives
# them, into OUT, staged in STAGE: what rebuilds DRVLINE.COM. Sources with
# changes not committed are packed as they are, with a notice; so are
# those of a commit that is not the release of VERSION.
function(sources_zip src stage out)
	drvline_sources("${src}" sources modes "${zip_for}")
	get_filename_component(name ${out} NAME)
	drvline_uncommitted("${src}" changed)
	if(changed)
		message(NOTICE "${zip_for}: ${name} holds the sources as they "
			"are in ${src}, changes not committed included")
	endif()
	drvline_release_notice("${src}" ${VERSION} "${zip_for}" package)
	file(REMOVE_RECURSE ${stage})
	foreach(f mode IN ZIP_LISTS sources modes)
		get_filename_component(d "${f}" DIRECTORY)
		file(MAKE_DIRECTORY "${stage}/${d}")
		file(COPY_FILE "${src}/${f}" "${stage}/${f}")
		if(mode STREQUAL "755")
			file(CHMOD "${stage}/${f}" PERMISSIONS ${exec})
		else()
			file(CHMOD "${stage}/${f}" PERMISSIONS ${plain})
		endif()
	endforeach()
	dated_zip(${stage} ${out} NO ${sources})
endfunction()
