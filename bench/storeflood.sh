#!/usr/bin/env bash
# What other programs' files cost the waiting program: it waits hidden in
# the tray (nothing armed, no desktop clock or note) while a loop makes and
# deletes files in the store's own folder as fast as it can, the way a
# download, a cache or a build fills a folder. Prints the files per second
# the loop managed, and the program's wake-ups per second and % of a core
# while it ran, next to the same program with the folder quiet.
# The aim: under 2 % of a core while the flood lasts.
#
# Usage: bench/storeflood.sh [BIN_DIR]   (default build/bin)
# Environment: FLOOD_SECONDS (20): the length of each window.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=${1:-$root/build/bin}
app="$bin/lantoshut"
reg="$bin/lantoshut-reg"
seconds=${FLOOD_SECONDS:-20}
for tool in "$app" "$reg"; do
    [ -x "$tool" ] || { echo "no $tool; build first" >&2; exit 1; }
done

# shellcheck source=../tests/e2e/desktop.sh
source "$root/tests/e2e/desktop.sh"
# shellcheck source=../tests/e2e/logind.sh
source "$root/tests/e2e/logind.sh"
# shellcheck source=idle_lib.sh
source "$root/bench/idle_lib.sh"
E2E_REG=$reg

e2e_desktop_start
e2e_start_logind "$E2E_TMP/logind-calls.log"
e2e_store First Main Yes
e2e_store Main IsClock 0
e2e_store Main IsDesk 0
e2e_spawn app "$app" --tray
pid=$E2E_LAST_PID
e2e_poll 30 e2e_has_tray_icon "$pid" || e2e_fail "no tray icon"
sleep 12 # past the start balloon

idle_window "$pid" "$seconds"
quiet_wakeups=$IDLE_WAKEUPS quiet_cpu=$IDLE_CPU_SCHED

folder="$XDG_CONFIG_HOME/lantoshut"
count_file="$E2E_TMP/flood.count"
# One process making and deleting files as fast as it can.
/usr/bin/python3 - "$folder" "$count_file" <<'PYEOF' &
import os, signal, sys
folder, count_file = sys.argv[1], sys.argv[2]
n = 0
def done(*_):
    with open(count_file, "w") as f:
        f.write(str(n))
    sys.exit(0)
signal.signal(signal.SIGTERM, done)
while True:
    name = os.path.join(folder, "other-%d.tmp" % n)
    with open(name, "w") as f:
        f.write("x")
    os.remove(name)
    n += 1
PYEOF
flood=$!
E2E_PIDS+=("$flood")
sleep 1
idle_window "$pid" "$seconds"
kill -TERM "$flood"
wait "$flood" 2>/dev/null || true
files=$(cat "$count_file" 2>/dev/null || echo 0)

echo
echo "=== the waiting program while other files flood the store's folder," \
    "${seconds}s each ($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)) ==="
printf '%-40s %10s %10s\n' "" "wake-ups/s" "% (sched)"
printf '%-40s %10s %10s\n' "quiet folder" "$quiet_wakeups" "$quiet_cpu"
printf '%-40s %10s %10s\n' "flood of $((files / (seconds + 1))) files/s" "$IDLE_WAKEUPS" "$IDLE_CPU_SCHED"
echo "threads during the flood: $IDLE_THREADS"
