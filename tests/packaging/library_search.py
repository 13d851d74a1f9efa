#!/usr/bin/python3
"""No program finds a library in the folder the user works in.

Every executable and shared object of the build has no empty or relative
RPATH/RUNPATH entry (an empty one means the current folder). Then each
program is started in a folder that holds a fake of every library it needs,
each of which leaves a mark there when loaded: the loader must take none.

usage: library_search.py READELF BUILD_DIR FAKE_LIBRARY ORINOTE_BOOK ORINOTE
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

readelf, build_dir, fake, orinote_book, orinote = sys.argv[1:6]
failures = []


def dynamic(path):
    return subprocess.run([readelf, "-d", "-W", path], capture_output=True, text=True).stdout


def search_paths(text):
    """The RPATH and RUNPATH entries, each split at ':'."""
    entries = []
    for kind, value in re.findall(r"\((RPATH|RUNPATH)\)\s+Library (?:rpath|runpath): \[([^\]]*)\]", text):
        entries += [(kind, entry) for entry in value.split(":")]
    return entries


def elf_files(root):
    for folder, subfolders, names in os.walk(root):
        subfolders[:] = [s for s in subfolders if s != "CMakeFiles"]
        for name in names:
            path = os.path.join(folder, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            with open(path, "rb") as f:
                if f.read(4) == b"\x7fELF":
                    yield path


checked = 0
for path in elf_files(build_dir):
    if path.endswith((".o", ".a")):
        continue
    checked += 1
    for kind, entry in search_paths(dynamic(path)):
        if not (entry.startswith("/") or entry.startswith(("$ORIGIN", "${ORIGIN}"))):
            failures.append(f"{os.path.relpath(path, build_dir)}: {kind} entry {entry!r} is the current folder or relative to it")
for program in (orinote_book, orinote):
    if not os.path.exists(program):
        failures.append(f"{program} was not built")
print(f"{checked} ELF files checked")


def needed(program):
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic(program))


def fake_folder(program):
    folder = tempfile.mkdtemp(prefix="orinote-libs-")
    names = [n for n in needed(program) if not n.startswith(("libc.so", "ld-linux"))]
    for name in names:
        shutil.copy(fake, os.path.join(folder, name))
    return folder, names


def no_core():
    import resource
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


for program, run in (
    (orinote_book, ([orinote_book, "--dir", ".", "check"], {})),
    # An unknown platform ends the window program right after its start,
    # once every library is loaded and initialised.
    (orinote, ([orinote], {"QT_QPA_PLATFORM": "orinote-no-such-platform"})),
):
    name = os.path.basename(program)
    folder, names = fake_folder(program)
    try:
        if "libQt6Core.so.6" not in names:
            failures.append(f"{name}: expected to need libQt6Core.so.6, needs {names}")
        # What the loader resolves from there, without running the program.
        env = dict(os.environ, LD_TRACE_LOADED_OBJECTS="1")
        listing = subprocess.run([program], cwd=folder, env=env, capture_output=True, text=True).stdout
        for line in listing.splitlines():
            if folder in line or "=> ./" in line or re.search(r"=> [^/\s]", line):
                failures.append(f"{name}: the loader takes a library from the working folder: {line.strip()}")
        # The fakes would be taken if the folder were searched: the check can see it.
        env = dict(os.environ, LD_TRACE_LOADED_OBJECTS="1", LD_LIBRARY_PATH=folder)
        listing = subprocess.run([program], cwd=folder, env=env, capture_output=True, text=True).stdout
        if f"{folder}/{names[0]}" not in listing:
            failures.append(f"{name}: the fake {names[0]} is not taken even from LD_LIBRARY_PATH:\n{listing}")
        # And started for real.
        arguments, extra = run
        env = dict(os.environ, **extra)
        env.pop("LD_LIBRARY_PATH", None)
        started = subprocess.run(arguments, cwd=folder, env=env, capture_output=True, text=True,
                                 timeout=60, preexec_fn=no_core)
        if os.path.exists(os.path.join(folder, "fake-library-loaded")):
            failures.append(f"{name}: a library in the working folder was loaded")
        if program == orinote_book and started.returncode != 0:
            failures.append(f"{name} check failed ({started.returncode}): {started.stderr}")
    finally:
        shutil.rmtree(folder)

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
