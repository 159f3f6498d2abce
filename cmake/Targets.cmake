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

# One GoogleTest executable per subsystem, run under Wine by CTest. DISPLAY
# marks an executable that shows windows, moves the cursor or takes the focus:
# such entries share one display and never run at the same time.
function(qm_test name)
    cmake_parse_arguments(ARG "DISPLAY" "" "SOURCES;DEPENDS;ARGS" ${ARGN})
    set(target test_${name})
    add_executable(${target} ${ARG_SOURCES})
    qm_defaults(${target})
    target_link_libraries(${target} PRIVATE ${ARG_DEPENDS} dep::gmock dep::gtest_main)
    # The report path is seen by the Windows program: Wine maps / to drive Z:.
    string(REPLACE "/" "\\" report "Z:${CMAKE_BINARY_DIR}/test-results/${name}.xml")
    add_test(NAME ${name}
        COMMAND "${CMAKE_SOURCE_DIR}/scripts/wine-exec" "$<TARGET_FILE:${target}>" "--gtest_output=xml:${report}"
            ${ARG_ARGS})
    qm_test_properties(${name} ${target})
    if(ARG_DISPLAY)
        qm_display_test(${name})
    endif()
endfunction()

function(qm_display_test name)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK display)
endfunction()

# The entries "screen_dpi" and "editor_dpi" change the screen DPI of every
# process that the shared Wine server starts meanwhile: they run one after
# the other and all other entries wait for them.
function(qm_test_properties name target)
    set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY "$<TARGET_FILE_DIR:${target}>" TIMEOUT 1200)
    if(name STREQUAL "editor_dpi")
        set_tests_properties(${name} PROPERTIES DEPENDS screen_dpi)
    elseif(NOT name STREQUAL "screen_dpi")
        set_tests_properties(${name} PROPERTIES DEPENDS "screen_dpi;editor_dpi")
    endif()
endfunction()
