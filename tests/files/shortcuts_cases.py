"""Shortcut files as bytes: what the built-ins write, and what they make of files that others wrote."""
import struct
import uuid

from cases import Case

LINK_CLASS = uuid.UUID("00021401-0000-0000-C000-000000000046").bytes_le
HAS_DESCRIPTION, HAS_ARGUMENTS, IS_UNICODE = 0x04, 0x20, 0x80


def link(description, arguments, hotkey):
    header = struct.pack("<I16sI36xIH10x", 76, LINK_CLASS, HAS_DESCRIPTION | HAS_ARGUMENTS | IS_UNICODE, 1, hotkey)
    texts = (struct.pack("<H", len(text)) + text.encode("utf-16-le") for text in (description, arguments))
    return header + b"".join(texts) + bytes(4)


def cases():
    good = link("Café", "-x", 0x0A24)
    yield Case("a shortcut made elsewhere is read", 'Echo(StrReplace(ShortcutInfo("a"), @TAB, "|"))\n',
               ["|-x||2|Café|^?{HOME}||0"], files={"a.lnk": good})

    def check(work, _):
        stored = [struct.unpack_from("<IH", path.read_bytes(), 60) for path in sorted(work.iterdir())]
        assert stored == [(7, 0), (1, 0x0174), (3, 0)], stored

    script = """
For mode = 1 To 3
    ShortcutMake(mode, "C:\\windows\\notepad.exe", "", "", mode)
Next
ShortcutExtra("2", "", "+{F5}", "", 0)
"""
    yield Case("show modes and hotkeys are stored as the shell's codes", script, check=check)

    script = """
ErrorMode(@OFF)
ShortcutInfo("a")
Echo(LastError())
ShortcutEdit("a", "x", "", "", 0)
Echo(LastError())
ShortcutExtra("a", "x", "", "", 0)
Echo(LastError())
"""
    for name, content in {"empty": b"", "cut in its header": good[:40], "cut in a text": good[:81],
                          "of another class": good[:4] + bytes(16) + good[20:],
                          "with an overlong text": good[:76] + b"\xff\x7f" + good[78:]}.items():
        def unchanged(work, _, content=content):
            assert (work / "a.lnk").read_bytes() == content

        yield Case(f"a file that is {name} is refused and left alone", script, ["1418"] * 3, files={"a.lnk": content},
                   check=unchanged)
