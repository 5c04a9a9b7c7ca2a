"""What the file built-ins leave on the disk, and cases that need a disk prepared in ways a script cannot."""
import os
import shutil
import tempfile
import threading
import time

from cases import Case


def holds(files):
    def check(work, _):
        found = {path.name: path.read_bytes() for path in work.iterdir() if path.is_file()}
        assert found == files, found
    return check


def sparse(**sizes):
    def setup(work):
        for name, size in sizes.items():
            with open(work / name, "wb") as file:
                file.truncate(size)
    return setup


def device_link(work, name, target):
    """Gives the prefix that holds `work` another drive, port or share."""
    link = work.parents[3] / "dosdevices" / name
    link.parent.mkdir(parents=True, exist_ok=True)
    link.unlink(missing_ok=True)
    link.symlink_to(target)


def writing():
    script = """
#DefineFunction Write(name, mode, unicode)
    file = FileOpen(name, mode, unicode)
    FileWrite(file, "é")
    FileWrite(file, 1)
    FileClose(file)
#EndFunction
Write("ansi", "write", 0)
Write("ansi", "append", 1)
Write("wide", "append", 1)
Write("wide", "append", 0)
Write("big", "append", 0)
IntControl(53, 4, 0, 0, 0)
Write("tabs", "write", 0)
FilePutW("whole", "é")
"""
    lines = "é\r\n1\r\n"
    expected = {"ansi": (lines * 2).encode("cp1252"), "wide": ("\ufeff" + lines * 2).encode("utf-16-le"),
                "big": ("\ufeff" + lines).encode("utf-16-be"), "tabs": b"\xe9\t1\t", "whole": b"\xff\xfe\xe9\0"}
    yield Case("text is written in the file's encoding", script, files={"big": b"\xfe\xff"}, check=holds(expected),
               tags={"win98"})

    text = "x" + "é\U0001F600" * 20000
    script = 'ChrSetCodePage(65001)\nFilePutW("to16", FileGetW("from8"))\nFilePut("to8", FileGet("from16"))\n'
    files = {"from8": text.encode(), "from16": ("\ufeff" + text).encode("utf-16-le")}
    yield Case("no character of a long file is torn apart", script, files=files,
               check=holds(files | {"to16": files["from16"], "to8": files["from8"]}))

    def full_disk(work):
        (work / "full").symlink_to("/dev/full")

    statements = [('FileWrite(FileOpen("full", "append"), "")', 3467), ('FileAppend("a", "full")', 1014),
                  ('FilePut("full", "a")', 1802), ('FilePutW("full", "")', 1802), ('FileCopy("a", "full", 0)', 1008),
                  ('ArrayFilePut("full", Arrayize("a", ","))', 1802),
                  ('ArrayFilePutCSV("full", ArrDimension(1, 1))', 1802)]
    for statement, error in statements:
        yield Case(f"a full disk: {statement}", statement + "\n", files={"a": "a"}, setup=full_disk, error=error)

    def failing_reads(work):
        (work / "bad").symlink_to("/proc/self/mem")  # a read at its start fails

    script = 'ErrorMode(@OFF)\nFileAppend("bad", "a")\nEcho(LastError() : " " : FileGet("a"))\n'
    yield Case("a failed read: FileAppend leaves the target as it was", script, ["1014 old"], files={"a": "old"},
               setup=failing_reads, tags={"win98"})
    for statement, error in [('ArrayFileGet("bad")', 1801), ('ArrayFileGetCSV("bad", 0)', 1801),
                             ('FileRead(FileOpen("bad", "read"))', 3088)]:
        yield Case(f"a failed read: {statement}", statement + "\n", setup=failing_reads, error=error)


def large_files():
    script = """
over = FileSize("over")
Echo(FileSize("edge") : " " : VarType(over) : " " : FileSizeEx("five|four", 1) : " " : DirSize(".", 0, 1))
info = FileInfoToArray("over|five")
texts = FileInfoToArray("five", 1)
Echo(VarType(info[1, 1]) : " " : VarType(info[2, 1]) : " " : texts[1, 1] : " " : Abs(FileCompare("four", "five")))
FileGet("four")
"""
    sizes = dict(edge=2147483645, over=2147483646, four=4 << 30, five=5 << 30)
    yield Case("files of gigabytes", script, setup=sparse(**sizes), error=3096,
               out=[f"2147483645 32 {9 << 30} {sum(sizes.values())}", f"1 32 {5 << 30} 2"])

    yield Case("a directory's size is a float one byte sooner than a file's",
               'size = DirSize(".", 0)\nEcho(VarType(size))\n', setup=sparse(edge=2147483645), out=["32"])

    def larger_than_free(work):
        sparse(huge=2 * shutil.disk_usage(work).total)(work)

    script = """
ErrorMode(@OFF)
FileCopy("huge", "copy", 0)
Echo(LastError())
IntControl(30, "huge", "later", 0, 0)
Echo(LastError())
FileAppend("huge", "copy")
Echo(LastError() : FileExist("copy") : FileMove("huge", "moved", 0) : FileDelete("moved"))
"""
    yield Case("only a move at once within the volume needs no room", script, setup=larger_than_free,
               out=["1404", "1405", "1406011"], tags={"win98"})


def other_volume(work):
    (work / "far").symlink_to(tempfile.mkdtemp(dir="/dev/shm"))


def rotating_logs():
    """Another program starts a new log the moment the old one is gone."""
    rounds = 20

    def keep_log(work):
        deadline = time.monotonic() + 60
        for number in range(rounds):
            (work / "next").write_text(str(number))
            while (work / "log").exists():
                if time.monotonic() > deadline:
                    return
            (work / "next").rename(work / "log")

    def setup(work):
        other_volume(work)
        (work / "near").mkdir()
        threading.Thread(target=keep_log, args=[work], daemon=True).start()

    def all_kept_in(folder):
        def check(work, _):
            try:
                holds({str(number): b"%d" % number for number in range(rounds)})(work / folder, _)
            finally:
                shutil.rmtree((work / "far").resolve())
        return check

    for folder, tags in ("near", {"win98"}), ("far", set()):
        script = f"""
For number = 0 To {rounds - 1}
    While !FileSizeEx("log")
    EndWhile
    FileMove("log", "{folder}\\" : number, 0)
Next
"""
        yield Case(f"a moved file is kept when its old name is reused at once: {folder}", script, setup=setup,
                   check=all_kept_in(folder), tags=tags)


def other_places():
    def check_and_remove(work, _):
        far = (work / "far").resolve()
        try:
            holds({"target": b"new"})(far, _)
        finally:
            shutil.rmtree(far)

    script = """
FilePut("far\\target", "old")
held = FileOpen("source", "read")
ErrorMode(@OFF)
FileMove("source", "far\\target", 0)
Echo(LastError() : FileGet("far\\target"))
FileClose(held)
FileAttrSet("source", "R")
Echo(FileMove("source", "far\\target", 0) : FileExist("source"))
"""
    yield Case("a move to another volume", script, files={"source": b"new"}, setup=other_volume,
               check=check_and_remove, out=["1003old", "10"])

    def foreign_folder(work):
        (work / "\u0416x" / "inner").mkdir(parents=True)
        (work / "\u0416x" / "inner" / "five").write_bytes(b"12345")

    script = 'Echo(DirSize(".", 0) : " " : ChrUnicodeToHex(DirItemize("*")))\n'
    yield Case("a directory whose name lies outside the code page is walked", script, files={"a": b"ab"},
               setup=foreign_folder, out=["7 16047800"])

    yield Case("a move onto the same file by a link", 'FileMove("a", "here\\a", 0)\n', files={"a": b"a"}, error=1003,
               setup=lambda work: (work / "here").symlink_to(work), check=holds({"a": b"a"}), tags={"win98"})

    # A whole file written anew through one of its names is the same file afterwards, under all of them.
    yield Case("a file known by other names is written over", 'FilePut("two", "new")\n', files={"one": b"old"},
               setup=lambda work: os.link(work / "one", work / "two"), check=holds({"one": b"new", "two": b"new"}),
               tags={"win98"})

    def linked(folder):
        def setup(work):
            (work / folder).mkdir(parents=True, exist_ok=True)
            (work / folder / "link").symlink_to(work / "one")

        def check(work, _):
            assert (work / folder / "link").is_symlink(), "the link became a file of its own"
            assert (work / "one").read_bytes() == b"new", (work / "one").read_bytes()
        return setup, check

    # A symbolic link of the disk beneath is written through, as before, to the file that it names; also at the end
    # of a path longer than MAX_PATH, which some of the system's answers about a file cannot hold.
    deep = "d" * 200 + "/" + "e" * 200
    long_name = f'\\\\?\\" : DirGet() : "{deep.replace("/", chr(92))}\\link'
    for length, name, folder, tags in ("short", "link", ".", {"win98"}), ("long", long_name, deep, set()):
        setup, check = linked(folder)
        yield Case(f"a file reached through a symbolic link is written over: a {length} path",
                   f'FilePut("{name}", "new")\n', files={"one": b"old"}, setup=setup, check=check, tags=tags)

    def printer(work):
        (work / "printed").touch()
        device_link(work, "lpt3", work / "printed")

    yield Case("a copy to a port", 'FileCopy("a", "LPT0", 0)\nFileCopy("a", "lpt3", 0)\nFileCopy("empty", "LPT3", 0)\n',
               files={"a": b"page", "empty": b""}, setup=printer, error=1008, tags={"only-x64"},
               check=holds({"a": b"page", "empty": b"", "LPT0": b"page", "printed": b"page"}))

    script = r"""
Echo(DirMake("\\localhost\zor\a\b") : DirExist("\\localhost\zor") : DirChange("\\localhost\zor\a"))
Echo(FileFullName("x") : " " : FileFullName("\y") : " " : FileMapName("f", "*.t"))
"""
    yield Case("a share", script, setup=lambda work: device_link(work, "unc/localhost/zor", work), tags={"only-x64"},
               out=["111", r"\\localhost\zor\a\x \\localhost\zor\y \\localhost\zor\a\f.t"])


def times():
    def setup(work):
        for name, milliseconds in ("early", 100), ("late", 200):
            os.utime(work / name, ns=(0, 10 ** 18 + milliseconds * 10 ** 6))

    yield Case("times are compared to the millisecond", 'Echo(FileCompare("early", "late"))\n', out=["-1"],
               files={"early": "1", "late": "2"}, setup=setup)


def cases():
    for group in writing, large_files, rotating_logs, other_places, times:
        yield from group()
