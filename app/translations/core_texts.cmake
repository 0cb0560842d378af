# Writes OUTPUT, a translation file of the texts marked in the files SOURCES lists (one a line), as
# lupdate reads them. Run by the build (translations.cmake). lupdate warns about every id-based text
# (it has no separate source text) and about C++ it does not follow: only a failure is shown.
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${LUPDATE} -silent -locations none -tr-function-alias QT_TRID_NOOP+=ORVANE_TEXT
                        @${SOURCES} -ts ${OUTPUT}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE log)
if(NOT status EQUAL 0 OR NOT EXISTS ${OUTPUT})
  message(FATAL_ERROR "lupdate could not read the core's texts:\n${out}${log}")
endif()
