# Sourced by the quality benches: runs their runs over CPU sets at once, one lane per set;
# lane k works through runs k, k+n, k+2n, ... one after another, calling the bench's own
# `run_one CPUS RUN` for each.
# Usage: run_in_lanes PAIRS RUNS   (the names of two arrays)
run_in_lanes() {
  local -n lane_cpus=$1 lane_runs=$2
  local lane i
  for ((lane = 0; lane < ${#lane_cpus[@]}; lane++)); do
    (for ((i = lane; i < ${#lane_runs[@]}; i += ${#lane_cpus[@]})); do run_one "${lane_cpus[$lane]}" "${lane_runs[$i]}"; done) &
  done
  wait
}
