# Differential tests: the real binary against the reference model over generated multi-day
# scenarios. Each set of 25 seeds is run as five ctest entries of five seeds, so that the entries
# run side by side with each other and with the other tests. Within an entry two scenarios run side
# by side, yet an entry counts as one processor: most entries take a second or two, and in the one
# with a scenario of large logs (ten seconds and more in the model) the second process soon idles.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  # From seed 1, NETDAT systems: logs rotating day by day, runs across month and year ends, every
  # switch. From seed 100000, WWIV 5 systems: config.json or config.dat, their networks, one net.log
  # read from its end, runs at any hour of every day.
  foreach(set IN ITEMS "reference_scenarios;1" "reference_wwiv5_scenarios;100000")
    list(GET set 0 name)
    list(GET set 1 first)
    foreach(part RANGE 4)
      math(EXPR from "${first} + 5 * ${part}")
      math(EXPR to "${from} + 4")
      add_test(NAME ${name}_${from}-${to}
               COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/reference/compare.py
                       $<TARGET_FILE:quillmere> --first ${from} --seeds 5 --jobs 2
                       --faketime "${QUILLMERE_FAKETIME_LIBRARY}")
      set_tests_properties(${name}_${from}-${to} PROPERTIES TIMEOUT 300 PROCESSORS 1)
    endforeach()
  endforeach()
endif()
