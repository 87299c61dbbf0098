# Brings every catalogue in FOLDER up to date with the template POT.
file(GLOB catalogues ${FOLDER}/*.po)
foreach(po IN LISTS catalogues)
  execute_process(COMMAND ${MSGMERGE} --quiet --update --backup=none --no-fuzzy-matching
    --add-location=file ${po} ${POT}
    COMMAND_ERROR_IS_FATAL ANY)
  # Texts no longer asked for go, rather than linger as obsolete entries.
  execute_process(COMMAND ${MSGATTRIB} --no-obsolete --output-file=${po} ${po}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
