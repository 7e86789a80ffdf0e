#!/usr/bin/env bash
# Prints the device resources of the conveyor kernels as the CUDA build
# produces them for sm_120:
#  1. per kernel, the registers and stack nvlink reports at the device link
#     (final figures: with separate compilation a kernel's stack includes its
#     callees' frames only once the modules are linked);
#  2. per module (the kernel modules and the generator bodies' quarter
#     modules the build generates), the spill stores and loads ptxas reports
#     when it compiles the module (summed over its functions; spilled values
#     live in the stack of table 1), and the largest frame among its
#     functions.
#
#   bench/ptxas_report.sh [cuda-build-dir]     (default build/cuda-ci)
#
# Table 1 takes seconds once the CUDA build exists (it is built when
# missing); table 2 recompiles every module, about ten minutes on two cores.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build/cuda-ci}
export PATH="/usr/local/cuda/bin:$PATH"
if [[ ! -f $build/kernels/libvarnock_kernels.a ]]; then
  cmake --preset cuda-ci >/dev/null
  cmake --build "$build"
fi
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# Names without parameter lists or return type, e.g.
# "ConveyorCountTwoPlyImpl<true>::{lambda#1}::operator() const".
demangle() {
  c++filt | sed -E 's/operator\(\)/operator@/g; :a; s/\([^()]*\)//; ta; s/operator@/operator()/g
    s/^(void|unsigned long long|bool) //'
}

nvcc -arch=sm_120 -dlink -Xnvlink -v "$build"/kernels/libvarnock_kernels.a \
  "$build"/movegen/libvarnock_movegen.a "$build"/chess/libvarnock_chess.a \
  -o "$logs/dlink.o" 2>"$logs/dlink.log"
printf '%-34s %9s %11s\n' kernel registers stack_bytes
# "Function properties for 'NAME':" then "used N registers, used N barriers, N stack, ..."
awk -F"'" '/Function properties for/ { name = $2; next }
  /used [0-9]+ registers/ && name != "" {
    split($0, w, /[ ,]+/)
    for (i = 1; i in w; i++) {
      if (w[i] == "registers") regs = w[i - 1]
      if (w[i] == "stack") stack = w[i - 1]
    }
    print name, regs, stack
    name = ""
  }' "$logs/dlink.log" |
  while read -r name regs stack; do
    printf '%-34s %9s %11s\n' "$(demangle <<<"$name")" "$regs" "$stack"
  done | sort

mkdir "$logs/modules"
for module in kernels/conveyor_*.cu "$build"/movegen/instances/*.cu "$build"/kernels/instances/*.cu; do
  nvcc -std=c++20 -O3 -arch=sm_120 -rdc=true --expt-relaxed-constexpr -I. \
    -Xptxas -v -c "$module" -o /dev/null 2>"$logs/modules/$(basename "$module" .cu).log" &
  # Two modules at a time: each takes minutes and a few GB.
  (($(jobs -r | wc -l) < 2)) || wait -n
done
wait

echo
printf '%-22s %12s %11s %17s  %s\n' module spill_stores spill_loads largest_frame function
# "Function properties for NAME" then "N bytes stack frame, N bytes spill stores, N bytes spill loads"
for log in "$logs"/modules/*.log; do
  awk -v module="$(basename "$log" .log)" '
    /Function properties for/ { name = $NF; next }
    /bytes stack frame/ {
      stores += $5; loads += $9
      if ($1 + 0 >= frame) { frame = $1 + 0; largest = name }
    }
    END { print module, stores + 0, loads + 0, frame + 0, largest }' "$log" |
    while read -r module stores loads frame name; do
      printf '%-22s %12s %11s %17s  %s\n' "$module" "$stores" "$loads" "$frame" \
        "$(demangle <<<"$name")"
    done
done
