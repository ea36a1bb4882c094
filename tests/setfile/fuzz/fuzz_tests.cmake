# Builds the fuzz targets and the AddressSanitizer reader tests with Debian's clang (a project of
# their own in fuzz/), then runs every fuzz target for a short bounded run from the seeds that
# fuzz_seeds writes, and the reader tests once. Skipped cleanly when clang++ is absent.
set(setfile_fuzz_src ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
set(setfile_fuzz_bin ${CMAKE_BINARY_DIR}/setfile_fuzz)
set(setfile_fuzz_clang /usr/bin/clang++)
set(setfile_fuzz_runs 20000)      # inputs per target
set(setfile_fuzz_seconds 25)      # and at most this long

if(EXISTS ${setfile_fuzz_clang})
  add_test(NAME setfile_fuzz_build
    COMMAND sh -c "'${CMAKE_COMMAND}' -S '${setfile_fuzz_src}' -B '${setfile_fuzz_bin}' -DCMAKE_CXX_COMPILER='${setfile_fuzz_clang}' -DCMAKE_BUILD_TYPE= -DKELVO_ROOT='${PROJECT_SOURCE_DIR}' > '${setfile_fuzz_bin}.log' 2>&1 && '${CMAKE_COMMAND}' --build '${setfile_fuzz_bin}' -j4 >> '${setfile_fuzz_bin}.log' 2>&1 && mkdir -p '${setfile_fuzz_bin}/work' && cd '${setfile_fuzz_bin}/work' && ../fuzz_seeds || { cat '${setfile_fuzz_bin}.log'; exit 1; }")
  set_tests_properties(setfile_fuzz_build PROPERTIES FIXTURES_SETUP setfile_fuzz TIMEOUT 900)
  foreach(target set_read set_ranges read_set_file read_criteria_file)
    add_test(NAME setfile_fuzz_${target}
      COMMAND sh -c "rm -rf work_${target} && mkdir -p work_${target}/corpus && cp work/seeds/* work_${target}/corpus/ && cp work/fz.mcd work_${target}/ && cd work_${target} && ../fuzz_${target} -runs=${setfile_fuzz_runs} -max_total_time=${setfile_fuzz_seconds} -max_len=4096 corpus"
      WORKING_DIRECTORY ${setfile_fuzz_bin})
    # Each target writes its inputs to fixed names, in a directory of its own.
    set_tests_properties(setfile_fuzz_${target} PROPERTIES FIXTURES_REQUIRED setfile_fuzz TIMEOUT 300)
  endforeach()
  add_test(NAME setfile_asan_readers COMMAND ${setfile_fuzz_bin}/setfile_asan_test
           WORKING_DIRECTORY ${KELVO_RUN_DIR})
  set_tests_properties(setfile_asan_readers PROPERTIES FIXTURES_REQUIRED setfile_fuzz
                       ENVIRONMENT "KELVO_VIDEO=headless;KELVO_RUN_DIR=${KELVO_RUN_DIR}" TIMEOUT 300)
else()
  add_test(NAME setfile_fuzz_build COMMAND sh -c "echo 'clang++ not found: set-file fuzzing skipped'; exit 77")
  set_tests_properties(setfile_fuzz_build PROPERTIES SKIP_RETURN_CODE 77)
endif()
