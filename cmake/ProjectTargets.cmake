# The two ways a target enters this project: a library per folder, a test
# program per unit under test.

# rm_add_library(<name> SOURCES ... [PUBLIC ...] [PRIVATE ...])
# A static library. Headers are included by their path from the repository's
# root ("table/EntryTable.h"), so that root is the one include folder it
# passes on. Link PRIVATE what only its sources need; PUBLIC only what its
# headers include.
function(rm_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()

# rm_add_test(<name> SOURCES ... LIBS ... [GUI | OWNS_APPLICATION] [X11])
# One test program, one CTest test, on the offscreen platform.
#   X11:              on a real X server instead: under `xvfb-run -a` where
#                     it is installed, with the xcb platform; labelled x11.
#   GUI:              main() creates the QApplication for all its tests.
#   OWNS_APPLICATION: each test makes its own application object, which
#                     owns the QApplication, as the program does once.
#   neither:          GoogleTest's own main().
function(rm_add_test name)
    cmake_parse_arguments(ARG "GUI;OWNS_APPLICATION;X11" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} testsupport GTest::gtest GTest::gmock)
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE testsupport_gui_main)
    elseif(ARG_OWNS_APPLICATION)
        target_link_libraries(${name} PRIVATE testsupport_app_main)
    else()
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    if(ARG_X11)
        find_program(RM_XVFB_RUN xvfb-run)
        if(RM_XVFB_RUN)
            # -a alone starts every server at :99, where tests run in
            # parallel (and other users of the machine) race for the number.
            # -noreset: the server would otherwise reset when a test's
            # application disconnects, and refuse the next test's.
            add_test(NAME ${name} COMMAND sh -c
                     "exec \"$0\" -a -n $((100 + $$ % 400)) -s '-screen 0 1280x1024x24 -noreset' \"$1\""
                     ${RM_XVFB_RUN} $<TARGET_FILE:${name}>)
        else()
            add_test(NAME ${name} COMMAND ${name}) # skips without a display
        endif()
        set_tests_properties(${name} PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=xcb;ASAN_OPTIONS=detect_leaks=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan-x11.supp"
            LABELS x11 TIMEOUT 300)
    else()
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1"
            TIMEOUT 300)
    endif()
endfunction()
