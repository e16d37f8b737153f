#!/usr/bin/env bash
# scripts/release.sh as a release engineer and a site meet it, from the commit in hand (HEAD):
# - a CHANGELOG.md whose newest version is not the project's stops the release before anything is built;
# - a wrong certificate password stops it with a clear message, nothing built, nothing signed;
# - two releases of the commit, in two folders and some seconds apart, give the same bytes, file for file;
# - signed with a throwaway CA's code-signing certificate made here and time-stamped by a time-stamp server of that
#   CA (tsa-server.py), the console, the uninstaller, the setup and the Windows Installer package verify against
#   that CA, the console without
#   its signature is the unsigned one byte for byte, and the password is on no command line, in no output and in
#   no file the release leaves;
# - a signing that fails part way (its time-stamp server does not answer) leaves nothing in the release folder;
# - the signed setup installs silently under Wine and writes a signed uninstaller, and passes the installer tests
#   of a silent install beside the real service, the console started from its Start-menu entry, an upgrade and an
#   uninstall; the signed package passes the package's tests (Package.*).
#   release-tests.sh <source folder> <scratch folder> <wine-run.sh> <installer_tests.exe> <version>
set -euo pipefail
root="$1" work="$2" wine_run="$3" installer_tests="$4" version="$5"
setup="PelorinConsole-$version-setup.exe" zip="PelorinConsole-$version-win64.zip" msi="PelorinConsole-$version-x64.msi"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
step() { echo "== $* ($SECONDS s)"; }

rm -rf "$work"
mkdir -p "$work"
work="$(realpath "$work")"
# The release of a test never goes where a developer's own release is.
# Every release of the tests is of the commit in hand when they start, so that one made while they run cannot make
# two releases of "one commit" differ.
tested_commit="$(git -C "$root" rev-parse HEAD)"
release() { # <name> [commit]: release.sh in checkout $work/<name>, its release in $work/<name>-out, its output in $work/<name>.log
  local name="$1"
  shift
  PELORIN_RELEASE_CHECKOUT="$work/$name" PELORIN_RELEASE_DIR="$work/$name-out" \
    bash "$root/scripts/release.sh" "${@:-$tested_commit}" >"$work/$name.log" 2>&1
}
says() { # <log> <text>
  grep -qF -- "$2" "$1" || fail "$(basename "$1") does not say \"$2\":$(printf '\n%s' "$(tail -20 "$1")")"
}

step "a CHANGELOG.md that does not begin with version $version stops the release"
git clone -q --no-hardlinks "$root" "$work/clone"
# The release command under test is this tree's, run on the clone's commits.
cp "$root/scripts/release.sh" "$root/scripts/common.sh" "$work/clone/scripts/"
changelog_case() { # <name> <sed script for CHANGELOG.md>: a commit of the clone with that change
  git -C "$work/clone" checkout -q --detach HEAD
  sed -i "$2" "$work/clone/CHANGELOG.md"
  git -C "$work/clone" -c user.name=test -c user.email=test@localhost commit -qm "$1" CHANGELOG.md
  git -C "$work/clone" rev-parse HEAD
}
head_commit="$(git -C "$work/clone" rev-parse HEAD)"
declare -A changelog_cases=(
  [another-version]="0,/^## \[$version\]/s//## [9.9.9]/"
  [unreleased-first]="0,/^## \[$version\]/s//## [Unreleased]\n\n## [$version]/"
  [no-version-heading]="/^## /d"
)
for name in "${!changelog_cases[@]}"; do
  commit="$(changelog_case "$name" "${changelog_cases[$name]}")"
  git -C "$work/clone" checkout -q "$head_commit"
  if PELORIN_RELEASE_CHECKOUT="$work/changelog-$name" PELORIN_RELEASE_DIR="$work/changelog-$name-out" \
    bash "$work/clone/scripts/release.sh" "$commit" >"$work/changelog-$name.log" 2>&1; then
    fail "$name: the release was built"
  fi
  says "$work/changelog-$name.log" "the project's version is $version"
  [ ! -e "$work/changelog-$name" ] && [ ! -e "$work/changelog-$name-out" ] || fail "$name: something was built"
done

step "a throwaway CA and a code-signing certificate"
pki="$work/pki"
mkdir -p "$pki"
password="pw-$(head -c 18 /dev/urandom | base64 | tr -d '/+=')"
printf '%s\n' "$password" >"$pki/password"
rev <<<"$password" >"$pki/wrong-password"
(
  cd "$pki"
  openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj "/CN=Pelorin Test CA" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign
  openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr -subj "/CN=Pelorin Test Signer"
  printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >signer.ext
  openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile signer.ext \
    -out signer.pem
  openssl pkcs12 -export -in signer.pem -inkey signer.key -certfile ca.pem -out signer.pfx -passout file:password
  # The time-stamp server's certificate, from the same CA.
  openssl req -newkey rsa:2048 -nodes -keyout stamps.key -out stamps.csr -subj "/CN=Pelorin Test Time Stamps"
  printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=critical,timeStamping\n' \
    >stamps.ext
  openssl x509 -req -in stamps.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile stamps.ext \
    -out stamps.pem
  echo 01 >stamps.serial
  printf '%s\n' "[ tsa ]" "default_tsa = stamps" "[ stamps ]" "serial = $PWD/stamps.serial" \
    "signer_cert = $PWD/stamps.pem" "certs = $PWD/ca.pem" "signer_key = $PWD/stamps.key" "signer_digest = sha256" \
    "default_policy = 1.2.3.4.1" "digests = sha256" "ess_cert_id_alg = sha256" >stamps.cnf
) >"$work/pki.log" 2>&1 || fail "openssl: $(cat "$work/pki.log")"
python3 "$root/tests/installer/tsa-server.py" "$pki/stamps.cnf" "$work/stamps.port" 2>"$work/stamps.log" &
stamps_server=$!
trap 'kill "$stamps_server" 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -s "$work/stamps.port" ] && break; sleep 0.1; done
[ -s "$work/stamps.port" ] || fail "the time-stamp server did not start: $(cat "$work/stamps.log")"
stamps_url="http://127.0.0.1:$(cat "$work/stamps.port")/"
export PELORIN_SIGN_PFX="$pki/signer.pfx"

step "a wrong password stops the release"
if PELORIN_SIGN_PASSWORD_FILE="$pki/wrong-password" release wrong-password; then
  fail "a release was built with a wrong password"
fi
says "$work/wrong-password.log" "does not open $pki/signer.pfx"
[ ! -e "$work/wrong-password" ] && [ ! -e "$work/wrong-password-out" ] || fail "the wrong password left files"

step "the unsigned release in folder A"
PELORIN_SIGN_PFX="" release A || fail "release A: $(tail -20 "$work/A.log")"
says "$work/A.log" "the release is built unsigned"
sleep 3

# Every command line while B is built and signed, as ps would show it; and osslsigncode's and openssl's own.
mkdir -p "$work/shim"
for tool in osslsigncode openssl; do
  printf '#!/bin/sh\nprintf "%%s\\n" "%s $*" >>"%s"\nexec %s "$@"\n' "$tool" "$work/signing-commands" \
    "$(command -v $tool)" >"$work/shim/$tool"
  chmod +x "$work/shim/$tool"
done
: >"$work/signing-commands"
: >"$work/command-line-with-password"
watch_command_lines() {
  while [ ! -e "$work/watch.stop" ]; do
    if cat /proc/[0-9]*/cmdline 2>/dev/null | grep -aqFf "$pki/password"; then
      echo seen >"$work/command-line-with-password"
    fi
    sleep 0.02
  done
}
watch_command_lines &
watcher=$!
step "the signed release in folder B"
PATH="$work/shim:$PATH" PELORIN_SIGN_PASSWORD_FILE="$pki/password" PELORIN_SIGN_TIMESTAMP_URL="$stamps_url" \
  release B || signed_failed=1
touch "$work/watch.stop"
wait "$watcher"
[ -z "${signed_failed:-}" ] || fail "release B: $(tail -20 "$work/B.log")"
says "$work/B.log" "signing as"
[ ! -s "$work/command-line-with-password" ] || fail "the password was on a command line"
grep -qF -- "$password" "$work/signing-commands" && fail "the password was on the command line of osslsigncode or openssl"
signings="$(grep -c '^osslsigncode sign .*-readpass ' "$work/signing-commands" || true)"
# The console, the uninstaller, the setup and the package.
[ "$signings" = 4 ] || fail "osslsigncode signed $signings files, expected 4: $(cat "$work/signing-commands")"
grep -q '^osslsigncode sign .*-add-msi-dse .*-in [^ ]*\.msi ' "$work/signing-commands" ||
  fail "the package was not signed with its MsiDigitalSignatureEx: $(cat "$work/signing-commands")"

step "A and B: the same bytes"
unsigned_b="$work/B/build/windows/release-unsigned"
[ "$(ls "$work/A-out")" = "$(ls "$unsigned_b")" ] || fail "A holds $(ls "$work/A-out"), B $(ls "$unsigned_b")"
for name in $(ls "$work/A-out"); do
  cmp "$work/A-out/$name" "$unsigned_b/$name" || fail "$name differs between two releases of one commit"
done
diff -r "$work/A/build/windows/installer/stage" "$work/B/build/windows/installer/stage" ||
  fail "the staged files differ between two releases of one commit"
cmp "$work/A/build/windows/bin/PelorinConsole.exe" "$work/B/build/windows/bin/PelorinConsole.exe" ||
  fail "PelorinConsole.exe differs between two releases of one commit"

step "the signed files verify against the test CA"
signed="$work/signed"
cp -r "$work/B-out" "$signed"
(cd "$signed" && sha256sum --check --strict SHA256SUMS) || fail "SHA256SUMS does not hold the signed files"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$signed/$zip" "$signed/zip"
verify() { # <file>
  osslsigncode verify -CAfile "$pki/ca.pem" -TSA-CAfile "$pki/ca.pem" -in "$1" >"$1.verify" 2>&1 ||
    fail "$(basename "$1") does not verify: $(cat "$1.verify")"
  grep -q "Subject: /CN=Pelorin Test Signer" "$1.verify" || fail "$(basename "$1") is not signed by the test signer"
  grep -q "Timestamp Server Signature verification: ok" "$1.verify" || fail "$(basename "$1") has no time stamp"
}
verify "$signed/$setup"
verify "$signed/$msi"
verify "$signed/zip/PelorinConsole.exe"
osslsigncode remove-signature -in "$signed/zip/PelorinConsole.exe" -out "$work/console-without-signature.exe" \
  >/dev/null
cmp "$work/console-without-signature.exe" "$work/A/build/windows/installer/stage/PelorinConsole.exe" ||
  fail "the signed console without its signature is not the unsigned one"
bash "$root/tests/installer/check-release-files.sh" "$signed" "$version" \
  "$work/B/build/windows/installer/stage-signed/PelorinConsole.exe"

step "a signing that fails part way leaves no release"
if PELORIN_SIGN_PASSWORD_FILE="$pki/password" PELORIN_SIGN_TIMESTAMP_URL="http://127.0.0.1:9/" release B; then
  fail "a release was built without its time stamp"
fi
says "$work/B.log" "signing PelorinConsole.exe failed"
says "$work/B.log" "build/release/ holds nothing of it"
[ ! -e "$work/B-out" ] && [ ! -e "$work/B-out.part" ] || fail "the failed signing left $(ls -R "$work"/B-out*)"
leftovers="$(find "$work/B" -name '*.signing*')"
[ -z "$leftovers" ] || fail "a half-signed file is left: $leftovers"

step "the signed setup installs, starts the console, upgrades and uninstalls under Wine"
# The uninstaller as the signed setup writes it, installed silently into a folder of the test and removed again.
installed="$work/installed"
mkdir -p "$installed"
"$wine_run" "$signed/$setup" /S "/D=Z:${installed//\//\\}" >"$work/wine-install.log" 2>&1 ||
  fail "the signed setup did not install: $(cat "$work/wine-install.log")"
verify "$installed/PelorinConsole-uninstall.exe"
cmp "$installed/PelorinConsole.exe" "$signed/zip/PelorinConsole.exe" || fail "the setup installed another console"
"$wine_run" "$installed/PelorinConsole-uninstall.exe" /S "_?=Z:${installed//\//\\}" >>"$work/wine-install.log" 2>&1 ||
  fail "the signed uninstaller failed: $(cat "$work/wine-install.log")"
[ ! -e "$installed/PelorinConsole.exe" ] || fail "the signed uninstaller left the console"
PELORIN_RELEASE_SETUP="$signed/$setup" PELORIN_RELEASE_MSI="$signed/$msi" \
  PELORIN_RELEASE_CONSOLE="$signed/zip/PelorinConsole.exe" \
  "$wine_run" "$installer_tests" --gtest_brief=1 --gtest_filter='*InstallsSilently*:*Upgrade*:Package.*' \
  >"$work/installer-tests.log" 2>&1 ||
  fail "the installer tests on the signed setup: $(cat "$work/installer-tests.log")"

step "the password is in no output and no file of the release"
# Every file under the scratch folder (the checkouts and their builds, both releases, the logs, the installed
# files) but the password file itself.
found="$(grep -rlaF --exclude=password -- "$password" "$work" || true)"
[ -z "$found" ] || fail "the password is in $found"
# The same search finds it where it is.
[ "$(grep -rlaF -- "$password" "$pki")" = "$pki/password" ] || fail "the search for the password does not find it"
step "release tests passed"
