"""Version resources of crafted programs: one that the system cannot read soundly gives "NONE", never a crash."""
import struct

from cases import Case
from programs import program

VERSION = """1 VERSIONINFO
FILEVERSION 1,2,3,4
PRODUCTVERSION 5,6,7,8
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904B0"
    BEGIN
      VALUE "FileDescription", "Crafted program"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x409, 1200
  END
END
"""
READ = 'Echo(FileVerInfo("a.exe", "", "FileDescription") : "|" : FileVerInfo("a.exe", "", "") : "|" : ' \
       'FileVerInfo("a.exe", "", "#FileVersion"))\n'


def padded(data):
    return data.ljust(-(-len(data) // 4) * 4, b"\0")


def record(key, value=b"", *children):
    """A record of a 16-bit version resource: its length, the length of its value, its key, value and children."""
    body = padded(padded(key.encode() + b"\0") + value) + b"".join(map(padded, children))
    return struct.pack("<HH", 4 + len(body), len(value)) + body


def old_program(resource):
    """A 16-bit program whose one resource, the version, follows the table at 256, in units of 16 bytes."""
    units = -(-len(resource) // 16)
    table = struct.pack("<HHH4xHHHH4xH", 4, 0x8010, 1, 16, units, 0, 0x8001, 0)
    headers = struct.pack("<2s58xI", b"MZ", 64) + struct.pack("<2s34xHH24x", b"NE", 64, 64 + len(table))
    return (headers + table).ljust(256, b"\0") + resource.ljust(units * 16, b"\0")


def patched(content, offset, layout, *values):
    content = bytearray(content)
    struct.pack_into("<" + layout, content, offset, *values)
    return bytes(content)


def cases():
    sound = program(VERSION)
    section = sound.index(b".rsrc\0")
    address, _, start = struct.unpack_from("<III", sound, section + 12)
    root = sound.index("VS_VERSION_INFO".encode("utf-16-le")) - 6
    length = struct.unpack_from("<H", sound, root)[0]
    entry = sound.index(struct.pack("<II", root - start + address, length))
    yield Case("a version resource that another compiler made", READ, ["Crafted program|040904b0|1,2,3,4"],
               files={"a.exe": sound}, tags={"win98"})
    # Packed programs leave the bytes of their other resources where the file has none; the system still reads
    # the version.
    packed = program(VERSION + '2 RCDATA\nBEGIN\n  "packed bytes"\nEND\n')
    packed_address, _, packed_start = struct.unpack_from("<III", packed, packed.index(b".rsrc\0") + 12)
    data = packed.index(struct.pack("<II", packed.index(b"packed bytes") - packed_start + packed_address, 12))
    yield Case("a program whose other resource lies outside the file", READ, ["Crafted program|040904b0|1,2,3,4"],
               files={"a.exe": patched(packed, data, "I", 0x100000)}, tags={"win98"})

    fixed = struct.pack("<13I", 0xFEEF04BD, 0x10000, 0x10002, 0x30004, 0x50006, 0x70008, 0x3F, 0, 1, 1, 0, 0, 0)
    old = record("VS_VERSION_INFO", fixed, record("StringFileInfo", b"", record("040904E4", b"", record(
        "FileDescription", b"Old program\0"))), record("VarFileInfo", b"", record("Translation", struct.pack("<HH", 0x409, 1252))))
    yield Case("a 16-bit program's version resource", READ, ["Old program|040904e4|1,2,3,4"],
               files={"a.exe": old_program(old)}, tags={"win98"})
    # The system walks the table from type to type and would run off its end.
    for name, exe in {"a table without its end": patched(old_program(old), 102, "H", 64 + 22),
                      "a type with more resources than the table holds": patched(old_program(old), 132, "H", 0xFFFF)}.items():
        yield Case(f"a damaged 16-bit program has no version: {name}", READ, ["NONE|NONE|NONE"], files={"a.exe": exe})

    beyond = patched(sound, entry, "I", 0xFFFFFF00)
    for name, exe in {"a resource longer than the file": patched(sound, entry + 4, "I", 0x7FFFFFF0),
                      "a resource just past the end": patched(sound, entry + 4, "I", len(sound) - root + 1),
                      "a resource beyond the end": beyond,
                      "a file cut inside the resource": sound[:root + length // 2],
                      "a tree that leads out of the file": patched(sound, start + 20, "I", 0x8FFFFF00),
                      "a resource that claims to be longer": patched(sound, root, "H", 0xFFFF)}.items():
        yield Case(f"a damaged program has no version: {name}", READ, ["NONE|NONE|NONE"], files={"a.exe": exe},
                   tags={"win98"})

    # The system's installer compares the versions of the new file and of the installed copy.
    install = 'DirMake("app")\nFileCopy("b.exe", "app\\a.exe", 0)\nEcho(InstallFile("a.exe", "", "app", 1, 0))\n'
    for name, (new, installed, code) in {"the new file": (beyond, sound, 0x10000),
                                         "the installed copy": (sound, beyond, 0x20000)}.items():
        yield Case(f"InstallFile cannot read {name} when its version resource is damaged", install, [f"{code}|"],
                   files={"a.exe": new, "b.exe": installed})
