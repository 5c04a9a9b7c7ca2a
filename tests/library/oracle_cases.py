"""Dates, floating point, code pages and INI files against Python's library."""
import configparser
import math
import random
import struct
from datetime import datetime, timedelta

from cases import Case

DAY_NUMBER_BEFORE_YEAR_1 = 366


def table(name, rows):
    rows = list(rows)
    return Case(name, "".join(f"Echo({call})\n" for call, _ in rows), [str(result) for _, result in rows])


def written(time):
    return f"{time.year:04}:{time:%m:%d:%H:%M:%S}"


def calendar():
    chance = random.Random(1)
    edges = [datetime(year, month, day) for year in (100, 1900, 2000, 2023, 2024)
             for month, day in ((1, 1), (1, 31), (2, 28), (3, 1), (3, 31), (12, 31))]
    anywhere = [datetime(100, 1, 1) + timedelta(seconds=chance.randrange(300 * 10**9)) for _ in range(70)]
    for time in edges + anywhere:
        text, number = written(time), time.toordinal() + DAY_NUMBER_BEFORE_YEAR_1
        yield f'TimeJulianDay("{text}")', number
        yield f"TimeJulToYmd({number})", text[:10] + ":00:00:00"

        days, hours, minutes, seconds = (chance.randrange(limit) for limit in (2000, 100, 10**4, 10**8))
        span = timedelta(days=days, hours=hours, minutes=minutes, seconds=seconds)
        amount, later = f"0:0:{days}:{hours}:{minutes}:{seconds}", time + span
        yield f'TimeAdd("{text}", "{amount}")', written(later)
        yield f'TimeSubtract("{text}", "{amount}")', written(time - span)
        yield f'TimeDiffSecs("{text}", "{written(later)}")', -int(span.total_seconds())
        yield f'TimeDiffDays("{written(later)}", "{text}")', (later.date() - time.date()).days
        for end in [later] + [edge for edge in edges if time <= edge < time + timedelta(days=800)]:
            yield f'TimeAdd("{text}", TimeDiff("{written(end)}", "{text}"))', written(end)


def floats():
    functions = {"Acos": math.acos, "Asin": math.asin, "Atan": math.atan, "Ceiling": math.ceil, "Cos": math.cos,
                 "Cosh": math.cosh, "Exp": math.exp, "Fabs": math.fabs, "Floor": math.floor, "Log10": math.log10,
                 "LogE": math.log, "Sin": math.sin, "Sinh": math.sinh, "Sqrt": math.sqrt, "Tan": math.tan,
                 "Tanh": math.tanh}
    for x in -1.5, -1.0, 0.3, 1.0, 7.25:
        bits, = struct.unpack("<i", struct.pack("<f", x))
        yield f"DataCast({x}, 1)", bits
        yield f"Fabs(DataCast({bits}, 0) - {x}) < 1e-7", 1
        for name, function in functions.items():
            try:
                yield f'"{name}" : (Fabs({name}({x}) - {function(x):.13f}) < 1e-11)', f"{name}1"
            except ValueError:
                pass  # outside the function's domain


def code_pages():
    for number, text in (437, "Çü░"), (1251, "Жук"), (932, "表aソ"), (65001, "é€😀"):
        narrow, wide = (text.encode(codec).hex().upper() for codec in (f"cp{number}", "utf-16-le"))
        yield f"IsInt(ChrSetCodePage({number}))", 1
        yield f'ChrUnicodeToHex(ChrHexToString("{narrow}"))', wide
        yield f'ChrStringToHex(ChrUnicodeToString(ChrHexToUnicode("{wide}")))', narrow


def check_ini(folder, _):
    parser = configparser.ConfigParser()
    parser.read(folder / "new.ini", encoding="cp1252")
    assert {name: dict(parser[name]) for name in parser.sections()} == {"Main": {"a": "é = 2", "empty": ""}}


def cases():
    yield table("the calendar", calendar())
    yield table("floating point", floats())
    yield table("code pages", code_pages())
    entries = ("a", "1"), ("empty", ""), ("a", "é = 2")
    yield Case("a new INI file", "".join(f'IniWritePvt("Main", "{k}", "{v}", ".\\new.ini")\n' for k, v in entries),
               check=check_ini)
    yield Case("a long INI value", 'Echo(StrLen(IniReadPvt("Main", "a", "", ".\\long.ini")))\n', ["65000"],
               files={"long.ini": f"[Main]\na={'x' * 65000}\n"})
