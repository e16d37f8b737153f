#!/usr/bin/env bash
# A second compiler over the Windows build: every source of ours that the mingw-w64 build compiles is compiled
# again by clang for the same target, with the same definitions and include folders, warnings as errors.
# Needs build/windows/compile_commands.json (the windows preset writes it).
set -euo pipefail
command -v clang++ >/dev/null || { echo "clang++ is missing"; exit 1; }
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
python3 - "$ROOT" <<'PY' | xargs -0 -n1 -P2 bash -c 'eval "$0"'
import json, os, shlex, subprocess, sys
root = sys.argv[1]
gxx = "x86_64-w64-mingw32-g++-posix"
# clang uses the libstdc++ and the headers of the mingw-w64 g++ it stands beside.
out = subprocess.run([gxx, "-std=c++20", "-xc++", "-E", "-v", "-"], input="", capture_output=True, text=True).stderr
lines = out.splitlines()
start = lines.index("#include <...> search starts here:") + 1
end = lines.index("End of search list.")
# gcc's own intrinsic headers are left out: clang brings its own.
system_includes = [l.strip() for l in lines[start:end] if not l.strip().endswith(("/include", "/include-fixed")) or "mingw32/include" in l]
for entry in json.load(open(os.path.join(root, "build/windows/compile_commands.json"))):
    source = entry["file"]
    if not source.startswith(root + "/") or "/googletest" in source or not source.endswith(".cpp"):
        continue
    args = shlex.split(entry["command"])
    kept = []
    for i, a in enumerate(args[1:], 1):
        if a.startswith(("-D", "-I", "-std=", "-W")):
            kept.append(a)
        elif a == "-isystem":
            kept += [a, args[i + 1]]
    command = ["clang++", "--target=x86_64-w64-mingw32", "-nostdlibinc", "-nostdinc++", "-fsyntax-only"]
    command += ["-isystem" + d for d in system_includes] + kept + [source]
    sys.stdout.write(shlex.join(command) + "\0")
PY
