"""The page of error messages, made from the message lists of src/resources/messages."""
import re

from project import ROOT

PAGE = ROOT / "docs/error-messages.md"
ENTRY = re.compile(r'^(MESSAGE|LABEL|HINT)\((\d+), \w+, ((?:"(?:[^"\\]|\\.)*" *)+)\)$', re.M)

HEAD = """\
# Error messages

Every error that a script can meet, by number, with its message: the text that the error box, the console host's
report and `qrerrortextstring` give. Most messages begin with the name of the function that failed. The number
tells the severity, and the severity what the error does under each `ErrorMode` (see
[Errors and debugging](errors-and-debugging.md)):

| numbers | severity |
|---|---|
| 1000 to 2000 | minor: under `@OFF` the script goes on without a word |
| 2001 to 3000 | moderate: the user may go on, under `@NOTIFY` or `@OFF` |
| 3001 and up | fatal: the script ends |

`IntControl(34, number, 0, 0, 0)` gives the message of a number while a script runs, and a language file may
replace it. What the error box adds under "More Error Info" (the file, the window, the system's own reason) belongs
to the moment and is not listed here.

`scripts/error-page` makes this page from the message lists of the source, so it is not edited by hand.
"""

SHORT = 40  # a section of more messages than this is divided by hundreds
SECTIONS = [
    ("Minor errors", 1000, 2000, "1000 to 2000"),
    ("Moderate errors", 2001, 3000, "2001 to 3000"),
    ("Fatal errors", 3001, 3999, "3001 to 3999"),
]

TAIL = """\
## Beyond the errors

When a script cannot be started, an `#include` fails, or Ctrl+Break stops the script, the error box shows one of
these, and the script ends:

{early}

Cancel, in a box of the engine's own or in one that the script asks for, is 9999, "{cancel}":
the number that `IntControl(72, ...)` handles and that a handler's array holds as its element 0. Unless a handler
takes it, it ends the script without a report. The other numbers from 9000 up carry an `Exit`, or an error already
reported, out of a function or a called file, and never reach a script.
"""


def listed(*kinds):
    """The texts of the message lists by number, of the kinds named (MESSAGE, LABEL, HINT), as the string table holds
    them."""
    texts = {}
    for path in sorted((ROOT / "src/resources/messages").glob("*.inc")):
        for kind, number, parts in ENTRY.findall(path.read_text()):
            if kind in kinds:
                text = "".join(re.findall(r'"((?:[^"\\]|\\.)*)"', parts))
                texts[int(number)] = text.encode("latin-1").decode("unicode_escape")
    return texts


def cell(text):
    """A message as the text of a table cell, which Markdown shows as it is."""
    text = re.sub(r"([\\`*|])", r"\\\1", text)
    return text.replace("<", "&lt;").replace(">", "&gt;")


def table(messages):
    return "| number | message |\n|---|---|\n" + "".join(f"| {number} | {cell(text)} |\n"
                                                         for number, text in sorted(messages.items()))


def page():
    messages = listed("MESSAGE")
    parts = [HEAD]
    for title, first, last, numbers in SECTIONS:
        own = {number: text for number, text in messages.items() if first <= number <= last}
        parts.append(f"## {title}: {numbers}\n")
        if len(own) <= SHORT:
            parts.append(table(own))
            continue
        for hundred in sorted({number // 100 for number in own}):
            parts.append(f"### {max(hundred * 100, first)} to {min(hundred * 100 + 99, last)}\n")
            parts.append(table({number: text for number, text in own.items() if number // 100 == hundred}))
    early = table({number: text for number, text in messages.items() if number < 1000})
    parts.append(TAIL.format(early=early.rstrip("\n"), cancel=cell(messages[9999])))
    return "\n".join(parts)
