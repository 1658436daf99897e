# Differential test: the real binary against the reference model over generated multi-day
# scenarios (logs rotating day by day, runs across month and year ends, every switch).
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME reference_scenarios
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/reference/compare.py
                   $<TARGET_FILE:quillmere> --seeds 25 --jobs 2
                   --faketime "${QUILLMERE_FAKETIME_LIBRARY}")
  set_tests_properties(reference_scenarios PROPERTIES TIMEOUT 300 PROCESSORS 2)
endif()
# The same over WWIV 5 systems: config.json or config.dat, their networks, one net.log read from
# its end, runs at any hour of every day.
if(Python3_Interpreter_FOUND)
  add_test(NAME reference_wwiv5_scenarios
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/reference/compare.py
                   $<TARGET_FILE:quillmere> --first 100000 --seeds 25 --jobs 2
                   --faketime "${QUILLMERE_FAKETIME_LIBRARY}")
  set_tests_properties(reference_wwiv5_scenarios PROPERTIES TIMEOUT 300 PROCESSORS 2)
endif()
