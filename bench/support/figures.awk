# One row of the benchmark table from interleaved runs; see figures.sh.
# Variables: ours, reference (labels), figure, goal ("<=N", ">=N" or "-"),
# field (the value's field: 3 for times, 4 for peak KiB, 5 for processor
# times) and, for memory, bytes (the ratio is then the peak difference per
# image byte).

function median(values, count,    sorted, i, j, swap) {
    for (i = 1; i <= count; ++i) sorted[i] = values[i]
    for (i = 2; i <= count; ++i)
        for (j = i; j > 1 && sorted[j - 1] > sorted[j]; --j) {
            swap = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = swap
        }
    if (count % 2) return sorted[(count + 1) / 2]
    return (sorted[count / 2] + sorted[count / 2 + 1]) / 2
}

$1 == ours { oursValue[$2] = $field; rounds[$2] = 1 }
$1 == reference { referenceValue[$2] = $field; rounds[$2] = 1 }

END {
    n = 0
    for (round in rounds) {
        if (!(round in oursValue) || !(round in referenceValue)) continue
        ++n
        a[n] = oursValue[round]
        b[n] = referenceValue[round]
        if (bytes) r[n] = (a[n] - b[n]) * 1024 / bytes
        else r[n] = b[n] > 0 ? a[n] / b[n] : 0
        if (n == 1 || r[n] < low) low = r[n]
        if (n == 1 || r[n] > high) high = r[n]
    }
    if (n == 0) {
        printf "%s,failed,-,-,-,%s,no\n", figure, goal
        exit 1
    }
    ratio = median(r, n)
    oursMedian = median(a, n)
    referenceMedian = median(b, n)
    # Peaks are in KiB; the table shows MiB.
    if (bytes) { oursMedian /= 1024; referenceMedian /= 1024 }
    met = "-"
    limit = substr(goal, 3) + 0
    if (substr(goal, 1, 2) == "<=") met = ratio <= limit ? "yes" : "no"
    if (substr(goal, 1, 2) == ">=") met = ratio >= limit ? "yes" : "no"
    printf "%s,%.1f,%.1f,%.2f,%.2f..%.2f,%s,%s\n", figure, oursMedian, referenceMedian, ratio, low,
        high, goal, met
}
