# The interface's translations, built with Qt Linguist's lrelease (Debian's qt6-l10n-tools) and bundled
# into the kit under :/i18n. vendrel_en.ts holds the application's texts in English, each by its id (the
# Romanian text); vendrel_ro.ts holds the texts of Qt's own dialogs in Romanian, by Qt's context and
# source text. scripts/translations.sh keeps the English file in step with the code.
find_program(ORVANE_LRELEASE lrelease PATHS /usr/lib/qt6/bin NO_DEFAULT_PATH)
if(NOT ORVANE_LRELEASE)
  message(FATAL_ERROR "lrelease of Qt 6 is missing: run scripts/setup.sh (qt6-l10n-tools)")
endif()
set(translation_dir ${CMAKE_CURRENT_BINARY_DIR}/translations)
set(qm_files "")
foreach(language en ro)
  set(ts ${CMAKE_CURRENT_SOURCE_DIR}/translations/vendrel_${language}.ts)
  set(qm ${translation_dir}/vendrel_${language}.qm)
  # The English file is keyed by text ids; the Romanian one by Qt's contexts.
  set(options "")
  if(language STREQUAL "en")
    set(options -idbased)
  endif()
  add_custom_command(OUTPUT ${qm}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${translation_dir}
                     COMMAND ${ORVANE_LRELEASE} -silent -nounfinished ${options} ${ts} -qm ${qm}
                     DEPENDS ${ts} VERBATIM)
  set_source_files_properties(${qm} PROPERTIES QT_RESOURCE_ALIAS vendrel_${language}.qm)
  list(APPEND qm_files ${qm})
endforeach()

# The texts the core and the update helper mark (ORVANE_TEXT), read from their sources by lupdate into a
# file of their own: among them are the templates of the messages the core composes, which the kit
# recognises to show them translated. Only the core's: the application's own texts with details are
# filled in already translated, and generic ones ("%1 din %2") would catch names inside messages.
find_program(ORVANE_LUPDATE lupdate PATHS /usr/lib/qt6/bin NO_DEFAULT_PATH)
if(NOT ORVANE_LUPDATE)
  message(FATAL_ERROR "lupdate of Qt 6 is missing: run scripts/setup.sh (qt6-l10n-tools)")
endif()
file(GLOB_RECURSE core_text_sources CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/core/*.cpp ${PROJECT_SOURCE_DIR}/core/*.h
     ${PROJECT_SOURCE_DIR}/update-helper/*.cpp ${PROJECT_SOURCE_DIR}/update-helper/*.h)
list(FILTER core_text_sources EXCLUDE REGEX "_test\\.cpp$")
list(SORT core_text_sources)
list(JOIN core_text_sources "\n" core_text_list)
set(core_text_list_file ${translation_dir}/core_text_sources.lst)
file(CONFIGURE OUTPUT ${core_text_list_file} CONTENT "${core_text_list}\n" @ONLY)
set(core_texts ${translation_dir}/core_texts.ts)
add_custom_command(OUTPUT ${core_texts}
                   COMMAND ${CMAKE_COMMAND} -DLUPDATE=${ORVANE_LUPDATE} -DSOURCES=${core_text_list_file}
                           -DOUTPUT=${core_texts} -P ${CMAKE_CURRENT_SOURCE_DIR}/translations/core_texts.cmake
                   DEPENDS ${core_text_sources} ${core_text_list_file}
                           ${CMAKE_CURRENT_SOURCE_DIR}/translations/core_texts.cmake
                   VERBATIM)
set_source_files_properties(${core_texts} PROPERTIES QT_RESOURCE_ALIAS core_texts.ts)

qt_add_resources(orvane_kit kit_translations PREFIX /i18n FILES ${qm_files} ${core_texts})

# Every interface text has a finished English translation, and the file holds none the code dropped.
if(ORVANE_BUILD_TESTS)
  add_test(NAME TranslationsComplete COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/translations.sh check)
endif()
