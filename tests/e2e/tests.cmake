# The set-up dialogue in a real terminal, driven through tmux; skipped when tmux is missing.
add_test(NAME dialogue_tmux
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/dialogue_tmux.sh $<TARGET_FILE:quillmere>)
set_tests_properties(dialogue_tmux PROPERTIES TIMEOUT 90 SKIP_RETURN_CODE 77)
