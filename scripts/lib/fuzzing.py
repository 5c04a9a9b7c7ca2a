"""Runs tests/fuzz/fuzzer.cpp in a prefix that has no drive for the real disk and no link out of itself, but for a
small full volume and a medium that fails to read of its own."""
import contextlib
import os
import re
import resource
import runpy
import shutil
import struct
import subprocess
import time
from pathlib import Path

import cases
from project import BUILD, ROOT, say
from wine import SILENT, Wine, is_current, japanese_locale, make_anew

TARGETS = ["script", "arguments", "data-file", "menu-file", "dialog-control", "key-text", "tag", "dialog-definition", "edges"]
STOP_IGNORED = 11
REASONS = {10: "heap damaged", STOP_IGNORED: "stop request ignored", 12: "texts leaked", 13: "set-up failed"}
# The fuzzer ends itself when an input runs on for a minute after the request to stop, and looks at the time
# between batches; the slowest batch, of dialogs with the longest texts, takes some four minutes.
PATIENCE = 600
FINDINGS = BUILD / "fuzz-findings"
# Under limit_memory, Wine's heap keeps the address space of a big block that it could not commit, and a
# megabyte of its own for each four gigabytes of that. Scripts that ask for a gigabyte or two (BinaryAlloc)
# made that grow by some 60 KB a batch, until Wine itself failed to get memory after 1,300 to 2,000 batches
# in one process; a fresh process every 500 keeps it far below the limit.
BATCHES_PER_PROCESS = 500

# A small tmpfs linked in as drive F:, holding the files whose names tests/fuzz/inputs.cpp hands to the generated
# calls, with only a few KB left: the writers meet a full disk, and the ways in which they fail without losing the
# file that was there run with random arguments. The calls may change, cut or remove these files, and a write that
# succeeds can free room, so each process of the fuzzer gets the volume anew.
VOLUME_DRIVE = "f:"
VOLUME_SIZE = 2 << 20
VOLUME_FREE = 4 << 10
# A few KB each: a text larger than the room left and the old file's room together cannot be written at all, one
# between the two only over the old file.
VOLUME_FILES = {
    "keep.txt": b"".join(b"line %04d of an old text\r\n" % number for number in range(400)),
    # Sections and keys that the calls' texts name, and others.
    "keep.ini": b"[a]\r\na=1\r\nab=two\r\n[b]\r\n" + b"".join(b"k%03d=%s\r\n" % (number, b"v" * 40)
                                                                  for number in range(120)),
    "keep.bin": bytes(range(256)) * 16,
}
# A second name of the binary file, which makes the writers write over it in place, where they must refuse content
# that cannot fit before they empty it; the text file is replaced by a new one beside it.
VOLUME_LINKS = {"twin.bin": "keep.bin"}


def seeds():
    """The tests' own scripts and fixtures, and a few texts in the other notations."""
    known = list(cases.collect(ROOT / "tests"))
    scripts = {case.script for case in known if isinstance(case.script, str) and len(case.script) < 3000
               and re.match("engine|library|native/bin", case.name)}
    fixtures = {content for case in known for name, content in case.files.items()
                if name.lower().endswith((".ico", ".exe", ".dll", ".lnk", ".csv")) and len(content) < 60_000}
    fixtures |= {path.read_bytes() for path in ROOT.glob("src/resources/**/*.ico")}
    # The variables of each dialog of the current format, renamed to one name.
    dialogs = {"".join(f"Dialog{line[len(name):]}\n" if line.startswith(name) else line + "\n"
                       for line in re.findall(r"^\w+ = (?!\w+\().*$", script, re.M))
               for script in [(ROOT / "examples/dialog.qrt").read_text(), *(case.script for case in known)]
               if isinstance(script, str) for name in re.findall(r'^(\w+)Format = "ZAZAROVA,6.1"$', script, re.M)}
    return {
        "scripts": scripts,
        "dialogs": dialogs,
        "files": fixtures | {'a,"b ""c""",1.5\n,"two\nlines",\n'},
        "controls": set(re.findall(r"= `(\d.*)`", (ROOT / "examples/dialog.qrt").read_text())),
        "menus": {"\tx = 1\n&File ; help\n &Open\\ ^o\n    a = 1\n' note\n _More\n  Deeper\\ !{F2}\n    b = 2\n|Edit\n    c = 3\n"},
        "keys": {"Hello~", "^s!{F4}+{TAB 3}", "{{}{}}{ENTER}{a 20}", "{LSHIFT}x{NUMPAD5}"},
        "tags": {"0028" "0000" "00000004" "0046" "0001" "0001" "00000001" "< > "},
    }


def isolate(prefix):
    """Wine links some of the user's folders to the home folder, and has drives for the whole disk and a port."""
    for device in (prefix / "dosdevices").iterdir():
        if device.name != "c:":
            device.unlink()
    for folder, folders, files in os.walk(prefix / "drive_c"):
        for path in (Path(folder, name) for name in folders + files):
            if path.is_symlink() and not path.resolve().is_relative_to(prefix.resolve()):
                path.unlink()
                path.mkdir()


def prepare(wine, programs):
    isolate(wine.prefix)
    root = wine.drive_c / "fuzz"
    # The calls may have made folders deeper than shutil.rmtree can go.
    subprocess.run(["rm", "-rf", root], check=True)
    (root / "work/sub").mkdir(parents=True)
    shutil.copy(programs / "fuzzer.exe", root)
    for folder, contents in seeds().items():
        (root / "seeds" / folder).mkdir(parents=True)
        encoded = [text if isinstance(text, bytes) else text.encode("cp1252", "replace") for text in contents]
        for number, content in enumerate(sorted(encoded)):
            (root / "seeds" / folder / str(number)).write_bytes(content)
    return root


class VolumeRefused(Exception):
    pass


# A read-only volume linked in as drive G:, whose one file fails to read half-way, as a medium that has gone bad does:
# the readers that expect the whole file meet a failure after a good start.
MEDIUM_DRIVE = "g:"
MEDIUM_FILE = b"".join(b"line %05d of a text on a failing medium\r\n" % number for number in range(12000))
MEDIUM_CUT = 256 << 10
MEDIUM = runpy.run_path(str(ROOT / "tests/files/failing_medium.py"))


@contextlib.contextmanager
def failing_volume(wine):
    """Like full_volume, for the medium that fails to read."""
    folder = BUILD / "fuzz-media" / wine.prefix.name
    image, link = folder.with_suffix(".img"), wine.prefix / "dosdevices" / MEDIUM_DRIVE
    try:
        MEDIUM["make_medium"](folder, image, {"cut.txt": MEDIUM_FILE}, MEDIUM_CUT)
    except RuntimeError as refusal:
        raise VolumeRefused(str(refusal)) from refusal
    try:
        link.unlink(missing_ok=True)
        link.symlink_to(folder)
        yield
    finally:
        link.unlink(missing_ok=True)
        MEDIUM["take_away"](folder, image)


def volume_folder(wine):
    return BUILD / "fuzz-volumes" / wine.prefix.name


def unmount(folder):
    if os.path.ismount(folder):
        subprocess.run(["umount", "-l", str(folder)], check=True, capture_output=True)


@contextlib.contextmanager
def full_volume(wine):
    """Mounts, fills and links the volume for the length of a `with` block, and takes it away again however the
    block ends. The drive leads only into the tmpfs. Mounting needs root; where it is refused, this says why."""
    folder, link = volume_folder(wine), wine.prefix / "dosdevices" / VOLUME_DRIVE
    unmount(folder)  # left by a run that was stopped half-way
    folder.mkdir(parents=True, exist_ok=True)
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={VOLUME_SIZE}", "tmpfs", str(folder)],
                             capture_output=True, text=True)
    if mounted.returncode != 0:
        raise VolumeRefused(f"cannot mount a small tmpfs as a full disk (this needs root): {mounted.stderr.strip()}")
    try:
        for name, content in VOLUME_FILES.items():
            (folder / name).write_bytes(content)
        for name, target in VOLUME_LINKS.items():
            os.link(folder / target, folder / name)
        status = os.statvfs(folder)
        (folder / "filler").write_bytes(bytes(max(0, status.f_bavail * status.f_frsize - VOLUME_FREE)))
        link.unlink(missing_ok=True)
        link.symlink_to(folder)
        yield
    finally:
        link.unlink(missing_ok=True)
        unmount(folder)


def limit_memory():
    resource.setrlimit(resource.RLIMIT_DATA, (1 << 30, 1 << 30))


def lay_out(prefix, template):
    """A copy of the template whose system folders share its files, which nothing here writes: a full copy
    takes more than a gigabyte. A 64-bit template has no folder for 32-bit programs when 32-bit Wine is not
    installed."""
    if is_current(prefix):
        return
    shared = {path.relative_to(template) for name in ("system32", "syswow64")
              if (path := template / "drive_c/windows" / name).is_dir()}

    def copy(partial):
        shutil.copytree(template, partial, symlinks=True, ignore=lambda folder, names: [
            name for name in names if Path(folder, name).relative_to(template) in shared])
        for folder in shared:
            subprocess.run(["cp", "-al", template / folder, partial / folder], check=True)
    make_anew(prefix, copy)


def fuzz(worker, programs, seed, first, batches, seconds, name="fuzz"):
    """Gives the number of inputs run and a line for each finding. Odd workers run under code page 932."""
    inputs, findings, end, began = 0, [], first + batches, first
    wine = Wine(f"{name}{worker}", environment=japanese_locale() if worker % 2 else None)
    lay_out(wine.prefix, wine.template())
    with wine:
        root = prepare(wine, programs)
        started = time.monotonic()
        deadline = started + seconds
        while first < end and (left := int(deadline - time.monotonic())) > 0:
            share = min(end - first, BATCHES_PER_PROCESS)
            try:
                with full_volume(wine), failing_volume(wine):
                    status = wine.run([r"C:\fuzz\fuzzer.exe", seed, first, share, left], cwd=root / "work",
                                      preexec_fn=limit_memory, timeout=left + PATIENCE, **SILENT).returncode
            except subprocess.TimeoutExpired:
                # Not even the fuzzer's own watchdog could end it.
                wine.restart()
                status = STOP_IGNORED
            except VolumeRefused as refusal:
                findings.append(f"set-up failed: {refusal}")
                say(findings[-1])
                break
            progress = (root / "progress").read_bytes()
            batch, count, target, size = struct.unpack_from("<4I", progress)
            inputs, first = inputs + count, batch + 1
            if status != 0:
                FINDINGS.mkdir(exist_ok=True)
                kept = FINDINGS / f"{seed}-{batch}.{TARGETS[target]}"
                kept.write_bytes(progress[16:16 + size])
                findings.append(f"{REASONS.get(status, f'crash ({status})')}: {kept.relative_to(ROOT)}")
                say(f"{findings[-1]} (after {inputs} inputs in {(time.monotonic() - started) / 60:.1f} minutes, "
                    f"of a run from batch {began})")
    return inputs, findings
