#!/bin/sh
# Shows that two builds write the same set files: the oracle bodies (approx_outputs), chstool
# approx on the regional model over a grid of areas, precisions and the facet check (and resumed
# from a coarse stored set), and the hashes approx_bench prints (give --quick as the third
# argument to skip its longest case).
#   bench/approx/compare_outputs.sh BUILD-before BUILD-after [--quick]
# Exit status 0 when every output is byte-identical.
set -u
a=$(cd "$1" && pwd) || exit 2
b=$(cd "$2" && pwd) || exit 2
quick=${3:-}
work=$(mktemp -d /tmp/kelvo-compare-XXXXXX) || exit 2
status=0
# chstool approx's own default LP start may differ from the lab's; the lab's sequence is compared.
lab_start() { "$1/run/chstool" approx --help 2>&1 | grep -q -- --lp-start && echo "--lp-start previous"; }
bench_start() { "$1/run/approx_bench" --help 2>&1 | grep -q -- --lp-start && echo "--lp-start previous --repeat 1"; }
for side in a b; do
    eval build=\$$side
    start=$(lab_start "$build")
    mkdir -p "$work/$side/regional"
    "$build/run/approx_outputs" "$work/$side/bodies" > "$work/$side/bodies.txt" || status=1
    cp "$build/run/inlabr9.chs" "$build/run/outputr9.mcd" "$build/run/modelr9.dat" "$work/$side/regional/"
    (
        cd "$work/$side/regional" || exit 1
        for up in 5 30 80 200; do
            for low in 5 10 60 200; do
                for prec in 1e-2 1e-4; do
                    for check in "" --facet-check; do
                        out="r${up}_${low}_${prec}${check}.chs"
                        "$build/run/chstool" approx inlabr9.chs "$out" --rhs 15=$up --rhs 19=$low \
                            --precision $prec $check $start > "$out.txt" 2>&1
                    done
                done
                # a coarse set refined further from its stored body (the resumed run)
                out="resume${up}_${low}.chs"
                "$build/run/chstool" approx inlabr9.chs "$out" --rhs 15=$up --rhs 19=$low \
                    --precision 1e-1 $start > "$out.txt" 2>&1
                "$build/run/chstool" approx "$out" "$out" --rhs 15=$up --rhs 19=$low \
                    --precision 1e-4 $start >> "$out.txt" 2>&1
            done
        done
        rm -f inlabr9.chs outputr9.mcd modelr9.dat
    )
    # the benchmark's hashes only between builds whose benchmarks run the same models
    if [ -n "$(bench_start "$a")" ] && [ -n "$(bench_start "$b")" ]; then
        (cd "$build/run" && ./approx_bench $quick $(bench_start "$build")) | grep -Eo '[0-9a-f]{16}$' > "$work/$side/bench.txt"
    elif [ -z "$(bench_start "$a")" ] && [ -z "$(bench_start "$b")" ]; then
        (cd "$build/run" && ./approx_bench $quick) | grep -Eo '[0-9a-f]{16}$' > "$work/$side/bench.txt"
    else
        : > "$work/$side/bench.txt"
    fi
done
# chstool approx names the distance tolerance it used (a line older builds do not print); the
# sets themselves are compared byte for byte
find "$work/a" "$work/b" -name '*.chs.txt' -exec sed -i '/^tolerance /d' {} +
if ! diff -r "$work/a" "$work/b" > "$work/diff.txt"; then
    status=1
    head -40 "$work/diff.txt"
fi
printf '%s bodies, %s regional runs, %s benchmark hashes compared: %s\n' \
    "$(ls "$work/a/bodies" | wc -l)" "$(ls "$work/a/regional" | grep -c 'chs$')" \
    "$(wc -l < "$work/a/bench.txt")" "$([ $status = 0 ] && echo identical || echo DIFFERENT)"
rm -rf "$work"
exit $status
