# Per-target settings: warnings, sanitizers, and where the two programs land.

function(vellumar_target_options target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(VELLUMAR_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    if(VELLUMAR_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                 -fno-sanitize-recover=undefined)
        target_link_options(${target} PUBLIC -fsanitize=address,undefined)
    endif()
endfunction()

function(vellumar_add_library target)
    add_library(${target} STATIC ${ARGN})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    vellumar_target_options(${target})
endfunction()

# Both programs share build/bin, which is their program folder.
function(vellumar_add_program target)
    add_executable(${target} ${ARGN})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
    vellumar_target_options(${target})
endfunction()

# One Qt Test program per unit, run without a display.
function(vellumar_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test test_support ${ARG_LIBS})
    target_compile_definitions(${name} PRIVATE VELLUMAR_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
    vellumar_target_options(${name})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0"
                                            TIMEOUT 300)
endfunction()
