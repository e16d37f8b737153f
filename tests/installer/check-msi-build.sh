#!/usr/bin/env bash
# The package's build as two clones of one commit meet it: built twice, more than a second apart, from copies of
# the stage whose files were written at other times, it gives the same bytes; another commit gives another package
# code and the same product code; another version another product code.
#   check-msi-build.sh <scratch folder> <cmake> <MakeMsi.cmake> <its arguments (-DNAME=value) but for STAGE,
#                      VERSION, COMMIT and OUTFILE> -- <stage>
set -euo pipefail
work="$1" cmake="$2" make_msi="$3"
shift 3
arguments=()
while [ "$1" != -- ]; do
  arguments+=("$1")
  shift
done
stage="$2"
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"
build() { # <name> <commit> <version>: the package of a fresh copy of the stage, its files written now
  cp -r "$stage" "$work/stage-$1"
  "$cmake" "${arguments[@]}" -DSTAGE="$work/stage-$1" -DCOMMIT="$2" -DVERSION="$3" \
    -DOUTFILE="$work/$1/PelorinConsole.msi" -P "$make_msi" >"$work/$1.log" 2>&1 || fail "building $1: $(cat "$work/$1.log")"
}
summary() { msiinfo suminfo "$work/$1/PelorinConsole.msi" | sed -n "s/^$2: //p"; }
property() {
  msiinfo export "$work/$1/PelorinConsole.msi" Property | tr -d '\r' | awk -F'\t' -v name="$2" '$1 == name { print $2 }'
}

build first 1111111111111111111111111111111111111111 1.2.3
sleep 1.5
build again 1111111111111111111111111111111111111111 1.2.3
cmp "$work/first/PelorinConsole.msi" "$work/again/PelorinConsole.msi" || fail "two builds of one commit differ"
build other-commit 2222222222222222222222222222222222222222 1.2.3
build other-version 1111111111111111111111111111111111111111 1.2.4

code="Revision number (UUID)"
[ "$(summary first "$code")" != "$(summary other-commit "$code")" ] || fail "another commit, the same package code"
[ "$(property first ProductCode)" = "$(property other-commit ProductCode)" ] ||
  fail "another commit of one version, another product code"
[ "$(property first ProductCode)" != "$(property other-version ProductCode)" ] || fail "another version, the same product code"
[ "$(property first UpgradeCode)" = "$(property other-version UpgradeCode)" ] || fail "another version, another upgrade code"
echo "package builds: checked"
