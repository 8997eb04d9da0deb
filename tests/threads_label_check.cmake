# Run by CTest (cmake -P, with CTEST and BUILD_DIR set): the tests that start threads, in each way
# threads.cmake knows, carry the label "threads", and a test that starts none does not.
execute_process(COMMAND "${CTEST}" -N WORKING_DIRECTORY "${BUILD_DIR}" OUTPUT_VARIABLE all)
if(all MATCHES "_NOT_BUILT")
  message("threads_label: skipped, as not every test executable is built")
  return()
endif()
execute_process(COMMAND "${CTEST}" -N -L threads WORKING_DIRECTORY "${BUILD_DIR}"
                OUTPUT_VARIABLE listed RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ctest -N -L threads failed (${result})")
endif()
set(expected
    # std::async in the test's own body
    "AdderFrameTest.EmptyBatchesReturnTheSharedEmptyListWithoutLockOrCall"
    # a helper of a test header that starts a thread, in a parameterised test
    "Calls/AdderFailureTest.NamedInTheExceptionAndTheNextBatchWorks/"
    # the host library's Ctrl+C watcher in the code under test, in the process or in a child
    "HostLibraryTest.DrivesTheSolverFromStartThroughLoadingAndOptionsToResults"
    "HostProgram.CtrlCDuringTheSearchStopsItWithTheBestSolutionSoFar"
    # a suite named ...ThreadsTest
    "SolveThreadsTest.InterruptFromAnotherThreadStopsTheRun")
foreach(name IN LISTS expected)
  string(FIND "${listed}" ": ${name}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "not labelled \"threads\": ${name}")
  endif()
endforeach()
string(FIND "${listed}" ": AdderFrameTest.SuccessiveBatchesTakeTheNextPositions" at)
if(NOT at EQUAL -1)
  message(SEND_ERROR "labelled \"threads\" though it starts none: "
                     "AdderFrameTest.SuccessiveBatchesTakeTheNextPositions")
endif()
