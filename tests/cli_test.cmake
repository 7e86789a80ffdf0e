# End-to-end checks of the varnock executable: exit status, standard output
# and the one error line on standard error.
# Run as: cmake -DVARNOCK=<path to varnock> -P cli_test.cmake

set(usage "Varnock --scenario all|<corpus-id> --target-depth 5|7|9 --reps N --frontier-cap N --desc-cap N --target-count auto|descriptor|direct --move-ms N --out res.tsv\n")
string(CONCAT header
  "scenario\twave\tfrom_depth\tto_depth\tinput_rows\tnext_even_rows\tnext_odd_rows\t"
  "terminal_even\tterminal_odd\tdesc_emit_us\tdesc_count_us\tadvance_us\tmaterialized\t"
  "stop_reason\tdesc_bytes\tnext_frontier_bytes\tpool_mib\tprojected_bf\tactual_bf\t"
  "target_depth\tmove_ms\tcandidate_id\troot_move\tprune_policy\n")
set(small_pool --frontier-cap 100000 --desc-cap 100000)

include(${CMAKE_CURRENT_LIST_DIR}/cli_run.cmake)

# expect(<status> <stdout regex> <stderr text> ARGS <arguments...> [STDOUT_FILE <file>])
function(expect status stdout_regex stderr_text)
  run_program("${VARNOCK}" ${ARGN})
  if(NOT rc STREQUAL status OR NOT err STREQUAL stderr_text OR NOT out MATCHES "${stdout_regex}")
    message(SEND_ERROR "varnock ${ARGN}\n  status ${rc} (want ${status})\n"
                       "  stderr [${err}] (want [${stderr_text}])\n  stdout [${out}]")
  endif()
endfunction()

# Arguments escape regex characters for exact stdout matches.
function(literal_regex text out_var)
  string(REGEX REPLACE "([][.*+?^$()|\\\\])" "\\\\\\1" escaped "${text}")
  set(${out_var} "^${escaped}$" PARENT_SCOPE)
endfunction()

literal_regex("${usage}" usage_only)
literal_regex("${header}" header_only)

expect(0 "${usage_only}" "" ARGS --help)
expect(0 "${usage_only}" "" ARGS -h)
expect(0 "${usage_only}" "" ARGS --reps 5 --help --bogus)
expect(1 "^$" "Varnock error: unknown option: --bogus\n" ARGS --bogus --help)
expect(1 "^$" "Varnock error: missing value for --reps\n" ARGS --reps)
expect(1 "^$" "Varnock error: --target-depth must be an odd depth >= 5\n" ARGS --target-depth 4)
expect(1 "^$" "Varnock error: --target-count must be auto, descriptor, or direct\n"
       ARGS --target-count Auto)
expect(1 "${header_only}" "Varnock error: unknown scenario: nosuch\n"
       ARGS --scenario nosuch ${small_pool})
expect(0 "^scenario\t.*\nendgame_kings_only\t1\t3\t5\t306\t[^\n]*\ttarget_depth_reached_count_only\t[^\n]*\t5\t5\t0\troot\tsteepest_gap_pending\n$"
       "" ARGS --scenario endgame_kings_only --move-ms 5 ${small_pool})
if(EXISTS /dev/full)
  expect(1 "" "Varnock error: failed to write conveyor output\n"
         ARGS --scenario endgame_kings_only ${small_pool} STDOUT_FILE /dev/full)
endif()
