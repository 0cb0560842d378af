# Runs PROGRAM with TMPDIR pointing at TMP, a folder emptied first, and fails when the program fails or
# leaves anything in TMP: what a fuzz target writes must not outlive it.
#   -DINPUTS=<folder>: the program replays the folder's inputs, and it must hold at least one.
#   -DOUTPUT=<folder>: the program writes into the folder, emptied first (the seed maker).
#   cmake -DPROGRAM=... -DTMP=... (-DINPUTS=... | -DOUTPUT=...) -P replay_in_empty_tmp.cmake
if(NOT PROGRAM OR NOT TMP OR (NOT INPUTS AND NOT OUTPUT))
  message(FATAL_ERROR "usage: cmake -DPROGRAM=... -DTMP=... (-DINPUTS=... | -DOUTPUT=...) -P ${CMAKE_SCRIPT_MODE_FILE}")
endif()

if(INPUTS)
  file(GLOB inputs LIST_DIRECTORIES false "${INPUTS}/*")
  list(FILTER inputs EXCLUDE REGEX "/\\.[^/]*$")
  if(NOT inputs)
    message(FATAL_ERROR "no inputs in ${INPUTS}")
  endif()
  set(argument "${INPUTS}")
else()
  file(REMOVE_RECURSE "${OUTPUT}")
  set(argument "${OUTPUT}")
endif()

file(REMOVE_RECURSE "${TMP}")
file(MAKE_DIRECTORY "${TMP}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "TMPDIR=${TMP}" "${PROGRAM}" "${argument}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ${argument} ended with ${result}")
endif()

file(GLOB left LIST_DIRECTORIES true "${TMP}/*" "${TMP}/.*")
if(left)
  message(FATAL_ERROR "${PROGRAM} left in its temporary folder: ${left}")
endif()
file(REMOVE_RECURSE "${TMP}")
