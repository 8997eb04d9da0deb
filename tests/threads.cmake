# Which tests start threads, read from the test sources. They carry the CTest label "threads", and
# the executables that hold them are what the target threaded_tests builds: the ThreadSanitizer
# build runs just these (scripts/test tsan).
#
# A test starts threads when its text names std::thread, std::jthread or std::async or calls a
# test helper that does (DVN_THREAD_HELPERS), when the code it drives starts them
# (DVN_THREADS_IN_CODE_UNDER_TEST), or when its suite is named ...ThreadsTest or
# ...ThreadsDeathTest; every test of a source does when such a name comes before its first test
# (in a fixture or helper of the file). Used by tests/CMakeLists.txt, and by CTest once the tests
# of an executable are discovered, so that an edited source is read again without a new configure.

cmake_policy(VERSION 3.25)

set(DVN_THREAD_STARTERS "std::(j?thread|async)[^A-Za-z0-9_]")
# The test headers that start threads, and a call of any helper they define for it.
set(DVN_THREAD_HELPER_HEADERS loading/adder_fixture.h)
set(DVN_THREAD_HELPERS "mutexFree\\(")
# Tests whose code under test starts threads, as patterns of Suite.Test: every solve through
# tovi::Link guards the solver with the host library's Ctrl+C watcher thread, in the test process
# or in the host program that the test runs (the program's bad-input cases end before a solve).
set(DVN_THREADS_IN_CODE_UNDER_TEST
    "^HostLibraryTest\\."
    "^LinkLibraryTest\\."
    "^HostProgram\\.(Solves|Prints|Writes|CtrlC)")
set(DVN_THREADS_SUITE_REGEX "[A-Za-z0-9_]*Threads(Death)?Test")
set(DVN_TEST_MACRO_REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\(([A-Za-z0-9_]+),")

# The tests of source that start threads, as Suite.Test, or Suite.* for a whole suite.
function(dvn_source_threaded_tests out source)
  # One list element per line: semicolons, square brackets and backslashes would cut or join
  # elements.
  file(READ "${source}" text)
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "\\" "/" text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(suites)
  set(tests)
  set(current)
  set(suite)
  set(whole FALSE)
  foreach(line IN LISTS lines)
    set(named FALSE)
    if(suite AND NOT current)
      string(REGEX MATCH "[A-Za-z0-9_]+" name "${line}")
      set(current "${suite}.${name}")
      set(named TRUE)
    elseif(line MATCHES "${DVN_TEST_MACRO_REGEX} *([A-Za-z0-9_]*)")
      set(suite "${CMAKE_MATCH_2}")
      list(APPEND suites "${suite}.*")
      set(current)
      if(CMAKE_MATCH_3)
        set(current "${suite}.${CMAKE_MATCH_3}")
        set(named TRUE)
      endif()
    elseif(line MATCHES "${DVN_THREAD_STARTERS}" OR line MATCHES "${DVN_THREAD_HELPERS}")
      if(current)
        list(APPEND tests "${current}")
      else()
        set(whole TRUE)
      endif()
    endif()
    if(named)
      set(patterns "^${DVN_THREADS_SUITE_REGEX}\\." ${DVN_THREADS_IN_CODE_UNDER_TEST})
      foreach(pattern IN LISTS patterns)
        if(current MATCHES "${pattern}")
          list(APPEND tests "${current}")
        endif()
      endforeach()
    endif()
  endforeach()
  if(whole)
    list(APPEND tests ${suites})
  endif()
  list(REMOVE_DUPLICATES tests)
  set(${out} "${tests}" PARENT_SCOPE)
endfunction()

function(dvn_threaded_tests out)
  set(all)
  foreach(source IN LISTS ARGN)
    dvn_source_threaded_tests(tests "${source}")
    list(APPEND all ${tests})
  endforeach()
  set(${out} "${all}" PARENT_SCOPE)
endfunction()

# Adds the label "threads" to those of the discovered tests (named as gtest_discover_tests names
# them: Suite.Test, Prefix/Suite.Test/Param, Suite/N.Test) that start threads.
function(dvn_add_threads_label tests label)
  dvn_threaded_tests(threaded ${ARGN})
  foreach(test IN LISTS tests)
    if(NOT test MATCHES "^([^./]*/)?([A-Za-z_][A-Za-z0-9_]*)(/[0-9]+)?\\.([A-Za-z0-9_]+)")
      continue()
    endif()
    set(suite "${CMAKE_MATCH_2}")
    if("${suite}.${CMAKE_MATCH_4}" IN_LIST threaded OR "${suite}.*" IN_LIST threaded)
      set_tests_properties("${test}" PROPERTIES LABELS "${label};threads")
    endif()
  endforeach()
endfunction()

# A test header that starts threads must be listed, or the tests that use it would go unlabelled.
function(dvn_check_thread_helper_headers root)
  file(GLOB_RECURSE headers RELATIVE "${root}" "${root}/*.h")
  foreach(header IN LISTS headers)
    file(READ "${root}/${header}" text)
    if(text MATCHES "${DVN_THREAD_STARTERS}" AND NOT header IN_LIST DVN_THREAD_HELPER_HEADERS)
      message(SEND_ERROR "tests/${header} starts threads: list it in DVN_THREAD_HELPER_HEADERS "
                         "and its helpers in DVN_THREAD_HELPERS (tests/threads.cmake)")
    endif()
  endforeach()
endfunction()
