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

    for name, exe in {"a resource longer than the file": patched(sound, entry + 4, "I", 0x7FFFFFF0),
                      "a resource just past the end": patched(sound, entry + 4, "I", len(sound) - root + 1),
                      "a resource beyond the end": patched(sound, entry, "I", 0xFFFFFF00),
                      "a file cut inside the resource": sound[:root + length // 2],
                      "a tree that leads out of the file": patched(sound, start + 20, "I", 0x8FFFFF00),
                      "a resource that claims to be longer": patched(sound, root, "H", 0xFFFF)}.items():
        yield Case(f"a damaged program has no version: {name}", READ, ["NONE|NONE|NONE"], files={"a.exe": exe},
                   tags={"win98"})
