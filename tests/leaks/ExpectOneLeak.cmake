# Runs PROGRAM with the test run's sanitizer settings and expects LeakSanitizer
# to fail it for the one allocation it loses on purpose, and for nothing else.
execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE status OUTPUT_VARIABLE output
                ERROR_VARIABLE output TIMEOUT 120)
message("${output}")
if(status EQUAL 0)
    message(FATAL_ERROR "A program that leaks exited with status 0: leak checks are off.")
endif()
if(NOT output MATCHES "Direct leak of ${BYTES} byte\\(s\\) in 1 object\\(s\\)"
   OR NOT output MATCHES "LoseAllocationOnPurpose")
    message(FATAL_ERROR "The leak made on purpose was not reported (status ${status}).")
endif()
if(NOT output MATCHES "SUMMARY: AddressSanitizer: ${BYTES} byte\\(s\\) leaked in 1 allocation\\(s\\)")
    message(FATAL_ERROR "Leaks other than the one made on purpose were reported.")
endif()
