# Run as a test with cmake -P. Compiles each header of the lower layers on its
# own and fails when one does not compile or pulls in a header of a layer above.
#   -DCXX=<compiler> -DROOT=<checkout> -DFOLDERS=<a,b,...> -DFORBIDDEN=<regex>
foreach(_var CXX ROOT FOLDERS FORBIDDEN)
    if(NOT DEFINED ${_var})
        message(FATAL_ERROR "CheckHeaderLayers.cmake needs -D${_var}=...")
    endif()
endforeach()

string(REPLACE "," ";" FOLDERS "${FOLDERS}")
set(_failures "")
set(_count 0)
foreach(_folder IN LISTS FOLDERS)
    file(GLOB _headers RELATIVE "${ROOT}" "${ROOT}/${_folder}/*.h")
    foreach(_header IN LISTS _headers)
        math(EXPR _count "${_count} + 1")
        # -H lists every header the compiler opens, one per line on standard error.
        execute_process(
            COMMAND "${CXX}" -std=c++17 -fsyntax-only -H -I "${ROOT}" -x c++ "${ROOT}/${_header}"
            RESULT_VARIABLE _result
            OUTPUT_VARIABLE _out
            ERROR_VARIABLE _err)
        if(NOT _result EQUAL 0)
            list(APPEND _failures "${_header} does not compile on its own:\n${_err}")
            continue()
        endif()
        string(REGEX MATCHALL "[^\n]*(${FORBIDDEN})[^\n]*" _bad "${_err}")
        if(_bad)
            list(JOIN _bad "\n" _bad_text)
            list(APPEND _failures "${_header} includes a header of a higher layer:\n${_bad_text}")
        endif()
    endforeach()
endforeach()

if(_count EQUAL 0)
    message(FATAL_ERROR "No header found under ${FOLDERS}")
endif()
if(_failures)
    list(JOIN _failures "\n" _text)
    message(FATAL_ERROR "${_text}")
endif()
message(STATUS "${_count} headers compile on their own without ${FORBIDDEN}")
