# Builds the LP fuzz targets and the AddressSanitizer LP tests with Debian's clang (a project of
# their own in fuzz/), then runs every fuzz target for a short bounded run from the seeds that
# fuzz_seeds writes (the regional model among them), and the LP tests once. Skipped cleanly when
# clang++ is absent.
set(lp_fuzz_src ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
set(lp_fuzz_bin ${CMAKE_BINARY_DIR}/lp_fuzz)
set(lp_fuzz_clang /usr/bin/clang++)
set(lp_fuzz_runs 30000)      # inputs per target
set(lp_fuzz_seconds 20)      # and at most this long
set(lp_fuzz_timeout 10)      # seconds one input may take before it counts as a hang

if(EXISTS ${lp_fuzz_clang})
  add_test(NAME lp_fuzz_build
    COMMAND sh -c "'${CMAKE_COMMAND}' -S '${lp_fuzz_src}' -B '${lp_fuzz_bin}' -DCMAKE_CXX_COMPILER='${lp_fuzz_clang}' -DCMAKE_BUILD_TYPE= -DKELVO_ROOT='${PROJECT_SOURCE_DIR}' > '${lp_fuzz_bin}.log' 2>&1 && '${CMAKE_COMMAND}' --build '${lp_fuzz_bin}' -j4 >> '${lp_fuzz_bin}.log' 2>&1 && mkdir -p '${lp_fuzz_bin}/work' && cd '${lp_fuzz_bin}/work' && ../fuzz_seeds '${KELVO_DATA_DIR}/modelr9.dat' || { cat '${lp_fuzz_bin}.log'; exit 1; }")
  set_tests_properties(lp_fuzz_build PROPERTIES FIXTURES_SETUP lp_fuzz TIMEOUT 900)
  foreach(target lp_read_model goal_read_model)
    add_test(NAME lp_fuzz_${target}
      COMMAND sh -c "rm -rf work_${target} && mkdir -p work_${target}/corpus && cp work/seeds/* work_${target}/corpus/ && cd work_${target} && ../fuzz_${target} -runs=${lp_fuzz_runs} -max_total_time=${lp_fuzz_seconds} -timeout=${lp_fuzz_timeout} -max_len=4096 corpus"
      WORKING_DIRECTORY ${lp_fuzz_bin})
    # Each target writes its inputs to a fixed name, in a directory of its own.
    set_tests_properties(lp_fuzz_${target} PROPERTIES FIXTURES_REQUIRED lp_fuzz TIMEOUT 300)
  endforeach()
  # In a directory of its own: the same cases run beside it in the ordinary build and write
  # their model files under the same names.
  file(MAKE_DIRECTORY ${lp_fuzz_bin}/asan_work)
  add_test(NAME lp_asan_tests COMMAND ${lp_fuzz_bin}/lp_asan_test WORKING_DIRECTORY ${lp_fuzz_bin}/asan_work)
  set_tests_properties(lp_asan_tests PROPERTIES FIXTURES_REQUIRED lp_fuzz
                       ENVIRONMENT "KELVO_VIDEO=headless;KELVO_RUN_DIR=${KELVO_RUN_DIR}" TIMEOUT 300)
else()
  add_test(NAME lp_fuzz_build COMMAND sh -c "echo 'clang++ not found: LP fuzzing skipped'; exit 77")
  set_tests_properties(lp_fuzz_build PROPERTIES SKIP_RETURN_CODE 77)
endif()
