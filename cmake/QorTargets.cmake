# Helpers shared by every folder: tests run in a private, machine-independent environment.

if(QOR_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

set(QOR_LSAN_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/tests/support/lsan.supp)

# Each test gets its own runtime, config and data folders, so tests can run in parallel.
function(_qor_test_environment name out_var)
    set(root ${CMAKE_BINARY_DIR}/testenv/${name})
    file(MAKE_DIRECTORY ${root}/runtime ${root}/config ${root}/data ${root}/tmp)
    file(CHMOD ${root}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set(${out_var}
        "QT_QPA_PLATFORM=offscreen"
        "XDG_RUNTIME_DIR=${root}/runtime"
        "XDG_CONFIG_HOME=${root}/config"
        "XDG_DATA_HOME=${root}/data"
        "TMPDIR=${root}/tmp"
        "HOME=${root}"
        "LANG=C.UTF-8"
        "LC_ALL=C.UTF-8"
        "QT_STYLE_OVERRIDE=Fusion"
        "QOR_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
        "QOR_BINARY_DIR=${CMAKE_BINARY_DIR}"
        "ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
        "LSAN_OPTIONS=suppressions=${QOR_LSAN_SUPPRESSIONS}:print_suppressions=0"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
        PARENT_SCOPE)
endfunction()

# Registers a test program with CTest, the same way for every folder: its environment, label
# and time-out, and what a skip looks like. The test mains (tests/support/TestRun.h) end with
# 77 when tests skipped and none failed, so CTest lists the program as skipped, never passed.
function(_qor_register_test name label timeout serial)
    add_test(NAME ${name} COMMAND ${name})
    _qor_test_environment(${name} env)
    set_tests_properties(${name} PROPERTIES LABELS ${label} TIMEOUT ${timeout}
                                            ENVIRONMENT "${env}" SKIP_RETURN_CODE 77)
    if(serial)
        set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
endfunction()

# qor_add_gtest(NAME n SOURCES ... LIBS ... [APP none|core|gui|widgets|own] [LABEL l]
#               [TIMEOUT s] [SERIAL])
# APP picks the main from tests/support by the Qt application object the tests need (none by
# default); "own" is for a program with its own main(), which ends with QorTest::RunGoogleTests.
function(qor_add_gtest)
    cmake_parse_arguments(T "SERIAL" "NAME;LABEL;TIMEOUT;APP" "SOURCES;LIBS" ${ARGN})
    if(NOT T_LABEL)
        set(T_LABEL unit)
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    if(NOT T_APP)
        set(T_APP none)
    endif()
    find_package(GTest REQUIRED)
    add_executable(${T_NAME} ${T_SOURCES})
    if(T_APP STREQUAL "own")
        set(main qor_test_support)
    else()
        set(main qor_test_main_${T_APP})
    endif()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} ${main} GTest::gtest GTest::gmock)
    _qor_register_test(${T_NAME} ${T_LABEL} ${T_TIMEOUT} "${T_SERIAL}")
endfunction()

# qor_add_qtest(NAME n SOURCES ... LIBS ... [LABEL gui]) for QtTest widget tests;
# sources use QOR_GUI_TEST_MAIN from tests/support/GuiTestMain.h.
function(qor_add_qtest)
    cmake_parse_arguments(T "SERIAL" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT T_LABEL)
        set(T_LABEL gui)
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} qor_test_support Qt6::Test Qt6::Widgets)
    _qor_register_test(${T_NAME} ${T_LABEL} ${T_TIMEOUT} "${T_SERIAL}")
endfunction()

# qor_add_fuzzer(NAME fuzz_x SOURCES ... LIBS ... [OPTIONS -max_len=...]): a libFuzzer target,
# built only with QOR_FUZZ. Seeds live in fuzz/corpus/<name>/ (committed); scripts/fuzz runs
# every target with its OPTIONS.
function(qor_add_fuzzer)
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;OPTIONS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS})
    target_link_options(${T_NAME} PRIVATE -fsanitize=fuzzer)
    list(JOIN T_OPTIONS " " options)
    set_property(GLOBAL APPEND PROPERTY QOR_FUZZERS "${T_NAME} ${options}")
endfunction()
