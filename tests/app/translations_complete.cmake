# Fails when the sources hold a window string the committed translation lacks, or when an
# entry is left unfinished: lupdate refreshes a copy of the .ts from the sources, and the
# copy is read back.  Run as: cmake -DLUPDATE=... -DSOURCE_DIR=... -DWORK_DIR=... -P this file
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(GLOB committed ${SOURCE_DIR}/app/translations/*.ts)
foreach(ts ${committed})
  get_filename_component(name ${ts} NAME)
  file(COPY ${ts} DESTINATION ${WORK_DIR})
  execute_process(
    COMMAND ${LUPDATE} -silent -no-obsolete -locations none -I ${SOURCE_DIR} ${SOURCE_DIR}/app
            ${SOURCE_DIR}/filedrop -ts ${WORK_DIR}/${name}
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "lupdate failed on ${name}")
  endif()
  file(STRINGS ${WORK_DIR}/${name} unfinished REGEX "type=\"unfinished\"")
  list(LENGTH unfinished count)
  if(count GREATER 0)
    message(FATAL_ERROR "${name}: ${count} unfinished entries; run the update_translations target "
                        "and translate them")
  endif()
  message(STATUS "${name}: complete")
endforeach()
