# Makes the ZIP for DOS users, drvline-VERSION-dos.zip: DRVLINE.COM, its
# manual DRVLINE.TXT and LICENSE.TXT, at the top, dated with the release,
# so that any build of a commit makes the same bytes. Run by the dos-zip
# target with COM, TXT, LICENSE, STAGE, DATE and OUT set.
# SPDX-License-Identifier: ISC

set(zip_for "the DOS ZIP")
include(${CMAKE_CURRENT_LIST_DIR}/zip.cmake)

file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
file(COPY_FILE ${COM} ${STAGE}/DRVLINE.COM)
file(COPY_FILE ${TXT} ${STAGE}/DRVLINE.TXT)
file(COPY_FILE ${LICENSE} ${STAGE}/LICENSE.TXT)
dated_zip(${STAGE} ${OUT} DOS DRVLINE.COM DRVLINE.TXT LICENSE.TXT)
