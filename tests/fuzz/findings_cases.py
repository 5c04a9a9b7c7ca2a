"""Inputs with which the fuzzer once brought the engine down."""
from cases import Case
from project import ROOT


def cases():
    program = (ROOT / "tests/fuzz/findings/stray-resource-entry.bin").read_bytes()
    yield Case("a resource tree that leads out of the file", 'icons = IconInfo("a.exe", 0)\nEcho(icons[0, 0, 0])\n', ["0"],
               files={"a.exe": program})
