"""Inputs with which the fuzzer once brought the engine down."""
from cases import Case
from project import ROOT


def cases():
    program = (ROOT / "tests/fuzz/findings/stray-resource-entry.bin").read_bytes()
    yield Case("a resource tree that leads out of the file", 'IconInfo("a.exe", 0)\n', error=1680, files={"a.exe": program})
