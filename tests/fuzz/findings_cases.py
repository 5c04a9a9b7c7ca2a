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
