#!/usr/bin/env bash
# The release folder as a site receives it: SHA256SUMS names exactly the installer, the Windows Installer package
# and the zip and holds their hashes; the package is of the version, per machine, carries the released .exe byte
# for byte and neither settings file; the zip holds the released .exe byte for byte, the operator's text, what changed in this version first,
# and the notices of what is linked in.
#   check-release-files.sh <release folder> <version> <the released PelorinConsole.exe>
set -euo pipefail
folder="$1" version="$2" built_exe="$(realpath "$3")"
setup="PelorinConsole-$version-setup.exe" zip="PelorinConsole-$version-win64.zip" msi="PelorinConsole-$version-x64.msi"
fail() { echo "FAIL: $*" >&2; exit 1; }

cd "$folder"
[ "$(cut -d' ' -f3- SHA256SUMS | sort | tr '\n' ' ')" = "$setup $zip $msi " ] || fail "SHA256SUMS names: $(cat SHA256SUMS)"
sha256sum --check --strict SHA256SUMS || fail "a checksum does not match"

property() { # <name>: its value in the package's Property table
  msiinfo export "$msi" Property | tr -d '\r' | awk -F'\t' -v name="$1" '$1 == name { print $2 }'
}
for expected in "ProductVersion=$version" "Manufacturer=Varnoska" "ProductName=Tulvaro Pelorin Console" \
  "ALLUSERS=1" "ARPNOMODIFY=1" "ARPNOREPAIR=1"; do
  [ "$(property "${expected%%=*}")" = "${expected#*=}" ] || fail "$msi: ${expected%%=*} is \"$(property "${expected%%=*}")\""
done
files="$(msiinfo export "$msi" File | tr -d '\r' | tail -n +4 | cut -f3 | sort | tr '\n' ' ')"
[ "$files" = "PelorinConsole-NOTICES.txt PelorinConsole.exe PelorinConsole.txt " ] || fail "$msi installs $files"
unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
msiextract -C "$unpacked" "$msi" >/dev/null
packed_exe="$(find "$unpacked" -name PelorinConsole.exe)"
cmp "$packed_exe" "$built_exe" || fail "the package's PelorinConsole.exe is not the released one"

python3 - "$zip" "$built_exe" "$setup" "$version" <<'PY'
import re, sys, zipfile
zip_path, built_exe, setup, version = sys.argv[1:]
def fail(why):
    sys.exit("FAIL: " + why)
with zipfile.ZipFile(zip_path) as z:
    if z.testzip() is not None:
        fail("a damaged member in " + zip_path)
    names = sorted(z.namelist())
    expected = ["CHANGELOG.md", "PelorinConsole-NOTICES.txt", "PelorinConsole.exe", "PelorinConsole.txt"]
    if names != expected:
        fail(f"the zip holds {names}, expected {expected}")
    if z.read("PelorinConsole.exe") != open(built_exe, "rb").read():
        fail("the zip's PelorinConsole.exe is not the released one")
    changes = z.read("CHANGELOG.md").decode("utf-8")
    newest = re.search(r"^## .*$", changes, re.MULTILINE)
    if newest is None or not newest.group(0).startswith(f"## [{version}]"):
        fail(f"CHANGELOG.md does not begin with {version}: {newest and newest.group(0)!r}")
    for part in ["### Added", "### Fixed", "\r\n"]:
        if part not in changes:
            fail(f"CHANGELOG.md lacks {part!r}")
    text = z.read("PelorinConsole.txt").decode("utf-8")
    for needed in ["TulPaths.ini", "PelorinConsole.ini", "/S /D=", "\r\n"]:
        if needed not in text:
            fail(f"the operator's text lacks {needed!r}")
    if "@VERSION@" in text:
        fail("the operator's text names no version")
    notices = z.read("PelorinConsole-NOTICES.txt").decode("utf-8")
    for needed in ["mingw-w64", "winpthreads", "GCC RUNTIME LIBRARY EXCEPTION", "libstdc++",
                   "GNU GENERAL PUBLIC LICENSE", "Version 3, 29 June 2007"]:
        if needed not in notices:
            fail(f"the notices lack {needed!r}")
# Wine here runs 64-bit programs only: the installer must be PE32+ for x86-64 (machine 0x8664).
head = open(setup, "rb").read(4096)
pe = int.from_bytes(head[0x3C:0x40], "little")
if head[pe:pe + 4] != b"PE\0\0" or int.from_bytes(head[pe + 4:pe + 6], "little") != 0x8664:
    fail(setup + " is not an x86-64 Windows program")
PY
echo "release files of $version: checked"
