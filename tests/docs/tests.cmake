# The manual pages in the terminal, piped, and as the Windows ZIP's text: no word hyphenated, no
# placeholder run into a file name. Skipped (77) where groff is missing.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME docs.manual_renderings
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/manual_renderings.py --source ${PROJECT_SOURCE_DIR}
                   --cmake ${CMAKE_COMMAND} --work ${CMAKE_CURRENT_BINARY_DIR}/manual-renderings)
  set_tests_properties(docs.manual_renderings PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
endif()
