"""The scripts of examples/."""
from cases import Case
from project import ROOT


def example(name, out, **more):
    return Case(name, (ROOT / "examples" / name).read_text(), out, **more)


def cases():
    yield example("hello.qrt", ["Hello, world!"])
    yield example("error-handler.qrt", ["line 9: Attempt to divide by zero", "share is -1"])
    yield example("notepad.qrt", ["Dear Sir, thank you."])
    yield example("largest-files.qrt", ["       100  b", "        20  d", "         3  c"],
                  files={"a": b"x", "b": b"x" * 100, "c": b"x" * 3, "d": b"x" * 20})
    yield example("dialog.qrt", ["Office documents: Contracts, Invoices to File server, keeping 14"],
                  drive="window Nightly backup\nkey 13\n")
