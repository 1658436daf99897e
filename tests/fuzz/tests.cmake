# Every fuzz target's checked-in corpus (the seeds and each input a finding was fixed on), replayed
# once through the target's own checks with the normal compiler; under the sanitize preset with
# AddressSanitizer and UBSan as well. Fuzzing itself is fuzz/run.sh, with clang.
set(QUILLMERE_FUZZ_DIR ${PROJECT_SOURCE_DIR}/fuzz)
foreach(target numbers log_parser written_block callout_list netlog_cfg whole_run net_log wwiv5_config)
  add_executable(fuzz_replay_${target} ${QUILLMERE_FUZZ_DIR}/${target}_fuzzer.cpp ${QUILLMERE_FUZZ_DIR}/replay_main.cpp)
  target_link_libraries(fuzz_replay_${target} PRIVATE quillmere_core)
  add_test(NAME FuzzCorpus.${target} COMMAND fuzz_replay_${target} ${QUILLMERE_FUZZ_DIR}/corpus/${target})
  set_tests_properties(FuzzCorpus.${target} PROPERTIES TIMEOUT 300)
endforeach()

# The written block as a processor without SSE2 reads it (words of eight bytes): the same checks
# over the same corpus, with the parser built the portable way. Its own copy of the parser comes
# before the library's, which the linker then leaves out.
add_executable(fuzz_replay_written_block_portable ${QUILLMERE_FUZZ_DIR}/written_block_fuzzer.cpp
                                                  ${QUILLMERE_FUZZ_DIR}/replay_main.cpp ${PROJECT_SOURCE_DIR}/src/ingest/log_parser.cpp)
target_compile_options(fuzz_replay_written_block_portable PRIVATE -U__SSE2__)
target_link_libraries(fuzz_replay_written_block_portable PRIVATE quillmere_core)
add_test(NAME FuzzCorpus.written_block_portable COMMAND fuzz_replay_written_block_portable
                                                        ${QUILLMERE_FUZZ_DIR}/corpus/written_block)
set_tests_properties(FuzzCorpus.written_block_portable PROPERTIES TIMEOUT 300)
