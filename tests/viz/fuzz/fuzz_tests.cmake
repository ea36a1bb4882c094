# Builds the view settings and slice fuzz targets and the core tests with AddressSanitizer, with
# Debian's clang (a project of its own in fuzz/); runs the targets for short bounded runs (the
# view settings from the seeds beside it, the sweep from nothing) and the tests once. Skipped
# cleanly when clang++ is absent.
set(viz_fuzz_src ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
set(viz_fuzz_bin ${CMAKE_BINARY_DIR}/viz_fuzz)
set(viz_fuzz_clang /usr/bin/clang++)

if(EXISTS ${viz_fuzz_clang})
  add_test(NAME viz_fuzz_build
    COMMAND sh -c "'${CMAKE_COMMAND}' -S '${viz_fuzz_src}' -B '${viz_fuzz_bin}' -DCMAKE_CXX_COMPILER='${viz_fuzz_clang}' -DCMAKE_BUILD_TYPE= -DKELVO_ROOT='${PROJECT_SOURCE_DIR}' > '${viz_fuzz_bin}.log' 2>&1 && '${CMAKE_COMMAND}' --build '${viz_fuzz_bin}' -j4 >> '${viz_fuzz_bin}.log' 2>&1 || { cat '${viz_fuzz_bin}.log'; exit 1; }")
  set_tests_properties(viz_fuzz_build PROPERTIES FIXTURES_SETUP viz_fuzz TIMEOUT 900)
  add_test(NAME viz_fuzz_load_view_settings
    COMMAND sh -c "rm -rf work && mkdir -p work/corpus && cp '${viz_fuzz_src}'/seeds/* work/corpus/ && cd work && ../fuzz_load_view_settings -runs=30000 -max_total_time=25 -max_len=2048 corpus"
    WORKING_DIRECTORY ${viz_fuzz_bin})
  set_tests_properties(viz_fuzz_load_view_settings PROPERTIES FIXTURES_REQUIRED viz_fuzz TIMEOUT 300)
  add_test(NAME viz_fuzz_slice
    COMMAND sh -c "rm -rf work_slice && mkdir -p work_slice/corpus && cd work_slice && ../fuzz_slice -runs=200000 -max_total_time=25 -max_len=1200 corpus"
    WORKING_DIRECTORY ${viz_fuzz_bin})
  set_tests_properties(viz_fuzz_slice PROPERTIES FIXTURES_REQUIRED viz_fuzz TIMEOUT 300)
  add_test(NAME viz_asan_core COMMAND ${viz_fuzz_bin}/viz_asan_test WORKING_DIRECTORY ${KELVO_RUN_DIR})
  set_tests_properties(viz_asan_core PROPERTIES FIXTURES_REQUIRED viz_fuzz
                       ENVIRONMENT "KELVO_VIDEO=headless" TIMEOUT 300)
else()
  add_test(NAME viz_fuzz_build COMMAND sh -c "echo 'clang++ not found: view settings fuzzing skipped'; exit 77")
  set_tests_properties(viz_fuzz_build PROPERTIES SKIP_RETURN_CODE 77)
endif()
