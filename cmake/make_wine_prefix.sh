#!/usr/bin/env bash
# Makes a fresh wine prefix whose COM1 to COM4 are fixed names in a folder
# of ports (wine would take /dev/ttyS0 and so on otherwise).
#
#   make_wine_prefix.sh PREFIX WINE64 WINESERVER PORTS_DIR
set -euo pipefail
prefix=$1 wine=$2 wineserver=$3 ports=$4
export WINEPREFIX=$prefix WINEDEBUG=-all WINELOADER=$wine WINEDLLOVERRIDES='mscoree,mshtml='
"$wineserver" -k >/dev/null 2>&1 || true
rm -rf "$prefix"
mkdir -p "$ports"
"$wine" wineboot -i </dev/null >/dev/null 2>&1
for n in 1 2 3 4; do
  "$wine" reg add 'HKLM\Software\Wine\Ports' /v "COM$n" /d "$ports/COM$n" /f </dev/null >/dev/null 2>&1
done
"$wineserver" -w
printf 'COM1 to COM4: %s/COM1 to COM4\n' "$ports" >"$prefix/meldor-ports.reg"
