#!/usr/bin/env bash
# The release for Windows sites, built from a clean checkout of the commit in hand (HEAD) into build/release/:
# PelorinConsole-<version>-setup.exe, PelorinConsole-<version>-win64.zip and SHA256SUMS. The version is the one
# of project(... VERSION) in CMakeLists.txt. Changes not committed are not in it.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$ROOT"
install_packages

if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "== note: the working tree has changes that are not committed; the release is built from HEAD without them"
fi
commit="$(git rev-parse HEAD)"
# The checkout lies inside the tree's build/ so that ccache, with CCACHE_BASEDIR above it, finds the objects of
# the usual build under the same relative paths.
checkout="$ROOT/build/release-checkout"
rm -rf "$checkout" "$ROOT/build/release"
mkdir -p "$checkout"
git archive --format=tar "$commit" | tar -x -C "$checkout"

echo "== building the release of $commit"
(cd "$checkout" && cmake --preset windows >/dev/null && cmake --build --preset windows --target release -j2)

mkdir -p "$ROOT/build/release"
cp "$checkout"/build/windows/release/* "$ROOT/build/release/"
(cd "$ROOT/build/release" && sha256sum --check --strict --quiet SHA256SUMS)
rm -rf "$checkout"
echo "== release in build/release/:"
ls -l "$ROOT/build/release"
