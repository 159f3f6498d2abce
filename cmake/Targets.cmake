# Settings shared by every target of our own code.
set(QM_COMMON_DEFINITIONS UNICODE _UNICODE NOMINMAX _WIN32_WINNT=0x0A00 WINVER=0x0A00 _WIN32_IE=0x0A00)

function(qm_defaults target)
    target_compile_definitions(${target} PRIVATE ${QM_COMMON_DEFINITIONS})
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror
        $<$<COMPILE_LANGUAGE:CXX>:-Wno-unknown-pragmas>)
endfunction()

# A static library of one layer; its public include root is the repository root,
# so code includes "Shared/core/Logger.h" style paths.
function(qm_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    qm_defaults(${name})
    target_compile_definitions(${name} INTERFACE ${QM_COMMON_DEFINITIONS})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# Test code is built with line tables only (-g1 after the build type's -g):
# a third less compile time, and backtraces still name files and lines.
function(qm_test_debug_info target)
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
endfunction()

# One GoogleTest executable per subsystem, run under Wine by CTest. Every
# entry runs through scripts/lib/test-entry on an X display, Wine prefix and
# home of its own, so entries run side by side, windows and clipboard too.
# SHARDS N splits the tests into N entries NAME-1ofN .. NAME-NofN (GoogleTest's
# sharding; each entry is labelled NAME): for executables that run minutes.
function(qm_test name)
    cmake_parse_arguments(ARG "" "SHARDS" "SOURCES;DEPENDS;ARGS" ${ARGN})
    set(target test_${name})
    add_executable(${target} ${ARG_SOURCES})
    qm_defaults(${target})
    qm_test_debug_info(${target})
    target_link_libraries(${target} PRIVATE ${ARG_DEPENDS} dep::gmock qm_test_main)
    qm_gtest_entries(${name} ${target} SHARDS ${ARG_SHARDS} ARGS ${ARG_ARGS})
endfunction()

# The entries of a GoogleTest executable: NAME, or NAME-1ofN .. NAME-NofN
# with SHARDS N. Each writes its report as test-results/ENTRY.xml, which
# scripts/test adds up.
function(qm_gtest_entries name target)
    cmake_parse_arguments(ARG "" "SHARDS" "ARGS;ENVIRONMENT" ${ARGN})
    if(NOT ARG_SHARDS)
        set(ARG_SHARDS 1)
    endif()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(index RANGE ${last})
        set(environment ${ARG_ENVIRONMENT})
        set(entry ${name})
        if(ARG_SHARDS GREATER 1)
            math(EXPR number "${index} + 1")
            set(entry "${name}-${number}of${ARG_SHARDS}")
            list(APPEND environment GTEST_TOTAL_SHARDS=${ARG_SHARDS} GTEST_SHARD_INDEX=${index})
        endif()
        # The report path is seen by the Windows program: Wine maps / to drive Z:.
        string(REPLACE "/" "\\" report "Z:${CMAKE_BINARY_DIR}/test-results/${entry}.xml")
        qm_wine_test(${entry} ${target} "$<TARGET_FILE:${target}>" "--gtest_output=xml:${report}" ${ARG_ARGS})
        set_tests_properties(${entry} PROPERTIES LABELS ${name})
        if(environment)
            set_tests_properties(${entry} PROPERTIES ENVIRONMENT "${environment}")
        endif()
    endforeach()
endfunction()

# One entry: a program of the target and its arguments, under Wine through
# scripts/lib/test-entry, in the program's folder.
function(qm_wine_test entry target)
    add_test(NAME ${entry} COMMAND "${CMAKE_SOURCE_DIR}/scripts/lib/test-entry" ${entry} ${ARGN})
    set_tests_properties(${entry} PROPERTIES WORKING_DIRECTORY "$<TARGET_FILE_DIR:${target}>" TIMEOUT 1200)
endfunction()
