#!/usr/bin/env bash
# Installs what LantoShut needs, builds it and runs every test:
#   1. build/       warnings as errors, everything
#   2. unit and widget tests (widgets run offscreen)
#   3. the .deb (CPack) with lintian, desktop-file-validate and appstreamcli
#   4. end-to-end tests (each starts its own private X desktop and buses)
#   5. build-asan/  AddressSanitizer + UndefinedBehaviorSanitizer, unit and
#                   widget tests (widgets offscreen)
#   6. build-fuzz/  libFuzzer smoke runs, when fuzz/ has targets
# Prints how long each stage took; exits non-zero when any stage failed.
# Needs no display and no running services; works as root (CI) or as a
# user with sudo for the package installation.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root" || exit 1

jobs=$(nproc)
names=()
results=()
times=()
failed=0

# stage NAME COMMAND...: runs one stage, records its result and time.
stage()
{
    local name=$1
    shift
    echo
    echo "=== $name ==="
    local start=$SECONDS status=0
    "$@" || status=$?
    names+=("$name")
    times+=($((SECONDS - start)))
    if [ "$status" -eq 0 ]; then
        results+=("ok")
    else
        results+=("FAILED ($status)")
        failed=1
    fi
    return "$status"
}

skip()
{
    names+=("$1")
    times+=(0)
    results+=("skipped: $2")
}

summary()
{
    echo
    echo "=== summary ==="
    local i total=0
    for i in "${!names[@]}"; do
        printf '  %-26s %5ss  %s\n' "${names[$i]}" "${times[$i]}" "${results[$i]}"
        total=$((total + times[i]))
    done
    printf '  %-26s %5ss\n' "total" "$total"
}

launcher=()
# ccache only where it can keep a cache (it needs a home or CCACHE_DIR).
if command -v ccache >/dev/null && ccache --show-stats >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
fi

configure_and_build()
{
    cmake -S . -B build -G Ninja -DLANTOSHUT_WERROR=ON "${launcher[@]}" &&
        cmake --build build -j "$jobs"
}

sanitizer_build()
{
    cmake -S . -B build-asan -G Ninja -DENABLE_SANITIZERS=ON -DLANTOSHUT_WERROR=ON \
        -DLANTOSHUT_BUILD_BENCH=OFF "${launcher[@]}" &&
        cmake --build build-asan --target unit_tests widget_tests -j "$jobs"
}

has_fuzz_targets()
{
    [ -f fuzz/CMakeLists.txt ] && compgen -G 'fuzz/*.cpp' >/dev/null
}

fuzz_build()
{
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
        -DLANTOSHUT_BUILD_FUZZ=ON -DLANTOSHUT_BUILD_GUI=OFF -DLANTOSHUT_BUILD_TESTS=OFF \
        -DLANTOSHUT_BUILD_BENCH=OFF -DLANTOSHUT_WERROR=ON "${launcher[@]}" &&
        cmake --build build-fuzz -j "$jobs"
}

# The sanitizer build's unit and widget tests; any sanitizer report fails
# the test that made it, leaks included (but for the leaks inside Qt that
# tests/lsan.supp names).
sanitizer_tests()
{
    ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1 \
        UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0 \
        QT_QPA_PLATFORM=offscreen \
        ctest_label build-asan 'unit|widget' -j "$jobs"
}

ctest_label()
{
    local dir=$1 label=$2
    shift 2
    ctest --test-dir "$dir" -L "^($label)\$" --output-on-failure --no-tests=error "$@"
}

stage "install packages" bash scripts/install-deps.sh || { summary; exit 1; }

if stage "build" configure_and_build; then
    stage "unit + widget tests" ctest_label build 'unit|widget' -j "$jobs"
    stage "package checks" ctest_label build package
    # Two at a time: each end-to-end test runs its own desktop and buses;
    # those that measure seconds run alone (RUN_SERIAL).
    stage "end-to-end tests" ctest_label build e2e -j 2
else
    skip "unit + widget tests" "build failed"
    skip "package checks" "build failed"
    skip "end-to-end tests" "build failed"
fi

if stage "sanitizer build" sanitizer_build; then
    stage "sanitizer unit + widget" sanitizer_tests
else
    skip "sanitizer unit + widget" "build failed"
fi

if has_fuzz_targets; then
    if stage "fuzz build" fuzz_build; then
        stage "fuzz smoke runs" ctest_label build-fuzz fuzz -j "$jobs"
    else
        skip "fuzz smoke runs" "build failed"
    fi
else
    skip "fuzz" "no fuzz targets"
fi

summary
exit "$failed"
