#!/usr/bin/env bash
# Prints, for every conveyor kernel, the registers, stack frame and spills
# that ptxas reports when the device modules are compiled for sm_120 as the
# CUDA build compiles them (separate compilation, -O3).
#
#   bench/ptxas_report.sh [nvcc]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
nvcc=${1:-$(command -v nvcc || echo /usr/local/cuda/bin/nvcc)}
filt=$(dirname "$nvcc")/cu++filt
log=$(mktemp)
trap 'rm -f "$log"' EXIT

for module in kernels/conveyor_*.cu; do
  "$nvcc" -std=c++20 -O3 -arch=sm_120 -rdc=true --expt-relaxed-constexpr -I. \
    --resource-usage -c "$module" -o /dev/null 2>>"$log"
done

printf '%-34s %9s %11s %12s %11s\n' kernel registers stack_bytes spill_stores spill_loads
# ptxas prints, per function: "Function properties for NAME", then
# "N bytes stack frame, N bytes spill stores, N bytes spill loads", then
# "Used N registers, ...".
awk '
  /Function properties for/ { name = $NF; next }
  /bytes stack frame/ && name != "" { stack[name] = $1; stores[name] = $5; loads[name] = $9 }
  /Compiling entry function/ { gsub(/\047/, "", $NF); entry = $NF }
  /Used [0-9]+ registers/ && entry != "" {
    for (i = 1; i <= NF; i++) if ($i == "Used") regs = $(i + 1)
    print entry, regs, stack[entry], stores[entry], loads[entry]
    entry = ""
  }
' "$log" | while read -r mangled regs stack stores loads; do
  name=$("$filt" "$mangled" 2>/dev/null | sed 's/(.*//')
  [[ $name == Conveyor*Kernel ]] || continue
  printf '%-34s %9s %11s %12s %11s\n' "$name" "$regs" "${stack:-0}" "${stores:-0}" "${loads:-0}"
done | sort
