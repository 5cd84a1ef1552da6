# The window's translations: lrelease turns each .ts into a .qm that is built into the program.
# English is the source language and needs no file.
find_program(TRACKDECK_LRELEASE NAMES lrelease lrelease-qt6
             HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} /usr/lib/qt6/bin REQUIRED)
find_program(TRACKDECK_LUPDATE NAMES lupdate lupdate-qt6
             HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} /usr/lib/qt6/bin REQUIRED)

set(trackdeck_languages ja)
set(trackdeck_qm_files)
foreach(lang ${trackdeck_languages})
  set(ts ${CMAKE_CURRENT_SOURCE_DIR}/translations/trackdeck_${lang}.ts)
  set(qm ${CMAKE_CURRENT_BINARY_DIR}/translations/trackdeck_${lang}.qm)
  add_custom_command(OUTPUT ${qm}
                     COMMAND ${TRACKDECK_LRELEASE} -silent ${ts} -qm ${qm}
                     DEPENDS ${ts} VERBATIM)
  list(APPEND trackdeck_qm_files ${qm})
endforeach()
qt_add_resources(trackdeck_app trackdeck_translations PREFIX /i18n
                 BASE ${CMAKE_CURRENT_BINARY_DIR}/translations FILES ${trackdeck_qm_files})

# Brings the .ts files up to date with the sources (not part of the build: run by hand, then translate).
set(trackdeck_lupdate_inputs -I ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/filedrop)
add_custom_target(update_translations
  COMMAND ${TRACKDECK_LUPDATE} -silent -no-obsolete -locations none ${trackdeck_lupdate_inputs}
          -ts ${CMAKE_CURRENT_SOURCE_DIR}/translations/trackdeck_ja.ts
  VERBATIM)
