# The set-up dialogue in a real terminal, driven through tmux; skipped when tmux is missing.
add_test(NAME dialogue_tmux
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/dialogue_tmux.sh $<TARGET_FILE:quillmere>)
set_tests_properties(dialogue_tmux PROPERTIES TIMEOUT 90 SKIP_RETURN_CODE 77)

# The sample run and the README's commands after it on 1 January, leap days and 31 December.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/tools/CMakeLists.txt)
  add_test(NAME sample_any_date
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/sample_any_date.py
                   --quillmere $<TARGET_FILE:quillmere> --tools $<TARGET_FILE_DIR:qmview>
                   --work ${CMAKE_CURRENT_BINARY_DIR}/sample-any-date --faketime "${QUILLMERE_FAKETIME_LIBRARY}")
  set_tests_properties(sample_any_date PROPERTIES TIMEOUT 120)
endif()
