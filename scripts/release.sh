#!/usr/bin/env bash
# The release for Windows sites, built from a clean checkout of a commit (HEAD, or the tag or commit given as the
# one argument) into build/release/: PelorinConsole-<version>-setup.exe, PelorinConsole-<version>-x64.msi,
# PelorinConsole-<version>-win64.zip and SHA256SUMS. The version is the one of project(... VERSION) in CMakeLists.txt, and CHANGELOG.md must begin with
# it. Changes not committed are not in it.
#
# The same commit gives the same bytes in any folder at any time: the release's times are the commit's
# (SOURCE_DATE_EPOCH), and the package's codes are derived from its version and the commit. With a code-signing
# certificate the console, the uninstaller, the setup and the Windows Installer package are signed
# (Authenticode, SHA-256, through osslsigncode), and SHA256SUMS holds the signed files:
#   PELORIN_SIGN_PFX            the certificate and its key, a PKCS#12 (.pfx) file
#   PELORIN_SIGN_PASSWORD_FILE  a file holding its password (its first line); the password is never on a command
#                               line, never printed and never copied into the build
#   PELORIN_SIGN_TIMESTAMP_URL  optional: an RFC 3161 time-stamp server, so the signatures outlive the certificate
# Where it works (both optional): PELORIN_RELEASE_CHECKOUT, the folder it builds in (build/release-checkout; a
# second release of the same commit reuses its build), and PELORIN_RELEASE_DIR, where the release goes.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$ROOT"

fail() {
  echo "== the release stops: $*" >&2
  exit 1
}

commit="$(git rev-parse --verify --quiet "${1:-HEAD}^{commit}")" || fail "${1:-HEAD} names no commit"
checkout="$(realpath -m "${PELORIN_RELEASE_CHECKOUT:-$ROOT/build/release-checkout}")"
out="$(realpath -m "${PELORIN_RELEASE_DIR:-$ROOT/build/release}")"
# What an earlier run left is never mistaken for this release, and a run that stops leaves no part of one.
rm -rf "$out" "$out.part"
trap 'rm -rf "$out.part"' EXIT

# What changed, checked first: the newest version of CHANGELOG.md is the one that the release is built as.
version="$(git show "$commit:CMakeLists.txt" | grep -m1 -oP 'project\([^)]*\bVERSION\s+\K[0-9]+\.[0-9]+\.[0-9]+')" ||
  fail "CMakeLists.txt of $commit names no project(... VERSION)"
changes="$(git show "$commit:CHANGELOG.md" 2>/dev/null)" || fail "$commit has no CHANGELOG.md"
newest="$(grep -m1 '^## ' <<<"$changes" || true)"
newest_version="$(grep -oP '^## \[?\K[0-9]+\.[0-9]+\.[0-9]+(?=\]?(\s|$))' <<<"$newest" || true)"
if [ "$newest_version" != "$version" ]; then
  found="${newest:+begins with \"$newest\"}"
  fail "CHANGELOG.md ${found:-has no version heading}, but the project's version is $version: write what changed in $version first, under a heading \"## [$version] - <date>\""
fi

install_packages

sign=OFF
if [ -n "${PELORIN_SIGN_PFX:-}" ]; then
  [ -n "${PELORIN_SIGN_PASSWORD_FILE:-}" ] ||
    fail "PELORIN_SIGN_PFX names a certificate, but PELORIN_SIGN_PASSWORD_FILE names no file with its password"
  [ -r "$PELORIN_SIGN_PFX" ] || fail "the certificate $PELORIN_SIGN_PFX cannot be read"
  [ -r "$PELORIN_SIGN_PASSWORD_FILE" ] || fail "the password file $PELORIN_SIGN_PASSWORD_FILE cannot be read"
  # The build signs in the checkout: the files by their full paths.
  export PELORIN_SIGN_PFX="$(realpath "$PELORIN_SIGN_PFX")"
  export PELORIN_SIGN_PASSWORD_FILE="$(realpath "$PELORIN_SIGN_PASSWORD_FILE")"
  # openssl reads the password from the file itself (-passin file:), before anything is built.
  signer="$(openssl pkcs12 -in "$PELORIN_SIGN_PFX" -passin "file:$PELORIN_SIGN_PASSWORD_FILE" -nokeys -clcerts 2>/dev/null |
    openssl x509 -noout -subject -enddate -nameopt oneline 2>/dev/null)" ||
    fail "the password in $PELORIN_SIGN_PASSWORD_FILE does not open $PELORIN_SIGN_PFX (a wrong password, or not a PKCS#12 file); nothing was built or signed"
  sign=ON
  signer="$(sed -e 's/^subject=//' -e 's/^notAfter=/valid until /' <<<"$signer" | paste -sd ';' | sed 's/;/, /g')"
  echo "== signing as $signer${PELORIN_SIGN_TIMESTAMP_URL:+, time-stamped by $PELORIN_SIGN_TIMESTAMP_URL}"
else
  echo "== no certificate given (PELORIN_SIGN_PFX): the release is built unsigned"
fi

if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "== note: the working tree has changes that are not committed; the release is built from $commit without them"
fi
# Every time inside the release is the commit's.
export SOURCE_DATE_EPOCH="$(git log -1 --format=%ct "$commit")"
export TZ=UTC

# The checkout's build of the same commit is reused; another commit starts afresh.
if [ "$(cat "$checkout/.release-commit" 2>/dev/null)" != "$commit" ]; then
  rm -rf "$checkout"
  mkdir -p "$checkout"
  git archive --format=tar "$commit" | tar -x -C "$checkout"
  echo "$commit" >"$checkout/.release-commit"
fi
build="$checkout/build/windows"
# Signing is done anew each time, and nothing of an earlier run's release is taken over.
rm -rf "$build/release" "$build/release-unsigned" "$build/installer/stage-signed"

echo "== building the release $version of $commit"
(cd "$checkout" && cmake --preset windows -DPELORIN_SIGN=$sign -DPELORIN_COMMIT="$commit" >/dev/null &&
  cmake --build --preset windows --target release -j2) ||
  fail "the build or the signing failed (above); build/release/ holds nothing of it"

# The release goes into its folder whole or not at all.
mkdir -p "$out.part"
cp "$build"/release/* "$out.part/"
(cd "$out.part" && sha256sum --check --strict --quiet SHA256SUMS)
mv "$out.part" "$out"
if [ "$sign" = ON ]; then
  echo "== signed release $version in $out (the same commit unsigned: $build/release-unsigned):"
else
  echo "== unsigned release $version in $out:"
fi
ls -l "$out"
