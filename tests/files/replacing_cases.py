"""A file written over while other processes die or look: it is always there under its name, old or new and whole,
and nothing is left beside it.

Both cases start further programs and race them, which under emulation takes seconds a start, longer than the
writes that are to be raced, so they run on the 64-bit build only."""
import multiprocessing
import os
import random
import signal
import time
from pathlib import Path

from cases import Case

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


def kill_writers(prefix, stop, script):
    """Kills each writer that starts, at a random moment of its loop of writes, until `stop` is set. The moments are
    spread over the first half second of writing, in which each write takes some milliseconds and most of the time
    goes to the swap."""
    deadline = time.monotonic() + 120
    while not stop.is_set() and time.monotonic() < deadline:
        writers = list(processes_of(prefix, script))
        if not writers:
            time.sleep(0.01)
            continue
        time.sleep(random.uniform(0.15, 0.6))
        for writer in writers:
            try:
                os.kill(writer, signal.SIGKILL)
            except ProcessLookupError:
                pass
        while not stop.is_set() and any(True for _ in processes_of(prefix, script)):
            time.sleep(0.01)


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


def killer(script):
    """The setup and the teardown of a case whose prefix has a killer of its own for the processes that run `script`:
    the same case runs in the prefix of each variant."""
    stops = {}

    def setup(work):
        stops[work] = WATCHERS.Event()
        WATCHERS.Process(target=kill_writers, args=(work.parents[3], stops[work], script), daemon=True).start()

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


def cases():
    yield kill_case()
    yield copy_kill_case()
    yield race_case()
