"""Inputs with which the fuzzer once brought the engine down."""
from cases import Case
from project import ROOT


def finding(name):
    return (ROOT / "tests/fuzz/findings" / name).read_bytes()


def cases():
    yield Case("a resource tree that leads out of the file", 'icons = IconInfo("a.exe", 0)\nEcho(icons[0, 0, 0])\n', ["0"],
               files={"a.exe": finding("stray-resource-entry.bin")})
    # The system converts the texts of an old program's version resource to UTF-16 at any byte.
    yield Case("a version text at an odd byte", 'Echo(FileVerInfo("a.exe", "", "FileDescription"))\n', ["Old program"],
               files={"a.exe": finding("version-text-at-odd-byte.bin")}, tags={"win98"})
    # The system reads as much of a shortcut's item list as there is, and walks the rest of the room it made.
    yield Case("a shortcut whose item list runs past its end", 'ShortcutInfo("a.lnk")\n', error=1418,
               files={"a.lnk": finding("shortcut-list-past-end.bin")})
    # The system measures an old program's resource table up to the table after it, and would ask for gigabytes.
    yield Case("a resource table that ends before it starts", 'Echo(FileVerInfo("a.exe", "", "FileDescription"))\n',
               ["NONE"], files={"a.exe": finding("resource-table-ends-before-it-starts.bin")})
    # The system reads a header at a negative offset from wherever it had stopped reading: here the DOS header's end.
    yield Case("a negative offset of the program's header", 'Echo(FileVerInfo("a.exe", "", "FileDescription"))\n',
               ["NONE"], files={"a.exe": finding("negative-header-offset.bin")})
