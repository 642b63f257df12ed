# Shared build settings for every engine target: warnings, sanitizers, ccache,
# unity builds and the zyrel_add_library() helper.

find_program(ZYREL_CCACHE ccache)
if(ZYREL_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_CXX_COMPILER_LAUNCHER "${ZYREL_CCACHE}")
endif()

# Fast to build for the test configuration; optimised for benchmarks and the demo.
set(CMAKE_CXX_FLAGS_DEBUG "-O0 -g1")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g -DNDEBUG")

add_library(zyrel_build_flags INTERFACE)
target_compile_options(zyrel_build_flags INTERFACE -Wall -Wextra -Wno-unused-parameter)
if(ZYREL_WERROR)
    target_compile_options(zyrel_build_flags INTERFACE -Werror)
endif()
target_compile_definitions(zyrel_build_flags INTERFACE $<$<CONFIG:Debug>:DEBUG_ENABLED>)
find_package(Threads REQUIRED)
target_link_libraries(zyrel_build_flags INTERFACE Threads::Threads ${CMAKE_DL_LIBS})

if(ZYREL_SANITIZE)
    string(REPLACE "," ";" _zyrel_sanitizers "${ZYREL_SANITIZE}")
    set(_zyrel_san_flags "")
    foreach(_san IN LISTS _zyrel_sanitizers)
        if(NOT _san MATCHES "^(address|undefined|thread)$")
            message(FATAL_ERROR "Unknown sanitizer '${_san}' (expected address, undefined or thread)")
        endif()
        list(APPEND _zyrel_san_flags "-fsanitize=${_san}")
    endforeach()
    if("thread" IN_LIST _zyrel_sanitizers AND "address" IN_LIST _zyrel_sanitizers)
        message(FATAL_ERROR "ThreadSanitizer cannot be combined with AddressSanitizer")
    endif()
    # Usage requirements of every engine target: a program that links an
    # engine library (tests, or a parent project using add_subdirectory) is
    # compiled and linked with the same instrumentation.
    target_compile_options(zyrel_build_flags INTERFACE ${_zyrel_san_flags} -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined -O1)
    target_link_options(zyrel_build_flags INTERFACE ${_zyrel_san_flags})
endif()

if(ZYREL_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "ZYREL_FUZZERS needs clang (configure with -DCMAKE_CXX_COMPILER=clang++-14)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# zyrel_add_library(<name> <dir> [DEPS ...])
# Collects every .cpp under <dir>, less the paths matching an EXCLUDE regex.
# An area with no sources yet still yields a real, empty archive so that
# targets can link it unconditionally.
function(zyrel_add_library name dir)
    cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE _sources CONFIGURE_DEPENDS "${dir}/*.cpp")
    foreach(_ex IN LISTS ARG_EXCLUDE)
        list(FILTER _sources EXCLUDE REGEX "${_ex}")
    endforeach()
    if(NOT _sources)
        set(_empty "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
        file(CONFIGURE OUTPUT "${_empty}" CONTENT "// ${name} has no sources yet.\n")
        set(_sources "${_empty}")
    endif()
    add_library(${name} STATIC ${_sources})
    target_include_directories(${name} PUBLIC "$<BUILD_INTERFACE:${ZYREL_ROOT}>")
    target_link_libraries(${name} PUBLIC zyrel_build_flags ${ARG_DEPS})
    if(ZYREL_UNITY_BUILD)
        set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    endif()
endfunction()
