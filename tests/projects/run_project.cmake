# Runs the zyrel binary on one project, the way a player would: the binary is
# placed beside the project's files, then started headless.
#
# The project folder may hold:
#   args.txt             extra command-line arguments, one per line
#   expected_output.txt  lines that must appear, in order, in standard output
#   expected_exit_code   the exit code (default 0)
foreach(_var ZYREL_BINARY PROJECT_DIR WORK_DIR)
    if(NOT DEFINED ${_var})
        message(FATAL_ERROR "run_project.cmake needs -D${_var}=...")
    endif()
endforeach()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(GLOB _entries "${PROJECT_DIR}/*")
file(COPY ${_entries} DESTINATION "${WORK_DIR}")
file(CREATE_LINK "${ZYREL_BINARY}" "${WORK_DIR}/zyrel" COPY_ON_ERROR)

set(_args --headless)
if(EXISTS "${PROJECT_DIR}/args.txt")
    file(STRINGS "${PROJECT_DIR}/args.txt" _extra)
    list(APPEND _args ${_extra})
endif()

execute_process(
    COMMAND "${WORK_DIR}/zyrel" ${_args}
    WORKING_DIRECTORY "${WORK_DIR}"
    RESULT_VARIABLE _rc
    OUTPUT_VARIABLE _out
    ERROR_VARIABLE _err
    TIMEOUT 240)
message("${_out}")
if(_err)
    message("stderr:\n${_err}")
endif()

set(_expected_rc 0)
if(EXISTS "${PROJECT_DIR}/expected_exit_code")
    file(STRINGS "${PROJECT_DIR}/expected_exit_code" _expected_rc LIMIT_COUNT 1)
endif()
if(NOT "${_rc}" STREQUAL "${_expected_rc}")
    message(FATAL_ERROR "exit code ${_rc}, expected ${_expected_rc}")
endif()

if(EXISTS "${PROJECT_DIR}/expected_output.txt")
    file(STRINGS "${PROJECT_DIR}/expected_output.txt" _expected_lines)
    set(_rest "${_out}")
    foreach(_line IN LISTS _expected_lines)
        string(FIND "${_rest}" "${_line}" _pos)
        if(_pos EQUAL -1)
            message(FATAL_ERROR "expected output line not found (in order): '${_line}'")
        endif()
        string(LENGTH "${_line}" _len)
        math(EXPR _next "${_pos} + ${_len}")
        string(SUBSTRING "${_rest}" ${_next} -1 _rest)
    endforeach()
endif()
