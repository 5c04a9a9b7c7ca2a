"""A file written over while other processes die or look: it is always there under its name, old or new and whole,
and nothing is left beside it.

Both cases start further programs and race them, which under emulation takes seconds a start, longer than the
writes that are to be raced, so they run on the 64-bit build only."""
import ctypes
import multiprocessing
import os
import random
import runpy
import select
import signal
import subprocess
import time
from pathlib import Path

from cases import Case

DISKS = runpy.run_path(str(Path(__file__).with_name("full_disk_cases.py")))
VANISHING = runpy.run_path(str(Path(__file__).with_name("vanishing_drive_cases.py")))
LIBC, IN_MODIFY, IN_CREATE = (VANISHING[name] for name in ("LIBC", "IN_MODIFY", "IN_CREATE"))

# A process of its own, which no thread of the tests keeps waiting for the interpreter's lock.
WATCHERS = multiprocessing.get_context("fork")

KILLS = 12


def processes_of(prefix, script):
    """The processes of the prefix whose command line runs the script."""
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            arguments = (entry / "cmdline").read_bytes().split(b"\0")
            environment = (entry / "environ").read_bytes().split(b"\0")
        except OSError:
            continue
        if b"WINEPREFIX=" + bytes(prefix) in environment and any(part.endswith(script) for part in arguments):
            yield int(entry.name)


def kill_writers(prefix, stop, script, moments, written=None):
    """Kills each writer that starts, at a random moment of `moments` seconds after it is seen, until `stop` is set.
    With a folder `written`, three kills in four count their moment from the writer's first write there instead."""
    deadline = time.monotonic() + 120
    watch = -1
    if written:
        watch = LIBC.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if watch < 0 or LIBC.inotify_add_watch(watch, str(written).encode(), IN_MODIFY | IN_CREATE) < 0:
            raise OSError(ctypes.get_errno(), "cannot watch the folder")
    try:
        while not stop.is_set() and time.monotonic() < deadline:
            writers = list(processes_of(prefix, script))
            if not writers:
                time.sleep(0.01)
                continue
            if watch >= 0 and random.random() < 0.75:
                while select.select([watch], [], [], 0)[0]:
                    os.read(watch, 1 << 16)
                select.select([watch], [], [], 5)
            time.sleep(random.uniform(*moments))
            for writer in writers:
                try:
                    os.kill(writer, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            while not stop.is_set() and any(True for _ in processes_of(prefix, script)):
                time.sleep(0.01)
    finally:
        if watch >= 0:
            os.close(watch)


OLD, NEW = "o", "n"
SIZE = 3_000_000

# Each round starts the writer, which the killer kills at a random moment, and then looks at what is left. A copy
# may be left by a kill at the very moment that it is made or that it takes the file's place, under the name that
# belongs to the file, which the next write makes anew: copies never pile up, and the next write leaves none.
KILL_SCRIPT = f"""
old = StrFill("{OLD}", {SIZE})
new = StrFill("{NEW}", {SIZE})
FilePut("target.txt", old)
missing = 0
torn = 0
piled = 0
For round = 1 To {KILLS}
    RunShell(Environment("ZOR_BIN") : "zor.exe", "writer.qrt", "", @HIDDEN, @WAIT)
    If FileExist("target.txt") == 0
        missing = missing + 1
    Else
        text = FileGet("target.txt")
        If text != old && text != new Then torn = torn + 1
    EndIf
    If ItemCount(FileItemize("*.tmp"), @TAB) > 1 Then piled = piled + 1
Next
Echo("missing " : missing : ", torn " : torn : ", rounds with copies piled up " : piled)
FilePut("target.txt", old)
Echo("left after the next write [" : FileItemize("*.tmp") : "]")
"""

WRITER = f"""
old = StrFill("{OLD}", {SIZE})
new = StrFill("{NEW}", {SIZE})
For i = 1 To 1000
    FilePut("target.txt", new)
    FilePut("target.txt", old)
Next
"""


def killer(script, moments=(0.15, 0.6), written=None):
    """The setup and the teardown of a case whose prefix has a killer of its own for the processes that run `script`:
    the same case runs in the prefix of each variant. The moments of the writers' loops are spread by default over
    the first half second of writing, in which each write takes some milliseconds and most of the time goes to the
    swap. `written` names a folder of the work folder whose first write by a writer starts most moments."""
    stops = {}

    def setup(work):
        stops[work] = WATCHERS.Event()
        watched = work / written if written else None
        WATCHERS.Process(target=kill_writers, args=(work.parents[3], stops[work], script, moments, watched),
                         daemon=True).start()

    def teardown(work):
        if work in stops:
            stops.pop(work).set()

    return setup, teardown


def kill_case():
    setup, teardown = killer(b"writer.qrt")

    def check(work, _):
        left = sorted(path.name for path in work.iterdir() if path.name not in {"writer.qrt", "target.txt"})
        assert not left, f"left beside the file: {left}"

    return Case(f"a writer killed {KILLS} times at random moments of its writes over a file of 3 MB leaves the file "
                "whole, old or new, and no copy once it is written again", KILL_SCRIPT,
                ["missing 0, torn 0, rounds with copies piled up 0", "left after the next write []"],
                files={"writer.qrt": WRITER}, setup=setup, check=check, teardown=teardown, tags={"only-x64"})


# A copy over a file is made beside it by name, which the system cannot be told to remove should the copier die: a
# kill during the copy leaves it, until the next run that writes over a file in that folder.
COPY_SIZE = 32 << 20
COPY_KILL_SCRIPT = f"""
FilePut("source.txt", StrFill("{NEW}", {COPY_SIZE}))
FilePut("target.txt", StrFill("{OLD}", {COPY_SIZE}))
; Until a kill has come during a copy, which most do.
rounds = 0
While rounds < 10 && ItemCount(FileItemize("*.tmp"), @TAB) == 0
    rounds = rounds + 1
    RunShell(Environment("ZOR_BIN") : "zor.exe", "copier.qrt", "", @HIDDEN, @WAIT)
EndWhile
Echo("copies left by the kills " : (ItemCount(FileItemize("*.tmp"), @TAB) > 0))
Echo("target whole " : (FileSize("target.txt") == {COPY_SIZE}))
RunShell(Environment("ZOR_BIN") : "zor.exe", "putter.qrt", "", @HIDDEN, @WAIT)
Echo("left after the next run [" : FileItemize("*.tmp") : "]")
"""

COPIER = """
For i = 1 To 1000
    FileCopy("source.txt", "target.txt", 0)
Next
"""


def copy_kill_case():
    setup, teardown = killer(b"copier.qrt")
    return Case("a FileCopy over a file killed at random moments leaves its copy beside the file only until the next "
                "run writes over a file there", COPY_KILL_SCRIPT,
                ["copies left by the kills 1", "target whole 1", "left after the next run []"],
                files={"copier.qrt": COPIER, "putter.qrt": 'FilePut("target.txt", "new")\n'}, setup=setup,
                teardown=teardown, tags={"only-x64"})


# A move to another volume, killed at random moments from its start to its end: at its start, during its copy, as
# the copy takes the target's name and as the source is deleted. The volume is a tmpfs mounted on a folder of the
# work folder, which no rename reaches. Every other round moves onto a free name. Whenever the mover dies, the
# target is the old file (or missing, where there was none) or the whole new one, the source is whole until the
# target is, and nothing is left beside either.
MOVE_SIZE, MOVE_OLD_SIZE = 192 << 20, 1 << 20
MOVE_ROUNDS = 16
MOVE_KILL_SCRIPT = f"""
torn = 0
lost = 0
left = 0
For round = 1 To {MOVE_ROUNDS}
    fresh = round mod 2 == 0
    If fresh Then FileDelete("far\\target.bin")
    RunShell(Environment("ZOR_BIN") : "zor.exe", "mover.qrt", "", @HIDDEN, @WAIT)
    there = FileExist("far\\target.bin")
    size = -1
    If there Then size = FileSize("far\\target.bin")
    moved = size == {MOVE_SIZE}
    kept = (fresh && !there) || (!fresh && size == {MOVE_OLD_SIZE})
    If !moved && !kept Then torn = torn + 1
    If FileExist("source.bin") Then
        If FileSize("source.bin") != {MOVE_SIZE} Then lost = lost + 1
    Else
        If !moved Then lost = lost + 1
    EndIf
    If ItemCount(FileItemize("far\\*.*"), @TAB) != there || FileItemize("*.tmp") != "" Then left = left + 1
    If moved && !FileExist("source.bin") Then FileMove("far\\target.bin", "source.bin", 0)
    FileCopy("old.bin", "far\\target.bin", 0)
Next
Echo("torn " : torn : ", lost " : lost : ", rounds with files left " : left)
RunShell(Environment("ZOR_BIN") : "zor.exe", "last.qrt", "", @HIDDEN, @WAIT)
Echo("moved at last " : (FileExist("source.bin") == 0 && FileSize("far\\target.bin") == {MOVE_SIZE}))
"""
MOVER = 'FileMove("source.bin", "far\\target.bin", 0)\n'


def mount_far(work):
    """A tmpfs on the folder "far" of the work folder, which `unmount_far` takes away again."""
    far = work / "far"
    far.mkdir()
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={3 * MOVE_SIZE}", "tmpfs", str(far)],
                             capture_output=True, text=True)
    if mounted.returncode != 0:
        raise RuntimeError(f"cannot mount a tmpfs as another volume (this needs root): {mounted.stderr.strip()}")
    return far


def unmount_far(work):
    """Also removes the large source, which would stay on the disk until the next batch."""
    DISKS["unmount"](work / "far")
    (work / "source.bin").unlink(missing_ok=True)


def move_kill_case():
    # A copy of 192 MB to the tmpfs takes a fifth of a second or so, which the start of a process under Wine can
    # outlast: most kills are timed from the copy's first write, the rest from the mover's start.
    setup_killer, teardown_killer = killer(b"mover.qrt", moments=(0, 0.3), written="far")

    def setup(work):
        far = mount_far(work)
        (work / "source.bin").write_bytes(b"n" * MOVE_SIZE)
        (work / "old.bin").write_bytes(b"o" * MOVE_OLD_SIZE)
        (far / "target.bin").write_bytes(b"o" * MOVE_OLD_SIZE)
        setup_killer(work)

    def check(work, _):
        left = sorted(path.name for path in (work / "far").iterdir() if path.name != "target.bin")
        assert not left, f"left on the volume: {left}"
        assert (work / "far" / "target.bin").read_bytes() == b"n" * MOVE_SIZE, "the last move's target is not whole"

    def teardown(work):
        teardown_killer(work)
        unmount_far(work)

    return Case(f"a move of 192 MB to another volume, over a file and onto a free name, killed {MOVE_ROUNDS} times at "
                "random moments, leaves the old target or the whole new one, and the source whole until then",
                MOVE_KILL_SCRIPT, ["torn 0, lost 0, rounds with files left 0", "moved at last 1"],
                files={"mover.qrt": MOVER, "last.qrt": MOVER}, setup=setup, check=check, teardown=teardown,
                tags={"only-x64"})

WRITES = 300
TEXT_SIZE = 200_000

# Two writers race over one file while this script reads it in a loop, until both are done. A writer that loses the
# race may fail, and says so; the file is never missing, and nothing is left beside it.
RACE_SCRIPT = f"""
ErrorMode(@OFF)
FilePut("target.txt", StrFill("o", {TEXT_SIZE}))
RunShell(Environment("ZOR_BIN") : "zor.exe", "racer.qrt a", "", @HIDDEN, @NOWAIT)
RunShell(Environment("ZOR_BIN") : "zor.exe", "racer.qrt b", "", @HIDDEN, @NOWAIT)
; Full paths, which are not looked for along the search path.
here = DirGet()
reads = 0
missing = 0
started = GetTickCount()
While !(FileExist(here : "done.a") == 1 && FileExist(here : "done.b") == 1) && GetTickCount() - started < 60000
    reads = reads + 1
    If FileExist(here : "target.txt") == 0 Then missing = missing + 1
EndWhile
TimeDelay(0.2)
Echo("both done " : (FileExist("done.a") + FileExist("done.b") == 2))
Echo("missing " : missing)
Echo("left [" : FileItemize("*.tmp") : "]")
; A writer that loses the race now and then still wins it at other times.
Echo("each writer wrote " : (ItemExtract(1, FileGet("done.a"), " ") > 0 && ItemExtract(1, FileGet("done.b"), " ") > 0))
"""

RACER = f"""
ErrorMode(@OFF)
text = StrFill(param1, {TEXT_SIZE})
written = 0
failed = 0
For i = 1 To {WRITES}
    ; A failed statement is left whole, so the answer is kept first.
    answer = FilePut("target.txt", text)
    If answer == {TEXT_SIZE} Then written = written + 1
    If answer != {TEXT_SIZE} Then failed = failed + 1
Next
FilePut("done." : param1, written : " " : failed)
"""


def race_case():
    def check(work, _):
        text = (work / "target.txt").read_bytes()
        assert text in {b"a" * TEXT_SIZE, b"b" * TEXT_SIZE}, f"the file holds {len(text)} bytes of another text"

    return Case("two writers race over a file of 200,000 characters while a third process reads it in a loop: the "
                "file is never missing, and nothing is left beside it", RACE_SCRIPT,
                ["both done 1", "missing 0", "left []", "each writer wrote 1"],
                files={"racer.qrt": RACER}, check=check, tags={"only-x64"})


# Two scripts move one file at once to two names on another volume, round after round. One of them moves it; the
# other fails, before it has made anything, or finds the file gone. What each answers agrees with the files.
MOVE_RACE_ROUNDS = 4
MOVE_RACE_SCRIPT = f"""
ErrorMode(@OFF)
here = DirGet()
disagreeing = 0
unmoved = 0
For round = 1 To {MOVE_RACE_ROUNDS}
    FileDelete("done.*")
    RunShell(Environment("ZOR_BIN") : "zor.exe", "racer.qrt a", "", @HIDDEN, @NOWAIT)
    RunShell(Environment("ZOR_BIN") : "zor.exe", "racer.qrt b", "", @HIDDEN, @NOWAIT)
    started = GetTickCount()
    While !(FileExist(here : "done.a") == 1 && FileExist(here : "done.b") == 1) && GetTickCount() - started < 30000
        TimeDelay(0.05)
    EndWhile
    TimeDelay(0.2)
    winners = 0
    For i = 1 To 2
        name = ItemExtract(i, "a b", " ")
        target = "far\\" : name : ".bin"
        moved = ItemExtract(1, FileGet("done." : name), " ") == 1
        whole = FileExist(target) && FileSize(target) == {MOVE_SIZE}
        If moved != whole || (!moved && FileExist(target)) Then disagreeing = disagreeing + 1
        If moved Then winners = winners + 1
        If whole Then FileMove(target, "source.bin", 0)
    Next
    If winners != 1 Then unmoved = unmoved + 1
Next
Echo("answers that disagree with the files " : disagreeing : ", rounds without one move " : unmoved)
Echo("left [" : FileItemize("far\\*.*|*.tmp") : "] source whole " : (FileSize("source.bin") == {MOVE_SIZE}))
"""

MOVE_RACER = """
ErrorMode(@OFF)
r = FileMove("source.bin", "far\\" : param1 : ".bin", 0)
FilePut("done." : param1, r : " " : LastError())
"""


def move_race_case():
    def setup(work):
        mount_far(work)
        (work / "source.bin").write_bytes(b"n" * MOVE_SIZE)

    return Case("two scripts that move one file of 192 MB at once to another volume: one moves it, the other makes "
                "nothing, and each answer agrees with the files", MOVE_RACE_SCRIPT,
                ["answers that disagree with the files 0, rounds without one move 0", "left [] source whole 1"],
                files={"racer.qrt": MOVE_RACER}, setup=setup, teardown=unmount_far, tags={"only-x64"})


# A script reads the source, at the sharing that its reads have by default, while another moves it to another volume:
# the reads go on as the copy is made, and the move still moves it. The reader looks at the source only once the copy
# has begun: a rename, which the mover tries first, fails while any reader holds the file without sharing deletion.
MOVE_READ_SCRIPT = f"""
ErrorMode(@OFF)
RunShell(Environment("ZOR_BIN") : "zor.exe", "carrier.qrt", "", @HIDDEN, @NOWAIT)
read = 0
started = GetTickCount()
While !FileExist("far\\target.bin") && GetTickCount() - started < 30000
EndWhile
While FileExist("source.bin") && GetTickCount() - started < 30000
    file = FileOpen("source.bin", "READ")
    If file
        read = read + 1
        FileClose(file)
    EndIf
EndWhile
TimeDelay(0.2)
Echo("read during the move " : (read > 0) : ", moved " : (FileSize("far\\target.bin") == {MOVE_SIZE}))
Echo("the mover answered " : FileGet("answer.txt"))
"""
CARRIER = 'ErrorMode(@OFF)\nr = ' + MOVER + 'FilePut("answer.txt", r : " " : LastError())\n'


def move_read_case():
    def setup(work):
        mount_far(work)
        (work / "source.bin").write_bytes(b"n" * MOVE_SIZE)

    return Case("a script reads a file of 192 MB while another moves it to another volume", MOVE_READ_SCRIPT,
                ["read during the move 1, moved 1", "the mover answered 1 0"], files={"carrier.qrt": CARRIER}, setup=setup, teardown=unmount_far,
                tags={"only-x64"})

# A move to another volume gives the target's name the moved file whatever was there, as a rename within a volume
# does: the other name of a file of two names, and the file that a symbolic link names, keep the old content. A
# read-only source goes too, and the moved file keeps its attributes.
REPLACED_NAMES_SCRIPT = r"""
FileAttrSet("ro.txt", "R")
Echo(FileMove("a.txt", "far\twin.txt", 0) : FileMove("b.txt", "far\new.lnk", 0) : FileMove("ro.txt", "far\ro.lnk", 0))
Echo(FileGet("far\twin.txt") : FileGet("far\new.lnk") : FileGet("far\ro.lnk") : " " : FileAttrGet("far\ro.lnk"))
Echo(FileExist("a.txt") + FileExist("b.txt") + FileExist("ro.txt"))
"""


def replaced_names_case():
    def setup(work):
        far = mount_far(work)
        (far / "old.txt").write_bytes(b"old")
        os.link(far / "old.txt", far / "twin.txt")
        (far / "new.lnk").symlink_to("old.txt")
        (far / "ro.lnk").write_bytes(b"old")

    def check(work, _):
        far = work / "far"
        assert (far / "old.txt").read_bytes() == b"old", "the file's other name was changed"
        assert not (far / "new.lnk").is_symlink(), "the symbolic link was written through"
        left = sorted(path.name for path in far.iterdir())
        assert left == ["new.lnk", "old.txt", "ro.lnk", "twin.txt"], f"the volume holds {left}"

    return Case("a move to another volume takes the target's name whatever the old file was", REPLACED_NAMES_SCRIPT,
                ["111", "ABR RA--", "0"], files={"a.txt": "A", "b.txt": "B", "ro.txt": "R"}, setup=setup,
                check=check, teardown=unmount_far)


def cases():
    yield kill_case()
    yield copy_kill_case()
    yield race_case()
    yield move_kill_case()
    yield move_race_case()
    yield move_read_case()
    yield replaced_names_case()
