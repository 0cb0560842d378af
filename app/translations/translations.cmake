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
qt_add_resources(orvane_kit kit_translations PREFIX /i18n FILES ${qm_files})

# Every interface text has a finished English translation, and the file holds none the code dropped.
if(ORVANE_BUILD_TESTS)
  add_test(NAME TranslationsComplete COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/translations.sh check)
endif()
