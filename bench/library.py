"""The built-in library: everyday string work, and large texts, lists and files."""
import random

from workloads import Linear, Ratio, Versus

STRINGS = """
total = 0
For i = 1 To 300000
    text = StrUpper("item number " : i : " of the list")
    text = StrReplace(text, "NUMBER", "no.")
    total = total + StrIndex(StrSub(text, 3, 20), "OF", 1, @FWDSCAN)
Next
Echo(total)
"""

STRINGS_VBS = """
total = 0
For i = 1 To 300000
    text = UCase("item number " & i & " of the list")
    text = Replace(text, "NUMBER", "no.")
    total = total + InStr(1, Mid(text, 3, 20), "OF")
Next
WScript.Echo total
"""


def on_large_text(call):
    return lambda size: f'text = StrFill("some words, ", {size})\nFor i = 1 To 20\n    result = {call}\nNext\n'


def write_words(folder, count):
    chance = random.Random(1)
    (folder / "words.txt").write_text(",".join(f"w{chance.randrange(10**9)}" for _ in range(count)))


def sort_words(_):
    return 'IntControl(65, 2000000, 0, 0, 0)\nlines = ArrayFileGet("words.txt")\nsorted = ItemSort(lines[0], ",")\n'


def write_rows(folder, count):
    (folder / "rows.csv").write_text("".join(f'{row},"a ""quoted"", field", plain ,2.5\n' for row in range(count)))


def read_rows(_):
    return 'For i = 1 To 10\n    rows = ArrayFileGetCSV("rows.csv", 0)\nNext\n'



INI_PRELUDE = 'file = DirGet() : "settings.ini"\n'
INI_WRITES = """
For i = 1 To 1000
    IniWritePvt("Main", "key" : i mod 10, i, file)
Next
"""
INI_WRITES_BARE = """
For i = 1 To 1000
    DllCall("kernel32.dll", long:"WritePrivateProfileStringA", lpstr:"Main", lpstr:"key" : i mod 10, lpstr:i, lpstr:file)
Next
"""


def settings_file(folder):
    lines = [f"[Section{section}]" + "".join(f"\nentry{n}=value {n}" for n in range(20)) for section in range(20)]
    (folder / "settings.ini").write_text("\n".join(["[Main]", *lines]) + "\n", newline="\r\n")

def workloads():
    yield Versus("strings", STRINGS, STRINGS_VBS, headline=True)
    yield Linear("StrReplace on 8 MB", on_large_text('StrReplace(text, "words", "letters")'), 8 << 20)
    yield Linear("StrClean on 8 MB", on_large_text('StrClean(text, "O,", "--", 0, 1)'), 8 << 20)
    yield Linear("StrCnt on 8 MB", on_large_text('StrCnt(text, "WORDS", 1, -1, 0)'), 8 << 20)
    yield Linear("ItemSort of 100,000 items", sort_words, 100_000, write_words)
    yield Linear("ArrayFileGetCSV of 100,000 rows", read_rows, 100_000, write_rows)
    yield Ratio("1,000 IniWritePvt against the system's own call", INI_WRITES, INI_WRITES_BARE, 1.5,
                setup=settings_file, prelude=INI_PRELUDE)
