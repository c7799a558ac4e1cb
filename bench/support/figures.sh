# Shell helpers the benchmark scripts source: turning interleaved runs into
# rows of the table
#
#   figure,ours,reference,ratio,spread,goal,met
#
# ours and reference are medians over the rounds, ratio is the median of the
# rounds' own ratios (each round's ours over the same round's reference, the
# two taken one right after the other) and spread is the lowest and highest of
# those ratios, "low..high".
#
# Runs come as lines "LABEL ROUND VALUE [PEAK_KIB [CPU_MS]]", as process_timer
# prints them; a script timing inside the process prints the same shape itself.
# The sourcing script sets $root to the top of the tree.

# compare_row RUNS OURS REFERENCE FIGURE GOAL: one row from the runs labelled
# OURS and REFERENCE (their third field). GOAL is "<=N", ">=N" or "-".
compare_row() {
    awk -v ours="$2" -v reference="$3" -v figure="$4" -v goal="$5" -v field=3 \
        -f "$root/bench/support/figures.awk" "$1"
}

# cpu_row RUNS OURS REFERENCE FIGURE GOAL: as compare_row, from the processor
# time of the runs (their fifth field) instead of the wall time.
cpu_row() {
    awk -v ours="$2" -v reference="$3" -v figure="$4" -v goal="$5" -v field=5 \
        -f "$root/bench/support/figures.awk" "$1"
}

# memory_row RUNS LOAD EMPTY BYTES FIGURE GOAL: the peak resident memory of
# the load above that of the empty load in the same round, per image byte
# (BYTES); ours and reference are the two peaks in MiB.
memory_row() {
    awk -v ours="$2" -v reference="$3" -v bytes="$4" -v figure="$5" -v goal="$6" -v field=4 \
        -f "$root/bench/support/figures.awk" "$1"
}

# The header and the rows gathered in $1, as bench/run.sh reads them.
print_rows() {
    printf 'figure,ours,reference,ratio,spread,goal,met\n%s' "$1"
}
