"""Reads of a file whose medium fails part way: the size is known and its start reads well, but a read past the cut
fails. Each reader that expects the whole file fails with its own error and gives nothing of it; the ones that read
up to a count within the readable start still do."""
import runpy
import struct
from pathlib import Path

from cases import Case

MEDIUM = runpy.run_path(str(Path(__file__).with_name("failing_medium.py")))
failing_medium, remove_medium = MEDIUM["failing_medium"], MEDIUM["remove_medium"]
ICONS = runpy.run_path(str(Path(__file__).with_name("icons_cases.py")))
VERSIONS = runpy.run_path(str(Path(__file__).with_name("versions_cases.py")))
DIALOGS = runpy.run_path(str(Path(__file__).parents[1] / "dialogs" / "engine_cases.py"))


def text_of(size):
    line = b"a line of text that fills the file up to its size\r\n"
    return (line * (size // len(line) + 1))[:size]


# A cut within the first read of the file, and one well behind the 16 MB that a read asks for at most: a read that
# begins just before the cut fails at once, but one that begins well before it ends short without failing.
LARGE, SMALL = text_of(28 << 20), text_of(256 << 10)
LARGE_CUT, SMALL_CUT = 24 << 20, 128 << 10

# Each statement prints its result and the error that it left.
READS = [
    ('t = FileGet(n) ¶ t : " " : LastError()', "0 1801"),
    ('t = FileGetW(n) ¶ t : " " : LastError()', "0 1801"),
    ('r = BinaryRead(buf, n) ¶ r : " " : LastError() : " " : BinaryEodGet(buf)', "0 1612 0"),
    ('r = BinaryReadEx(buf, 0, n, "0", -1) ¶ r : " " : LastError() : " " : BinaryEodGet(buf)', "0 1612 0"),
    # A count within the readable start is read as before.
    ('r = BinaryReadEx(buf, 0, n, "4096", 1000) ¶ r : " " : LastError() : " " : BinaryPeekStr(buf, 0, 6)',
     "1000 0 hat fi"),
    ('r = FileCopy(n, "copy.txt", 0) ¶ r : " " : LastError()', "0 1008"),
    ('a = ArrayFileGet(n) ¶ LastError()', "1801"),
    ('r = FileCompare(n, "whole.txt") ¶ r : " " : LastError()', "0 1389"),
    ('h = FileOpen(n, "READ") ¶ FileRead(h) : " " : LastError()', "a line of text that fills the file up to its size 0"),
]


def medium_case(name, script, expected, files, cut, work_files=None, error=0, drive="", tags=(), writable=False,
                check=None):
    def setup(work):
        for file, content in (work_files or {}).items():
            (work / file).write_bytes(content)
        failing_medium(work, files, cut, writable)

    return Case(f"a medium that fails part way: {name}", script, expected, error=error, drive=drive, tags=set(tags),
                setup=setup, check=check, teardown=remove_medium)


def reads_case(label, content, cut):
    script = 'ErrorMode(@OFF)\nn = "medium\\big.txt"\nbuf = BinaryAlloc(FileSize(n) + 16)\n'
    for statement, _ in READS:
        *before, shown = statement.split(" ¶ ")
        script += "".join(line + "\n" for line in before) + f"Echo({shown})\n"
    return medium_case(f"{label}: " + ", ".join(s.split("(")[0].split("= ")[-1] for s, _ in READS),
                       script, [expected for _, expected in READS], {"big.txt": content}, cut,
                       {"whole.txt": content})


def script_of(size, last):
    """A script that runs `last` after comment lines that fill it to about `size` bytes."""
    line = b"; a comment that fills the script\r\n"
    return line * (size // len(line)) + last.encode() + b"\r\n"


INI = b"[head]\r\nkey=start\r\n" + text_of(SMALL_CUT * 2) + b"\r\n[tail]\r\nkey=end\r\n"


def kept_whole(name, size):
    def check(work, _):
        assert (work / "medium" / name).stat().st_size == size, f"{name} was cut"
    return check


def program_cut_in_its_icon():
    """A program whose resource tree reads well, but not the image that its icon group lists."""
    image = ICONS["image"](128, 128, b"\x5a")
    program = ICONS["pe"]((1, ICONS["IMAGE"], ICONS["ENGLISH"], image),
                          (1, ICONS["GROUP"], ICONS["ENGLISH"], ICONS["group"]({1: image})))
    return program, (program.index(image) + len(image) // 2) // 4096 * 4096


def program_cut_in_its_version():
    """A program whose resource tree reads well, but not its version resource, which lies behind a large one."""
    program = VERSIONS["program"]('1 RCDATA "large.bin"\n' + VERSIONS["VERSION"], {"large.bin": b"\x11" * 70000})
    return program, program.index("VS_VERSION_INFO".encode("utf-16-le")) // 4096 * 4096


def bitmap(width, height):
    return struct.pack("<2sI4xIIiiHH24x", b"BM", 54 + width * height * 3, 54, 40, width, height, 1, 24) + bytes(
        [90]) * (width * height * 3)


def cases():
    yield reads_case("28 MB cut at 24 MB", LARGE, LARGE_CUT)
    yield reads_case("256 KB cut at 128 KB", SMALL, SMALL_CUT)
    called = script_of(len(SMALL), 'Echo("the end of the called script")')
    yield medium_case("Call of a script", 'ErrorMode(@OFF)\nCall("medium\\called.wbt", "")\nEcho("after")\n',
                      [], {"called.wbt": called}, SMALL_CUT, error=111)
    yield medium_case("#include of a script", '#include "medium\\part.wbt"\nEcho("after")\n', [],
                      {"part.wbt": called}, SMALL_CUT, error=217)
    yield medium_case("IniReadPvt", 'Echo(IniReadPvt("head", "key", "none", "medium\\big.ini") : " " : LastError())\n'
                      'Echo(IniReadPvt("tail", "key", "none", "medium\\big.ini") : " " : LastError())\n',
                      ["start 0", "none 0"], {"big.ini": INI}, SMALL_CUT)
    # The system writes back only what it could read: a medium that still takes writes is left with the INI file cut.
    yield medium_case("IniWritePvt and IniDeletePvt leave the file whole",
                      'r = IniWritePvt("head", "key", "new", "medium\\big.ini")\nEcho(r : " " : LastError())\n'
                      'IniDeletePvt("tail", "key", "medium\\big.ini")\nEcho(LastError())\n', ["0 0", "0"],
                      {"big.ini": INI}, SMALL_CUT, writable=True, check=kept_whole("big.ini", len(INI)))
    # A list box of the file's lines shows none of them, but the notice.
    yield medium_case("TextBox", 'TextBox("Cut", "medium\\big.txt")\n', ["Error opening/finding file:|"],
                      {"big.txt": SMALL}, SMALL_CUT, drive="window Cut\nprint 101\nclick 1\n")
    yield medium_case("DialogBox of a template", 'DialogBox("Box", "medium\\box.txt")\n', [],
                      {"box.txt": b"A box\r\n" + b" " * 12000 + b"\r\nits end\r\n"}, 4096, error=3090)
    # The system maps a bitmap file to load it, as it does a program below; a page that cannot be read there must not
    # end the script.
    yield medium_case("a dialog's background bitmap",
                      DIALOGS["define"](DIALOGS["OK"]) + 'dBackground = "medium\\big.bmp"\nDialog("d")\n', [],
                      {"big.bmp": bitmap(1024, 512)}, 512 << 10, error=3945)
    # The system maps the program to find its resources; a page that cannot be read there must not end the script,
    # also where the system calls itself Windows 98.
    program, cut = program_cut_in_its_icon()
    yield medium_case("IconInfo of a program", 'ErrorMode(@OFF)\na = IconInfo("medium\\a.exe", 0)\n'
                      'Echo(a[0, 0, 0] : " " : LastError())\n', ["0 0"], {"a.exe": program}, cut, tags={"win98"})
    # The system copies the version resource out of its mapping of the program: a program without a readable one
    # has none.
    program, cut = program_cut_in_its_version()
    yield medium_case("FileVerInfo of a program", 'Echo(FileVerInfo("medium\\a.exe", "", "FileDescription"))\n',
                      ["NONE"], {"a.exe": program}, cut, tags={"win98"})
