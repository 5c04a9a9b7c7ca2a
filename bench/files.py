"""Files: lines, copies, and how listings grow."""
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

BARE_COPY = 'DllCall("kernel32.dll", long:"CopyFileA", lpstr:"large", lpstr:"copy", long:0)'


def large_file(folder, megabytes=256):
    (folder / "large").write_bytes(b"x" * (megabytes << 20))


def many_files(folder, count):
    for number in range(count):
        (folder / f"file{number}.txt").write_bytes(b"x")


def repeated(statement):
    return lambda _: f"For i = 1 To 10\n    {statement}\nNext\n"


def workloads():
    yield Versus("writing and reading 100,000 lines", LINES, LINES_VBS, headline=True)
    yield Ratio("FileCopy of 256 MB", 'FileCopy("large", "copy", 0)', BARE_COPY, limit=1.2, setup=large_file)
    yield Linear("FileGet", repeated('FileGet("large")'), 32, setup=large_file)
    yield Linear("FileItemize", repeated('FileItemize("*.txt")'), 20_000, setup=many_files)
    yield Linear("DirSize", repeated('DirSize(".", 0)'), 20_000, setup=many_files)
