# Makes the FreeDOS package: a ZIP of the tree a user unpacks into the DOS
# directory, 8.3 names in upper case, deflated by Info-ZIP's zip as FreeDOS
# asks, with the sources that rebuild it. Run by the freedos target with
# SRC, STAGE, COM, TXT, LSM, LICENSE, DATE, VERSION and OUT set. Every file
# is dated DATE, the sources have the modes MANIFEST gives them and folders
# 755, so the same commit makes the same bytes from any checkout or its
# tarball.
# SPDX-License-Identifier: ISC

set(zip_for "the FreeDOS package")
include(${CMAKE_CURRENT_LIST_DIR}/zip.cmake)

file(REMOVE_RECURSE ${STAGE})
set(tree ${STAGE}/tree)
file(MAKE_DIRECTORY ${tree}/APPINFO ${tree}/BIN ${tree}/DOC/DRVLINE
	${tree}/SOURCE/DRVLINE)
file(COPY_FILE ${LSM} ${tree}/APPINFO/DRVLINE.LSM)
file(COPY_FILE ${COM} ${tree}/BIN/DRVLINE.COM)
file(COPY_FILE ${TXT} ${tree}/DOC/DRVLINE/DRVLINE.TXT)
file(COPY_FILE ${LICENSE} ${tree}/DOC/DRVLINE/LICENSE.TXT)
sources_zip("${SRC}" ${STAGE}/src ${tree}/SOURCE/DRVLINE/SOURCES.ZIP)

# Entries in a fixed order.
dated_zip(${tree} ${OUT} DOS
	APPINFO APPINFO/DRVLINE.LSM BIN BIN/DRVLINE.COM DOC DOC/DRVLINE
	DOC/DRVLINE/DRVLINE.TXT DOC/DRVLINE/LICENSE.TXT
	SOURCE SOURCE/DRVLINE SOURCE/DRVLINE/SOURCES.ZIP)
