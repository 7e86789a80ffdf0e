# End-to-end checks of the varnock-perft executable: the divide on standard
# output, the summary or the one error line on standard error, the status.
# Run as: cmake -DPERFT=<path to varnock-perft> -P perft_cli_test.cmake

set(kiwipete "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1")
set(summary "^nodes [0-9]+, [0-9.]+ s, [0-9.]+ [kMGT]?nodes/s, peak memory [0-9]+ MiB \\(buffers [0-9]+ MiB\\)\n$")

include(${CMAKE_CURRENT_LIST_DIR}/cli_run.cmake)

# expect(<status> <stdout regex> <stderr regex> ARGS <arguments...> [STDOUT_FILE <file>])
function(expect status stdout_regex stderr_regex)
  run_program("${PERFT}" ${ARGN})
  if(NOT rc STREQUAL status OR NOT err MATCHES "${stderr_regex}" OR NOT out MATCHES "${stdout_regex}")
    message(SEND_ERROR "varnock-perft ${ARGN}\n  status ${rc} (want ${status})\n"
                       "  stderr [${err}] (want [${stderr_regex}])\n  stdout [${out}] (want [${stdout_regex}])")
  endif()
endfunction()

# A bad input: one line naming what is wrong, status 1, nothing on stdout.
function(refuse message)
  string(REGEX REPLACE "([][.*+?^$()|\\\\])" "\\\\\\1" escaped "varnock-perft: ${message}")
  expect(1 "^$" "^${escaped}\n$" ${ARGN})
endfunction()

expect(0 "^usage: varnock-perft \\[options\\] DEPTH FEN \\[MOVES\\]\n" "^$" ARGS --help)

# The perftree convention: sorted "<move> <count>" lines, an empty line, the total.
expect(0 "^\n1\n$" "${summary}" ARGS 0 startpos)
expect(0 "^a1a2 2\na1b1 2\na1b2 2\na7a8b 1\na7a8n 2\na7a8q 1\na7a8r 2\n\n12\n$" "${summary}"
       ARGS 2 "8/P7/8/8/8/8/7p/K6k w - - 0 1")
expect(0 "^\n0\n$" "${summary}" ARGS 3 "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1")
expect(0 "^a2a3 [0-9]+\n(.*\n)*h2h4 [0-9]+\n\n24825\n$" "${summary}" ARGS 3 startpos "e2e4 e7e5")
expect(0 "\n\n97862\n$" "${summary}" ARGS 3 "${kiwipete}")
expect(0 "\n\n4865609\n$" "${summary}" ARGS --memory 1 --threads 1 5 startpos)

# Merging identical positions or not, the output is the same, divide included.
foreach(position startpos "${kiwipete}" "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1")
  run_program("${PERFT}" ARGS 4 "${position}")
  set(merged "${out}")
  expect(0 "^${merged}$" "${summary}" ARGS --no-merge 4 "${position}")
endforeach()
# A rook taken on its corner takes that side's right with it, in every
# counter; once another rook stands there the king still may not castle.
set(corner_capture "4k2r/8/7R/8/8/8/r7/R3K3 w Qk - 2 2")
foreach(options "" "--no-merge" "--memory;16" "--units;7" "--threads;1")
  expect(0 "\n\n5456854\n$" "^nodes " ARGS ${options} 5 "${corner_capture}")
endforeach()
expect(0 "^a1a2 1\na1a3 1\na1a4 1\na1a5 1\na1a6 1\na1a7 1\na1a8 1\na1b1 1\na1c1 1\na1d1 1\ne1d1 1\ne1d2 1\ne1e2 1\ne1f1 1\ne1f2 1\n\n15\n$"
       "${summary}" ARGS 1 "${corner_capture}" "h6a6 a2a1 a6a1 h8h7")
# A budget too small for merged levels but enough for plain ones still counts.
expect(0 "^\n0\n$" "^varnock-perft: the budget is too small to merge identical positions; counting without merging\nnodes "
       ARGS --memory 1 30 "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1")
# --stats adds a line per merged level, from ply 2 on.
expect(0 "\n\n119060324\n$"
       "\nply 2: children 400, positions 400, with their root 400, passes 1, redone 0\nply 3: children 8902, positions 5362, with their root 8902, passes 1, redone 0\n$"
       ARGS --stats 6 startpos)

refuse("FEN 'x': expected 6 fields (or 4 without the move counters), got 1" ARGS 1 x)
refuse("FEN placement 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP': expected 8 ranks, got 7"
       ARGS 1 "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1")
refuse("FEN placement 'rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR': rank 7 'ppppppp' covers 7 squares, expected 8"
       ARGS 1 "rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1")
refuse("FEN placement 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX': unknown character 'X'"
       ARGS 1 "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1")
refuse("FEN side to move 'x': expected w or b"
       ARGS 1 "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1")
refuse("FEN castling rights 'KQkqK': expected - or some of K, Q, k, q, each at most once"
       ARGS 1 "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkqK - 0 1")
refuse("FEN en passant square 'e4': expected - or a square on rank 6 with white to move"
       ARGS 1 "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e4 0 1")
refuse("FEN halfmove clock 'x': expected a number from 0 to 9999"
       ARGS 1 "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1")
refuse("illegal position: white has 0 kings, expected 1" ARGS 1 "8/8/8/8/8/8/8/k7 w - - 0 1")
refuse("illegal position: white pawn on a1, and no pawn can stand on rank 1 or 8"
       ARGS 1 "4k3/8/8/8/8/8/8/P3K3 w - - 0 1")
refuse("illegal position: black is in check with white to move"
       ARGS 1 "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1")
refuse("illegal position: castling right K needs the white king on e1 and a white rook on h1"
       ARGS 1 "4k3/8/8/8/8/8/8/4K3 w K - 0 1")
refuse("illegal position: en passant square e6 needs a black pawn on e5 and e6, e7 empty"
       ARGS 1 "4k3/8/8/8/8/8/8/4K3 w - e6 0 1")
refuse("illegal move in MOVES: 'e2e5'" ARGS 2 startpos "e2e4 e7e5 e2e5")
refuse("malformed move in MOVES: 'e2-e4'" ARGS 2 startpos "e2-e4")
refuse("DEPTH: expected a number of plies from 0 to 63, got 'x'" ARGS x startpos)
refuse("--memory: expected a positive number of MiB, got '0'" ARGS --memory 0 1 startpos)
# The least budget that counts at all is the one without merging.
refuse("a budget of 1 MiB cannot hold one position's children on each of the 60 levels (2 MiB needed)"
       ARGS --memory 1 63 startpos)
refuse("select device: invalid device ordinal" ARGS --device 1 1 startpos)
if(EXISTS /dev/full)
  refuse("failed to write the counts" ARGS 1 startpos STDOUT_FILE /dev/full)
  # A device reads without end: refused before it is read.
  refuse("checkpoint /dev/full is not a regular file" ARGS --checkpoint /dev/full 4 startpos)
endif()
