"""The built-ins that replace a whole file, on a small volume that fills up: a failure leaves the old file whole.

Each row gets a tmpfs of its own, mounted outside the prefix's drive C: and linked into it as a drive letter, since all
cases of a batch are set up before any of them runs. Mounting needs root; where it is refused, the case fails and
says why."""
import os
import subprocess

from cases import Case

VOLUME_SIZE = 2 << 20
PAGE = 4096


def mount_point(work, letter):
    return work.parents[3] / "full-disks" / letter  # work is PREFIX/drive_c/cases/N/work


def unmount(folder):
    if os.path.ismount(folder):
        subprocess.run(["umount", "-l", str(folder)], check=True, capture_output=True)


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


def drive_link(work, letter):
    return work.parents[3] / "dosdevices" / f"{letter.lower()}:"


def prepared_volume(letter, files, free):
    def setup(work):
        folder = mount_point(work, letter)
        unmount(folder)  # left by a run that was stopped half-way
        folder.mkdir(parents=True, exist_ok=True)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={VOLUME_SIZE}", "tmpfs", str(folder)],
                                 capture_output=True, text=True)
        if mounted.returncode != 0:
            raise RuntimeError(f"cannot mount a small tmpfs as a full disk (this needs root): {mounted.stderr.strip()}")
        for name, content in files.items():
            (folder / name).write_bytes(content)
        fill(folder, free)
        link = drive_link(work, letter)
        link.unlink(missing_ok=True)
        link.symlink_to(folder)
    return setup


def removed_volume(letter):
    """Takes the drive away again, since the cases that run later in the prefix count on the drives that it has."""
    def teardown(work):
        drive_link(work, letter).unlink(missing_ok=True)
        unmount(mount_point(work, letter))
    return teardown


def left_as(letter, expected):
    def check(work, _):
        folder = mount_point(work, letter)
        found = {path.name: path.read_bytes() for path in folder.iterdir() if path.name != "filler"}
        assert found.keys() == expected.keys(), f"the volume holds {sorted(found)}"
        for name, content in expected.items():
            assert found[name] == content, f"{name} holds {len(found[name])} bytes, not the {len(content)} expected"
    return check


def ini_file(size, end=b"\r\n"):
    """An INI file of exactly `size` bytes, so that one more line needs one more page of the volume."""
    lines = [b"[sec]"] + [b"k%04d=%s" % (number, b"v" * 40) for number in range(size // 48)]
    text = end.join(lines) + end
    return text + b"; " + b"x" * (size - len(text) - 2 - len(end)) + end


def wide(text):
    return text.encode("utf-16-le")


OLD_TEXT = bytes(range(32, 127)) * 210 + b"end"  # 19,953 bytes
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

# Q: is the drive that other cases count on being absent, and is no row's.
# Each row: its drive, the statement, what it gives (result and LastError), the volume's files before, the room left,
# and the files the volume must hold afterwards.
ROWS = [
    ("F", 'FilePut("F:\\keep.txt", StrFill("x", 200000))', "0 1802", {"keep.txt": OLD_TEXT}, NEARLY_FULL, None),
    ("G", 'FilePutW("G:\\keep.txt", StrFill("x", 200000))', "0 1802", {"keep.txt": OLD_TEXT}, NEARLY_FULL, None),
    ("H", 'BinaryWrite(big, "H:\\keep.bin")', "0 1613", {"keep.bin": OLD_TEXT}, NEARLY_FULL, None),
    ("I", 'ArrayFilePut("I:\\keep.txt", rows)', "0 1802", {"keep.txt": OLD_TEXT}, NEARLY_FULL, None),
    ("J", 'ArrayFilePutCSV("J:\\keep.txt", table)', "0 1802", {"keep.txt": OLD_TEXT}, NEARLY_FULL, None),
    ("K", 'IniWritePvt("sec", "key9", "hello", "K:\\keep.ini")', "0 0", {"keep.ini": OLD_INI}, FULL, None),
    ("L", 'IniWritePvt("sec", "key9", StrFill("v", 20000), "L:\\keep.ini")', "0 0", {"keep.ini": OLD_INI},
     NEARLY_FULL, None),
    ("M", 'IniWritePvt("sec", "key9", "hello", "M:\\new.ini")', "0 0", {}, FULL, None),
    ("O", 'IniWritePvt("sec", "key9", "hello", "O:keep.ini")', "0 0", {"keep.ini": OLD_INI}, FULL, None),
    ("P", 'IniDeletePvt("sec", "k0001", "P:\\keep.ini")', "0 0", {"keep.ini": LF_INI}, FULL, None),
    ("T", 'IniWritePvt("sec", "k0001", StrFill("w", 50), "T:\\keep.ini")', "0 0", {"keep.ini": OLD_INI}, FULL, None),
    ("E", 'IniWritePvt("sec", "k0001", StrFill("w", 40), "E:\\keep.ini")', "0 0", {"keep.ini": BAD_UTF8_INI}, FULL,
     None),
    # With room enough, on the volume or in the clusters that the old file holds, the file is replaced as before,
    # and nothing else is left on the volume.
    ("N", 'FilePut("N:\\keep.txt", "new")', "3 0", {"keep.txt": OLD_TEXT}, 64 << 10, {"keep.txt": b"new"}),
    ("D", 'IniWritePvt("sec", "key9", "hello", "D:\\keep.ini")', "1 0", {"keep.ini": OLD_INI}, NEARLY_FULL,
     {"keep.ini": OLD_INI + b"key9=hello\r\n"}),
    ("R", 'IniDeletePvt("sec", "k0001", "R:\\keep.ini")', "0 0", {"keep.ini": OLD_INI}, FULL,
     {"keep.ini": OLD_INI.replace(b"k0001=" + b"v" * 40 + b"\r\n", b"")}),
    ("U", 'IniWritePvt("sec", "k0001", StrFill("w", 40), "U:\\keep.ini")', "1 0", {"keep.ini": OLD_INI}, FULL,
     {"keep.ini": OLD_INI.replace(b"k0001=" + b"v" * 40, b"k0001=" + b"w" * 40)}),
    ("V", 'IniWritePvt("sec", "k0001", StrFill("w", 40), "V:\\keep.ini")', "1 0", {"keep.ini": EDGE_INI}, FULL,
     {"keep.ini": EDGE_INI.replace(b"k0001=" + b"v" * 40, b"k0001=" + b"w" * 40)}),
    ("X", 'IniWritePvt("sec", "k0001", StrFill("w", 40), "X:\\keep.ini")', "1 0", {"keep.ini": WIDE_INI}, FULL,
     {"keep.ini": WIDE_INI.replace(wide("k0001=" + "v" * 40), wide("k0001=" + "w" * 40))}),
    ("Y", 'IniWritePvt("sec", "k0001", StrFill(Num2Char(233), 20), "Y:\\keep.ini")', "1 0", {"keep.ini": UTF8_INI},
     FULL, {"keep.ini": UTF8_INI.replace(b"k0001=" + b"v" * 40, b"k0001=" + "\u00e9".encode() * 20)}),
    # A value that the entry has already changes nothing, and a section that the system keeps in the registry needs
    # no room in the file.
    ("W", 'IniWritePvt("sec", "k0001", StrFill("v", 40), "W:\\keep.ini")', "1 0", {"keep.ini": EDGE_LF_INI}, FULL,
     None),
    ("S", 'IniWritePvt("Desktop", "ZorFullDisk", "1", "S:\\win.ini")', "1 0", {}, FULL, None),
]

PREPARE = """
big = BinaryAlloc(200000)
BinaryEodSet(big, 200000)
rows = ArrDimension(3000)
table = ArrDimension(3000, 2)
For i = 0 To 2999
    rows[i] = StrFill("r", 60)
    table[i, 0] = StrFill("c", 30)
    table[i, 1] = i
Next
ErrorMode(@OFF)
"""


def cases():
    for letter, statement, out, before, free, after in ROWS:
        script = PREPARE + f'r = {statement}\nEcho(r : " " : LastError())\n'
        yield Case(f"a full disk keeps the old file: {statement}", script, [out],
                   setup=prepared_volume(letter, before, free),
                   check=left_as(letter, after or before),
                   teardown=removed_volume(letter))
