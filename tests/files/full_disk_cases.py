"""The built-ins that replace a whole file, on a small volume that fills up: a failure leaves the old file whole.

Each row gets a tmpfs of its own, mounted outside the prefix's drive C: and linked into it as a drive letter, since all
cases of a batch are set up before any of them runs. Mounting needs root; where it is refused, the case fails and
says why."""
import ctypes
import os
import runpy
import select
import struct
import subprocess
import multiprocessing
from pathlib import Path

from cases import Case

VOLUME_SIZE = 2 << 20
PAGE = 4096


def mount_point(work, letter):
    return work.parents[3] / "full-disks" / letter  # work is PREFIX/drive_c/cases/N/work


def unmount(folder):
    if os.path.ismount(folder):
        subprocess.run(["umount", "-l", str(folder)], check=True, capture_output=True)


def drive_link(work, letter):
    return work.parents[3] / "dosdevices" / f"{letter.lower()}:"


def remove_volume(work, letter):
    """Also the drive letter, which the other cases of the prefix may take to be free."""
    drive_link(work, letter).unlink(missing_ok=True)
    unmount(mount_point(work, letter))


def fill(folder, free):
    """Leaves about `free` bytes of the volume unused; 0 fills it up to the last byte."""
    with open(folder / "filler", "wb") as filler:
        room = os.statvfs(folder).f_bavail * os.statvfs(folder).f_frsize - free
        block = b"\0" * PAGE
        while room > 0:
            try:
                filler.write(block[:min(room, PAGE)])
                filler.flush()
            except OSError:
                break
            room -= PAGE


LIBC = ctypes.CDLL(None, use_errno=True)
# What a writer does first: makes a name (the new file beside the old), or writes over a file (the old one emptied).
IN_MODIFY, IN_ATTRIB, IN_CREATE, IN_MOVED_TO = 0x2, 0x4, 0x100, 0x80


MS_REMOUNT = 32


def fill_up(folder, volume):
    """Takes the room left at once: the volume shrinks to what it holds, which costs the same however much room there
    was, so that a writer that is under way has no time to finish first. Nothing is changed unless it is the
    volume."""
    margin = PAGE
    for _ in range(100):
        if not os.path.ismount(folder) or os.stat(folder).st_dev != volume:
            return
        status = os.statvfs(folder)
        used = (status.f_blocks - status.f_bfree) * status.f_frsize
        # The system refuses a size below what the volume holds, which the writer grows meanwhile: the margin, too
        # small for the rest of what it writes, grows with each try.
        if LIBC.mount(b"tmpfs", str(folder).encode(), b"tmpfs", MS_REMOUNT, f"size={used + margin}".encode()) == 0:
            return
        margin = min(2 * margin, 4 << 20)
    raise OSError(ctypes.get_errno(), "cannot take the room left on the volume")


def fill_when_changed(folder, stop):
    """Waits for a writer to touch the volume and then fills it at once. The system tells of the first change, so
    that no polling comes late. Once the volume is no longer mounted there, the folder is left alone: it is then on
    the disk beneath."""
    volume = os.stat(folder).st_dev
    watch = LIBC.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
    changes = IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_MOVED_TO
    if watch < 0 or LIBC.inotify_add_watch(watch, str(folder).encode(), changes) < 0:
        raise OSError(ctypes.get_errno(), "cannot watch the volume")
    try:
        while not stop.is_set():
            if not select.select([watch], [], [], 0.1)[0]:
                if not os.path.ismount(folder) or os.stat(folder).st_dev != volume:
                    return
                continue
            if os.path.ismount(folder) and os.stat(folder).st_dev == volume:
                fill_up(folder, volume)
            return
    finally:
        os.close(watch)


WATCHERS = multiprocessing.get_context("fork")


class HardLink(str):
    """Another name of a file that is made before it."""


class SymbolicLink(str):
    """A link of the disk beneath to a file of the volume."""


def prepared_volume(letter, files, free, size=VOLUME_SIZE, stop=None, inodes=None, drive=True):
    """With `stop`, the volume is filled up only once a writer begins, until `stop` is set. With `inodes`, the volume
    holds no more files than that, its folder included. Without `drive`, `letter` only names the volume's folder."""
    def setup(work):
        folder = mount_point(work, letter)
        unmount(folder)  # left by a run that was stopped half-way
        folder.mkdir(parents=True, exist_ok=True)
        options = f"size={size}" + (f",nr_inodes={inodes}" if inodes else "")
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", str(folder)], capture_output=True,
                                 text=True)
        if mounted.returncode != 0:
            raise RuntimeError(f"cannot mount a small tmpfs as a full disk (this needs root): {mounted.stderr.strip()}")
        for name, content in files.items():
            if isinstance(content, HardLink):
                os.link(folder / content, folder / name)
            elif isinstance(content, SymbolicLink):
                (folder / name).symlink_to(content)
            else:
                (folder / name).write_bytes(content)
            if name.startswith("ro."):
                (folder / name).chmod(0o444)
        if stop:
            # A process of its own, which no thread of the tests keeps waiting for the interpreter's lock.
            WATCHERS.Process(target=fill_when_changed, args=(folder, stop), daemon=True).start()
        else:
            fill(folder, free)
        if drive:
            link = drive_link(work, letter)
            link.unlink(missing_ok=True)
            link.symlink_to(folder)
    return setup


def read_through(files):
    """What each name reads as, a link's target read through it."""
    resolved = {}
    for name, content in files.items():
        resolved[name] = resolved[content] if isinstance(content, (HardLink, SymbolicLink)) else content
    return resolved


def left_as(letter, expected, links=()):
    """`links` are the names that must still be symbolic links."""
    def check(work, _):
        folder = mount_point(work, letter)
        found = {path.name: path.read_bytes() for path in folder.iterdir() if path.name != "filler"}
        assert found.keys() == expected.keys(), f"the volume holds {sorted(found)}"
        for name, content in expected.items():
            assert found[name] == content, f"{name} holds {len(found[name])} bytes, not the {len(content)} expected"
        for name in links:
            assert (folder / name).is_symlink(), f"{name} is no longer a link"
    return check


def ini_file(size, end=b"\r\n"):
    """An INI file of exactly `size` bytes, so that one more line needs one more page of the volume."""
    lines = [b"[sec]"] + [b"k%04d=%s" % (number, b"v" * 40) for number in range(size // 48)]
    text = end.join(lines) + end
    return text + b"; " + b"x" * (size - len(text) - 2 - len(end)) + end


def wide(text):
    return text.encode("utf-16-le")


OLD_TEXT = bytes(range(32, 127)) * 210 + b"end"  # 19,953 bytes
# A shortcut to nothing: the header of a link, and the empty block that ends its extra data.
OLD_LINK = struct.pack("<I16sI40xI12x", 76, bytes.fromhex("0114020000000000c000000000000046"), 0x80, 1) + bytes(4)
OLD_INI = ini_file(12285)
LF_INI = ini_file(12285, b"\n")  # the system ends each line it writes again with CR LF
EDGE_INI = OLD_INI[:-2] + b"xxx\r\n"  # 12,288 bytes: its clusters are full
EDGE_LF_INI = LF_INI[:-1] + b"xxxx"  # the same, with no line end after its last line
WIDE_INI = b"\xff\xfe" + wide(ini_file(6141).decode())  # 12,284 bytes
UTF8_INI = b"\xef\xbb\xbf" + ini_file(12282)
# Bytes that are not UTF-8 in a UTF-8 file of 12,284 bytes, which the system writes each again as three, which no
# count of the entry foresees. The rewrite runs out of room just after a line, and the old file must be put back.
BAD_UTF8_INI = (b"\xef\xbb\xbf[sec]\r\n; " + b"p" * 166 + b"\xe9" * 36 + b"\r\n" +
                b"".join(b"k%04d=%s\r\n" % (number, b"v" * 40) for number in range(251)) + b"; " + b"x" * 16 + b"\r\n")
FULL, NEARLY_FULL = 0, 8 << 10

# Each writer, its arguments before and after the name, the name, and what it answers when the content cannot fit.
IN_PLACE_WRITERS = [
    ("FilePut", "", ', StrFill("x", 200000)', "put.txt", "0 1802"),
    ("FilePutW", "", ', StrFill("x", 200000)', "wide.txt", "0 1802"),
    ("BinaryWrite", "big, ", "", "keep.bin", "0 1613"),
    ("ArrayFilePut", "", ", rows", "rows.txt", "0 1802"),
    ("ArrayFilePutCSV", "", ", table", "table.txt", "0 1802"),
    ("ArrayFilePut", "", ", objects", "objects.txt", "0 1802"),
    ("IconExtract", '"big.exe", ', ", 1", "keep.ico", "0 1758"),
    ("IntControl", "13, 6666, ", ", 0, 0", "heap.bin", "0 0"),
    ("ShortcutEdit", "", ', "", StrFill("a", 20000), "", 0', "keep.lnk", "0 1420"),
    ("FileCopy", '"fits.bin", ', ", 0", "copy.bin", "0 1404"),
]


def hard_linked(name):
    """The file and a second name of it."""
    return [(name, OLD_LINK if name.endswith(".lnk") else OLD_TEXT), ("twin-" + name, HardLink(name))]


def cut_on_line_end(lines, entry, written, edge, end=b"\n", head=b"", widened=b""):
    """An INI file of `lines`, whose rewrite by the system, with the line `entry` written as `written`, each line
    ended by CR LF and each byte of `widened` as U+FFFD in UTF-8, runs past `edge` bytes by its last line alone: so a
    rewrite cut there ends on a line end. The line "; " before the last two is lengthened to that end."""
    def rewrite(line):
        line = written if line == entry else line
        return b"".join(b"\xef\xbf\xbd" if bytes([c]) == widened else bytes([c]) for c in line) + b"\r\n"
    short = head + b"".join(rewrite(line) for line in lines[:-1])
    pad = lines.index(b"; ")
    lines = lines[:pad] + [b"; " + b"x" * (edge - len(short))] + lines[pad + 1:]
    assert len(head + b"".join(rewrite(line) for line in lines[:-1])) == edge
    return head + end.join(lines) + end


def quoted_ini(entry, written, keys=222, head=b"", widened=b""):
    """An LF-only file in which the system writes `entry` again as `written`, cut at its second page's edge."""
    keys = [b"k%03d=%s" % (number, b"v" * 29) for number in range(keys)]
    return cut_on_line_end([b"[first]", entry, *keys, b"; ", b"[last]", b"end=1"], entry, written, 8192, head=head,
                           widened=widened)


# The file: 7,974 bytes, whose quotes a read takes away, and its twin with single quotes; a UTF-8 file whose
# character the code page lacks, which an ANSI read gives as its likeness.
QUOTED_INI = quoted_ini(b'quoted="abc"', b"quoted=abc")
SINGLE_QUOTED_INI = quoted_ini(b"quoted='abc'", b"quoted=abc")
OMEGA_INI = quoted_ini("omega=\u03a9".encode(), b"omega=O", head=b"\xef\xbb\xbf")
# A UTF-8 file of 12,284 bytes with bytes that are not UTF-8, whose rewrite with a value 4 bytes longer is foreseen at
# its three pages exactly and outgrows them by its last line.
WIDENED_INI = cut_on_line_end([b"[sec]", b"; " + b"\xe9" * 8, *(b"k%04d=%s" % (n, b"v" * 40) for n in range(200)),
                               b"; ", b"[last]", b"; " + b"y" * 12], b"k0001=" + b"v" * 40, b"k0001=" + b"w" * 44,
                              12288, end=b"\r\n", head=b"\xef\xbb\xbf", widened=b"\xe9")
FITS = b"f" * (40 << 10)

def replaced(content, old, new):
    return content.replace(b"k0001=" + old, b"k0001=" + new)


# Q: is the drive that other cases count on being absent, and is no row's. All cases of a batch are set up before the
# first runs, so each row needs a letter of its own; the INI writers that share a volume's state share a row.
# Each row: its drive, the statements with what each gives (result and LastError), the volume's files before, the room
# left, the files the volume must hold afterwards (None: those it held before), and, in some, how many files it holds.
ROWS = [
    ("F", [('FilePut("F:\\keep.txt", StrFill("x", 200000))', "0 1802")], {"keep.txt": OLD_TEXT}, NEARLY_FULL, None),
    ("G", [('FilePutW("G:\\keep.txt", StrFill("x", 200000))', "0 1802")], {"keep.txt": OLD_TEXT}, NEARLY_FULL, None),
    ("W", [('FilePutW("\\\\?\\W:\\keep.txt", StrFill("x", 200000))', "0 1802")], {"keep.txt": OLD_TEXT}, NEARLY_FULL,
     None),
    ("H", [('BinaryWrite(big, "H:\\keep.bin")', "0 1613")], {"keep.bin": OLD_TEXT}, NEARLY_FULL, None),
    ("I", [('ArrayFilePut("I:\\keep.txt", rows)', "0 1802")], {"keep.txt": OLD_TEXT}, NEARLY_FULL, None),
    ("J", [('ArrayFilePutCSV("J:\\keep.txt", table)', "0 1802")], {"keep.txt": OLD_TEXT}, NEARLY_FULL, None),
    # Rows with a COM value, whose text is not measured beforehand.
    ("X", [('ArrayFilePut("X:\\keep.txt", objects)', "0 1802")], {"keep.txt": OLD_TEXT}, NEARLY_FULL, None),
    ("O", [('IconExtract("big.exe", "O:\\keep.ico", 1)', "0 1758")], {"keep.ico": OLD_TEXT}, NEARLY_FULL, None),
    ("P", [('ShortcutEdit("P:\\keep.lnk", "", StrFill("a", 20000), "", 0)', "0 1420")], {"keep.lnk": OLD_LINK},
     NEARLY_FULL, None),
    # A new shortcut that does not fit leaves no cut file behind, and says so.
    ("Y", [('ShortcutMake("Y:\\made.lnk", "", StrFill("a", 20000), "", 0)', "0 1420")], {}, NEARLY_FULL, None),
    ("U", [('IntControl(13, 6666, "U:\\keep.bin", 0, 0)', "0 0")], {"keep.bin": OLD_TEXT}, NEARLY_FULL, None),
    # Files that are written over in place, for each reason there is: a second name, a symbolic link, the hidden and
    # read-only attributes, and a volume that can hold no further file. Content that fits neither the free room nor
    # that and the old file's room is refused before the old file is emptied.
    ("S", [(f'{writer}({first}"S:\\{name}"{rest})', out) for writer, first, rest, name, out in IN_PLACE_WRITERS] +
          [('FilePut("S:\\link.txt", StrFill("x", 200000))', "0 1802"),
           ('BinaryWrite(big, "S:\\link.bin")', "0 1613"),
           ('ShortcutEdit("S:\\link.lnk", "", StrFill("a", 20000), "", 0)', "0 1420"),
           ('FilePut("S:\\.hidden.txt", StrFill("x", 200000))', "0 1802"),
           ('BinaryWrite(big, "S:\\ro.bin")', "0 1613")],
     {**{name: content for _, _, _, name, _ in IN_PLACE_WRITERS for name, content in hard_linked(name)},
      "keep.txt": OLD_TEXT, "link.txt": SymbolicLink("keep.txt"), "link.bin": SymbolicLink("keep.bin"),
      "link.lnk": SymbolicLink("keep.lnk"), ".hidden.txt": OLD_TEXT, "ro.bin": OLD_TEXT}, NEARLY_FULL, None),
    ("E", [('FilePut("E:\\keep.txt", StrFill("x", 200000))', "0 1802"),
           ('BinaryWrite(big, "E:\\keep.bin")', "0 1613")],
     {"keep.txt": OLD_TEXT, "keep.bin": OLD_TEXT}, NEARLY_FULL, None, 4),
    # An INI write, a new INI file, a drive-relative name, a delete that turns LF into CR LF, a longer value, and a
    # rewrite that outgrows what was counted for it (the old file is put back): none fits, and nothing is written.
    ("K", [('IniWritePvt("sec", "key9", "hello", "K:\\keep.ini")', "0 0"),
           ('IniWritePvt("sec", "key9", "hello", "K:\\new.ini")', "0 0"),
           ('IniWritePvt("sec", "key9", "hello", "K:keep.ini")', "0 0"),
           ('IniDeletePvt("sec", "k0001", "K:\\lf.ini")', "0 0"),
           ('IniWritePvt("sec", "k0001", StrFill("w", 50), "K:\\keep.ini")', "0 0"),
           ('IniWritePvt("sec", "k0001", StrFill("w", 40), "K:\\bad.ini")', "0 0"),
           # Values that a read gives as the written one, which the system writes again all the same (quotes taken
           # away, a character turned into its likeness), and a rewrite foreseen to fill its pages that outgrows them:
           # each rewrite, cut at a page's edge, would end on a line's end.
           ('IniWritePvt("first", "quoted", "abc", "K:\\q.ini")', "0 0"),
           ('IniWritePvt("first", "quoted", "abc", "K:\\single.ini")', "0 0"),
           ('IniWritePvt("first", "omega", "O", "K:\\omega.ini")', "0 0"),
           ('IniWritePvt("sec", "k0001", StrFill("w", 44), "K:\\widened.ini")', "0 0")],
     {"keep.ini": OLD_INI, "lf.ini": LF_INI, "bad.ini": BAD_UTF8_INI, "q.ini": QUOTED_INI,
      "single.ini": SINGLE_QUOTED_INI, "omega.ini": OMEGA_INI, "widened.ini": WIDENED_INI}, FULL, None),
    ("L", [('IniWritePvt("sec", "key9", StrFill("v", 20000), "L:\\keep.ini")', "0 0")], {"keep.ini": OLD_INI},
     NEARLY_FULL, None),
    # A copy that fits only into the old file's room is made over it, as before: the check of room lets it pass. A
    # move keeps the old file until its copy is whole, so it needs the room for both, and says that there is none.
    ("V", [('FileMove("fits.bin", "V:\\keep.txt", 0)', "0 1405"), ('FileCopy("fits.bin", "V:\\keep.txt", 0)', "1 0")], {"keep.txt": OLD_TEXT}, 28 << 10, {"keep.txt": FITS}),
    # With room enough, on the volume or in the clusters that the old file holds, the file is replaced as before,
    # and nothing else is left on the volume.
    ("N", [('FilePut("N:\\keep.txt", "new")', "3 0")], {"keep.txt": OLD_TEXT}, 64 << 10, {"keep.txt": b"new"}),
    # Where the volume has room but can hold no further file, each file is written over in place, as before.
    ("T", [('FilePut("T:\\keep.txt", "new")', "3 0"), ('BinaryWrite(big, "T:\\keep.bin")', "200000 0"),
           ('FileCopy("fits.bin", "T:\\copy.bin", 0)', "1 0")],
     {"keep.txt": OLD_TEXT, "keep.bin": OLD_TEXT, "copy.bin": OLD_TEXT}, 512 << 10,
     {"keep.txt": b"new", "keep.bin": bytes(200000), "copy.bin": FITS}, 5),
    ("D", [('IniWritePvt("sec", "key9", "hello", "D:\\keep.ini")', "1 0")], {"keep.ini": OLD_INI}, NEARLY_FULL,
     {"keep.ini": OLD_INI + b"key9=hello\r\n"}),
    # On a full volume: values that take no more bytes (ANSI, at a cluster's edge, UTF-16, UTF-8), a value that the
    # entry has already, a section that the system keeps in the registry, and a delete.
    ("R", [('IniWritePvt("sec", "k0001", StrFill("w", 40), "R:\\ansi.ini")', "1 0"),
           ('IniWritePvt("sec", "k0001", StrFill("w", 40), "R:\\edge.ini")', "1 0"),
           ('IniWritePvt("sec", "k0001", StrFill("w", 40), "R:\\wide.ini")', "1 0"),
           ('IniWritePvt("sec", "k0001", StrFill(Num2Char(233), 20), "R:\\utf8.ini")', "1 0"),
           ('IniWritePvt("sec", "k0001", StrFill("v", 40), "R:\\same.ini")', "1 0"),
           ('IniWritePvt("Desktop", "ZorFullDisk", "1", "R:\\win.ini")', "1 0"),
           ('IniDeletePvt("sec", "k0001", "R:\\delete.ini")', "0 0")],
     {"ansi.ini": OLD_INI, "edge.ini": EDGE_INI, "wide.ini": WIDE_INI, "utf8.ini": UTF8_INI, "same.ini": EDGE_LF_INI,
      "delete.ini": OLD_INI}, FULL,
     {"ansi.ini": replaced(OLD_INI, b"v" * 40, b"w" * 40), "edge.ini": replaced(EDGE_INI, b"v" * 40, b"w" * 40),
      "wide.ini": WIDE_INI.replace(wide("k0001=" + "v" * 40), wide("k0001=" + "w" * 40)),
      "utf8.ini": replaced(UTF8_INI, b"v" * 40, "\u00e9".encode() * 20), "same.ini": EDGE_LF_INI,
      "delete.ini": OLD_INI.replace(b"k0001=" + b"v" * 40 + b"\r\n", b"")}),
]

PREPARE = """
big = BinaryAlloc(200000)
BinaryEodSet(big, 200000)
rows = ArrDimension(3000)
table = ArrDimension(3000, 2)
objects = ArrDimension(3000)
For i = 0 To 2999
    rows[i] = StrFill("r", 60)
    objects[i] = rows[i]
    table[i, 0] = StrFill("c", 30)
    table[i, 1] = i
Next
objects[0] = ObjectType("BSTR", "a COM value")
ErrorMode(@OFF)
"""


# The disk fills while FileCopy writes, after its check of the room. The volume holds the old target and then room
# for the new file beside it, which a copy in its place would need as well. The copy is large enough to take longer
# than the watch of the volume takes to fill it, which on a busy machine can be some tens of milliseconds.
COPY_SIZES = {"volume": 256 << 20, "old": 24 << 20, "source": 192 << 20}
OLD_COPY = bytes(range(256)) * (COPY_SIZES["old"] // 256)


def copy_row():
    # The same case runs in the prefix of each width and variant, so each run has a watch of its own.
    stops = {}

    def setup(work):
        (work / "source.bin").write_bytes(b"n" * COPY_SIZES["source"])
        stops[work] = WATCHERS.Event()
        prepared_volume("M", {"keep.bin": OLD_COPY}, None, COPY_SIZES["volume"], stops[work])(work)

    def teardown(work):
        """Also removes the large source, which would stay on the disk until the next batch."""
        if work in stops:
            stops.pop(work).set()
        remove_volume(work, "M")
        (work / "source.bin").unlink(missing_ok=True)
    statement = 'FileCopy("source.bin", "M:\\keep.bin", 0)'
    script = f'ErrorMode(@OFF)\nr = {statement}\nEcho(r : " " : LastError())\n'
    return Case(f"a full disk keeps the old file: {statement}, the disk filling during the copy", script, ["0 1008"],
                setup=setup, check=left_as("M", {"keep.bin": OLD_COPY}), teardown=teardown)


def work_files():
    """A program with an icon larger than the room on its volume, and a file that fits only into an old one's room."""
    icons = runpy.run_path(str(Path(__file__).with_name("icons_cases.py")))
    big = icons["image"](128, 128, b"b")
    return {"big.exe": icons["pe"](("BIG", "ICON", icons["ENGLISH"], icons["ico"](big))), "fits.bin": FITS}


def cases():
    files = work_files()
    for letter, statements, before, free, after, *inodes in ROWS:
        script = PREPARE + "".join(f'r = {statement}\nEcho(r : " " : LastError())\n' for statement, _ in statements)
        yield Case(f"a full disk keeps the old file: {'; '.join(statement for statement, _ in statements)}", script,
                   [out for _, out in statements], files=files,
                   setup=prepared_volume(letter, before, free, inodes=next(iter(inodes), None)),
                   check=left_as(letter, after or read_through(before),
                                 [name for name, content in before.items() if isinstance(content, SymbolicLink)]),
                   teardown=lambda work, letter=letter: remove_volume(work, letter), tags={"win98"})
    yield copy_row()
    yield far_link_row()


def far_link_row():
    """Symbolic links that cross volumes: one on the roomy disk beneath to a file of the full volume, whose content
    cannot fit there, and one on the full volume to a file of the disk beneath, where the content fits. The volume is
    reached through a folder of the work folder, as a drive letter would show it to the cases that list the drives."""
    def setup(work):
        (work / "near.txt").write_bytes(OLD_TEXT)
        volume = {"keep.txt": OLD_TEXT, "near.txt": SymbolicLink(str(work / "near.txt"))}
        prepared_volume("links", volume, NEARLY_FULL, drive=False)(work)
        (work / "volume").symlink_to(mount_point(work, "links"))
        (work / "far.txt").symlink_to(mount_point(work, "links") / "keep.txt")

    def check(work, lines):
        left_as("links", {"keep.txt": OLD_TEXT, "near.txt": b"x" * 200000}, ["near.txt"])(work, lines)
        assert (work / "far.txt").is_symlink(), "far.txt is no longer a link"

    statements = [('FilePut("far.txt", StrFill("x", 200000))', "0 1802"),
                  ('FilePut("volume\\near.txt", StrFill("x", 200000))', "200000 0")]
    script = "ErrorMode(@OFF)\n" + "".join(f'r = {statement}\nEcho(r : " " : LastError())\n'
                                            for statement, _ in statements)
    return Case("a full disk keeps the old file: symbolic links from one volume to another", script,
                [out for _, out in statements], setup=setup, check=check,
                teardown=lambda work: remove_volume(work, "links"), tags={"win98"})
