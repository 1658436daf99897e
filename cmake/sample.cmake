# The sample workflow's run (`cmake --build build --target run-sample`): quillmere /L /N3021 on a
# copy of examples/sample-bbs in build/sample-bbs whose logs are dated today, yesterday and the day
# before, then on a copy of the WWIV 5 system examples/wwiv5-bbs in build/wwiv5-bbs whose net.log
# runs up to today (examples/run_sample.py). qmview and qmstat are built with it, to look at what
# it wrote. Included from the top-level CMakeLists.txt after every target.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_custom_target(run-sample
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/examples/run_sample.py
            $<TARGET_FILE:quillmere> ${CMAKE_BINARY_DIR}/sample-bbs /L /N3021
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/examples/run_sample.py --wwiv5
            $<TARGET_FILE:quillmere> ${CMAKE_BINARY_DIR}/wwiv5-bbs /L /N3021
    USES_TERMINAL VERBATIM)
else()
  add_custom_target(run-sample
    COMMAND ${CMAKE_COMMAND} -E echo "run-sample: python3 is needed to date the sample's logs"
    COMMAND ${CMAKE_COMMAND} -E false)
endif()
add_dependencies(run-sample quillmere)
foreach(tool qmview qmstat)
  if(TARGET ${tool})
    add_dependencies(run-sample ${tool})
  endif()
endforeach()
