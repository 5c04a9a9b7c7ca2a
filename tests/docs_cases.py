"""The scripts of docs/: every block fenced as `qrt` runs as written, and prints what its page says."""
import re

from cases import Case
from project import ROOT


def desktop_links(work):
    """Removes the shortcut that the page about shortcuts makes on the desktop of the prefix."""
    for link in work.parents[2].glob("users/*/Desktop/Notes.lnk"):
        link.unlink()


def colours_replaced(work, _):
    assert (work / "page.txt").read_bytes() == b"The color of the sky.\r\ncolor and color.\r\n"


def link_made(work, _):
    assert list(work.parents[2].glob("users/*/Desktop/Notes.lnk"))


# Each block by its page and its first line: what the reader is told to have, and what it prints.
BLOCKS = {
    ("ask-dialogs.md", 'fruit = AskItemList("Pick some", "pear,apple,fig", ",", 1, 3)'): dict(
        drive="window Pick some\nselect 101 0\nselect 101 2\nclick 1\n"),
    ("binary-buffers.md", 'b = BinaryAlloc(FileSize("page.txt") + 1000)'): dict(
        files={"page.txt": "The colour of the sky.\nColour and colour.\n"}, check=colours_replaced),
    ("binary-buffers.md", 'length = DllCall("kernel32.dll", long:"lstrlenA", lpstr:"four")'): dict(
        out=["4 1.41421356"]),
    ("com.md", 'files = ObjectCreate("Scripting.FileSystemObject")'): dict(files={"a.txt": "12345", "b.txt": ""},
                                                                          out=["a.txt 5", "b.txt 0"]),
    ("dialog-format.md", 'AskFormat = "ZAZAROVA,6.1"'): dict(drive="window City\nkey 13\n"),
    ("errors-and-debugging.md", "#DefineFunction OnError(error)"): dict(out=["line 7: Attempt to divide by zero"]),
    ("files.md", 'file = FileOpen("names.txt", "READ")'): dict(files={"names.txt": "Ada\nGrace\n"},
                                                            out=["Ada", "Grace"]),
    ("language.md", "#DefineFunction Greeting(name)"): dict(out=[f"{i}. Hello, world!" for i in (1, 2, 3)]),
    ("language.md", "n = 1"): dict(out=["one line", "a block"]),
    ("language.md", "n = 3"): dict(out=["9", "7"]),
    ("language.md", "For n = 1 To 3"): dict(out=["1 falls through", "2 falls through", "3 any other"]),
    ("shortcuts-pipes-icons.md", 'link = ShortcutDir("Desktop", 0, 1) : "Notes.lnk"'): dict(
        setup=desktop_links, check=link_made, teardown=desktop_links),
    ("system.md", 'RegSetDword(@REGCURRENT, "Software\\Example[Count]", 3)'): {},
    ("windows.md", 'Run("notepad.exe", "")'): {},
    ("writing-an-extender.md", 'AddExtender("greeter.dll")'): dict(out=["Hello, world!"]),  # beside the test runner
}


def blocks():
    for page in sorted((ROOT / "docs").glob("*.md")):
        for script in re.findall(r"^```qrt\n(.*?)^```$", page.read_text(), re.M | re.S):
            yield page.name, script


def fails(reason):
    def setup(_):
        raise LookupError(reason)

    return setup


def cases():
    expected = dict(BLOCKS)
    for page, script in blocks():
        first = script.partition("\n")[0]
        if (page, first) in expected:
            yield Case(f"{page}: {first}", script, **expected.pop((page, first)))
        else:
            yield Case(f"{page}: {first}", script, setup=fails("a second block so begins, or none is listed here"))
    for page, first in expected:
        yield Case(f"{page}: {first}", "", setup=fails("no block of the page begins so"))
