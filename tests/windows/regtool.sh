#!/bin/bash
# lantoshut-reg.exe on Wine's registry: a Chinese value set, read, exported,
# deleted and imported again, and stored as UTF-16 REG_SZ in the registry
# itself, below the user's hive. Runs in a private Wine prefix that it
# removes again.
#
#   tests/windows/regtool.sh BIN_FOLDER
#
# BIN_FOLDER holds lantoshut-reg.exe and the DLLs it needs. WINE names the
# Wine loader (default: wine64 on PATH, else Debian's /usr/lib/wine/wine64).
set -euo pipefail

bin=${1:?usage: regtool.sh BIN_FOLDER}
bin=$(cd "$bin" && pwd)
[ -f "$bin/lantoshut-reg.exe" ] || { echo "no lantoshut-reg.exe in $bin" >&2; exit 1; }
WINE=${WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
wineserver=$(dirname "$WINE")/wineserver
[ -x "$wineserver" ] || wineserver=wineserver

WINEPREFIX=$(mktemp -d)
export WINEPREFIX WINEDEBUG=-all
# No offer to install .NET or the HTML engine into the fresh prefix.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
work=$(mktemp -d)
cleanup() {
    "$wineserver" -k 2>/dev/null || true
    rm -rf "$WINEPREFIX" "$work"
}
trap cleanup EXIT

failures=0
check() { # description, expected, actual
    if [ "$2" == "$3" ]; then
        echo "ok: $1"
    else
        echo "FAILED: $1: expected [$2], got [$3]" >&2
        failures=$((failures + 1))
    fi
}

reg() { "$WINE" "$bin/lantoshut-reg.exe" "$@"; }
status() { local rc=0; reg "$@" >/dev/null 2>&1 || rc=$?; echo "$rc"; }

key='Software\LantoShut\Promt'
text='在这里输入您要提醒的内容。。。'
# Fifteen characters: their code page 936 bytes, nothing added.
bytes='REG_SZ D4 DA D5 E2 C0 EF CA E4 C8 EB C4 FA D2 AA CC E1 D0 D1 B5 C4 C4 DA C8 DD A1 A3 A1 A3 A1 A3'

check "create" 0 "$(status create HKLM "$key")"
check "set" 0 "$(status set HKLM "$key" Prompt "$text")"
check "query" "$text" "$(reg query HKLM "$key" Prompt)"
check "query --bytes" "$bytes" "$(reg query HKLM "$key" Prompt --bytes)"
check "missing value" 2 "$(status query HKLM "$key" Nothing)"
check "set into a missing key" 2 "$(status set HKLM 'Software\LantoShut\None' V 1)"

reg export 'HKLM\Software\LantoShut' >"$work/out.reg"
check "export is UTF-16 with a byte order mark" "fffe" "$(head -c 2 "$work/out.reg" | od -An -tx1 | tr -d ' \n')"
exported=$(iconv -f UTF-16 -t UTF-8 "$work/out.reg" | tr -d '\r')
check "export holds the key" 1 "$(grep -cxF '[HKEY_LOCAL_MACHINE\Software\LantoShut\Promt]' <<<"$exported")"
check "export holds the code page bytes" 1 "$(grep -c '^"Prompt"=hex(1):d4,da,d5,e2,' <<<"$exported")"

check "delete" 0 "$(status delete HKLM "$key" Prompt)"
check "deleted" 2 "$(status query HKLM "$key" Prompt)"
check "import" 0 "$(status import "$(winepath -w "$work/out.reg" 2>/dev/null || echo "Z:$work/out.reg")")"
check "imported value reads back" "$text" "$(reg query HKLM "$key" Prompt)"
check "imported bytes" "$bytes" "$(reg query HKLM "$key" Prompt --bytes)"

# The program's key named below the machine's hive is the user's own key:
# the same value under either name.
check "the user's key is the same key" "$text" "$(reg query HKCU "$key" Prompt)"

# The registry itself holds the text as UTF-16 REG_SZ of exactly its
# characters in the user's hive, and nothing in the machine's, read from
# the hive files Wine writes when its server ends.
"$wineserver" -w
stored_in() {
python3 - "$1" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-8", errors="replace").read().replace("\\\n  ", "")
section = re.search(r"^\[Software\\\\LantoShut\\\\Promt\].*?(?=^\[|\Z)", text, re.M | re.S | re.I)
line = re.search(r'^"Prompt"=(.*)$', section.group(0) if section else "", re.M)
value = line.group(1) if line else ""
if value.startswith("hex(1):"):
    data = bytes(int(h, 16) for h in value[7:].split(",") if h)
    print("REG_SZ", data.decode("utf-16-le"))
elif value.startswith('"'):
    units = re.sub(r"\\x([0-9a-fA-F]{1,4})", lambda m: chr(int(m.group(1), 16)), value[1:-1])
    print("REG_SZ", units + "\\0")
else:
    print("none:", value)
PY
}
check "stored as UTF-16 REG_SZ without a terminator" "REG_SZ $text" "$(stored_in "$WINEPREFIX/user.reg")"
check "nothing below the machine's hive" "none: " "$(stored_in "$WINEPREFIX/system.reg")"
# Each save wrote what undoes it ahead, and deleted that once it was whole.
check "no save's undo journal left" 0 \
    "$(grep -ci '^\[Software\\\\LantoShut Batch' "$WINEPREFIX/user.reg" || true)"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
