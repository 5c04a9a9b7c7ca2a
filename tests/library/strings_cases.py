"""The string and list built-ins against Python's own, in both forms and up to the extreme integers."""
from itertools import product

from cases import Case

NUMBERS = [-2**31, -2, -1, 0, 1, 2, 3, 5, 6, 7, 2**31 - 1]
WIDTHS = [0, 1, 3, 4, 8]
TEXTS = ["", "abcAbc"]
LISTS = ["", "a", ",", "a,", ",a,,bc"]


def index(text, part, start, backward):
    start = start or (len(text) if backward else 1)
    if not 1 <= start <= len(text):
        return 0
    if not part:
        return start
    return 1 + (text.rfind(part, 0, start) if backward else text.find(part, start - 1))


def scan(text, characters, start, backward):
    found = [at for at in (index(text, c, start, backward) for c in characters or [""]) if at]
    return (max if backward else min)(found, default=0)


def sub(text, start, length):
    return "" if start < 1 or length < -1 else text[start - 1:][:None if length == -1 else length]


def padding(text, pad, width):
    return ((pad or " ") * width)[:max(width - len(text), 0)]


def split(items):
    return items.split(",") if items else []


def edited(items, number, replacement):
    parts = split(items)
    number = len(parts) if number == -1 else number
    if 1 <= number <= len(parts):
        parts[number - 1:number] = replacement
    return ",".join(parts)


def extract(number, items):
    parts = split(items)
    number = len(parts) if number == -1 else number
    return parts[number - 1] if 1 <= number <= len(parts) else ""


def insert(number, items):
    parts = split(items)
    parts.insert(len(parts) if number < 0 else number, "X")
    return ",".join(parts)


def calls():
    """The name, the arguments and the expected result."""
    for arguments in product(TEXTS, ["", "bc", "A", "cb"], NUMBERS, [0, 1]):
        text, part, start, backward = arguments
        yield "StrIndex", arguments, index(*arguments)
        yield "StrIndexNc", arguments, index(text.lower(), part.lower(), start, backward)
        yield "StrScan", arguments, scan(*arguments)
    for arguments in product(TEXTS, NUMBERS, NUMBERS):
        yield "StrSub", arguments, sub(*arguments)
    for arguments in product(["", "abc"], ["", "xy"], WIDTHS):
        text, _, width = arguments
        yield "StrFix", arguments, text[:width] + padding(*arguments)
        yield "StrFixLeft", arguments, padding(*arguments) + text[max(len(text) - width, 0):]
    for text, old, new in product(["", "aaa", "abAab"], ["", "a", "aa", "ab"], ["", "aXa"]):
        yield "StrReplace", (text, old, new), text.replace(old, new) if old else text
    for items, number in product(LISTS, NUMBERS):
        yield "ItemExtract", (number, items, ","), extract(number, items)
        yield "ItemInsert", ("X", number, items, ","), insert(number, items)
        yield "ItemRemove", (number, items, ","), edited(items, number, [])
        yield "ItemReplace", ("X", number, items, ","), edited(items, number, ["X"])


def cases():
    for form, spelling in ("ANSI", '"{}"'), ("UTF-16", 'ChrStringToUnicode("{}")'):
        script, out = "", []
        for name, arguments, result in calls():
            written = ", ".join(spelling.format(a) if isinstance(a, str) else f'"{a}"' for a in arguments)
            label = f"{name} {' '.join(map(str, arguments))}"
            script += f'Echo("{label} [" : {name}({written}) : "]")\n'
            out.append(f"{label} [{result}]")
        yield Case(f"every position and length, {form}", script, out)
