# run_program(<program> ARGS <arguments...> [STDOUT_FILE <file>]): runs it
# (through ${EMULATOR} when set) and sets rc, out and err in the caller's
# scope (out empty when written to a file).
function(run_program program)
  cmake_parse_arguments(ARG "" "STDOUT_FILE" "ARGS" ${ARGN})
  if(ARG_STDOUT_FILE)
    execute_process(COMMAND ${EMULATOR} "${program}" ${ARG_ARGS} RESULT_VARIABLE rc
                    OUTPUT_FILE "${ARG_STDOUT_FILE}" ERROR_VARIABLE err)
    set(out "")
  else()
    execute_process(COMMAND ${EMULATOR} "${program}" ${ARG_ARGS} RESULT_VARIABLE rc
                    OUTPUT_VARIABLE out ERROR_VARIABLE err)
  endif()
  set(rc "${rc}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()
