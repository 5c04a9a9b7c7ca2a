"""Files: lines, copies, moves, and how listings grow."""
import atexit
import os
import subprocess

from workloads import Linear, Ratio, Versus

LINES = """
file = FileOpen("lines.txt", "write")
For i = 1 To 100000
    FileWrite(file, "This is line number " : i)
Next
FileClose(file)
file = FileOpen("lines.txt", "read")
total = 0
While @TRUE
    line = FileRead(file)
    If line == "*EOF*" Then Break
    total = total + StrLen(line)
EndWhile
Echo(total)
"""

LINES_VBS = """
Set files = CreateObject("Scripting.FileSystemObject")
Set file = files.CreateTextFile("lines.txt", True)
For i = 1 To 100000
    file.WriteLine "This is line number " & i
Next
file.Close
Set file = files.OpenTextFile("lines.txt", 1)
total = 0
Do Until file.AtEndOfStream
    total = total + Len(file.ReadLine)
Loop
WScript.Echo total
"""

# A script that keeps its state in a file writes a short text over it again and again.
OVERWRITE = """
For i = 1 To 2000
    FilePut("state.txt", "state " : i)
Next
Echo(FileSize("state.txt"))
"""

OVERWRITE_VBS = """
Set files = CreateObject("Scripting.FileSystemObject")
For i = 1 To 2000
    Set file = files.CreateTextFile("state.txt", True)
    file.Write "state " & i
    file.Close
Next
WScript.Echo files.GetFile("state.txt").Size
"""

BARE_COPY = 'DllCall("kernel32.dll", long:"CopyFileA", lpstr:"large", lpstr:"copy", long:0)'


def large_file(folder, megabytes=256):
    (folder / "large").write_bytes(b"x" * (megabytes << 20))


def large_and_old(folder):
    """A file to copy, and an old file of the same size for the copy to replace."""
    large_file(folder, 128)
    (folder / "old").write_bytes(b"o" * (128 << 20))


def far_volume(folder):
    """Drive M: of the bench's prefix, emptied: a tmpfs of its own, which goes again when the bench ends."""
    prefix = folder.parents[1]  # folder is PREFIX/drive_c/bench
    volume = prefix / "far-volume"
    if not os.path.ismount(volume):
        volume.mkdir(exist_ok=True)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=384m", "tmpfs", str(volume)],
                                 capture_output=True, text=True)
        if mounted.returncode != 0:
            raise RuntimeError(f"cannot mount a tmpfs as another drive (this needs root): {mounted.stderr.strip()}")
        atexit.register(subprocess.run, ["umount", "-l", str(volume)])
        link = prefix / "dosdevices" / "m:"
        link.unlink(missing_ok=True)
        link.symlink_to(volume)
    for entry in volume.iterdir():
        entry.unlink()
    return volume


def large_and_far_old(folder):
    """A file to move to another volume, and there an old file of the same size for the move to replace."""
    large_file(folder, 128)
    (far_volume(folder) / "old").write_bytes(b"o" * (128 << 20))


def many_files(folder, count):
    for number in range(count):
        (folder / f"file{number}.txt").write_bytes(b"x")


def repeated(statement):
    return lambda _: f"For i = 1 To 10\n    {statement}\nNext\n"


def workloads():
    yield Versus("writing and reading 100,000 lines", LINES, LINES_VBS, headline=True)
    yield Ratio("FileCopy of 256 MB", 'FileCopy("large", "copy", 0)', BARE_COPY, limit=1.2, setup=large_file)
    yield Versus("writing a short text over one file 2,000 times", OVERWRITE, OVERWRITE_VBS, limit=4)
    yield Ratio("FileCopy of 128 MB onto an existing file, against onto a new name", 'FileCopy("large", "old", 0)',
                'FileCopy("large", "new", 0)', limit=1.5, setup=large_and_old)
    yield Ratio("FileMove of 128 MB to another drive onto an existing file, against onto a new name",
                'FileMove("large", "M:\\old", 0)', 'FileMove("large", "M:\\new", 0)', limit=1.5,
                setup=large_and_far_old)
    yield Linear("FileGet", repeated('FileGet("large")'), 32, setup=large_file)
    yield Linear("FileItemize", repeated('FileItemize("*.txt")'), 20_000, setup=many_files)
    yield Linear("DirSize", repeated('DirSize(".", 0)'), 20_000, setup=many_files)
