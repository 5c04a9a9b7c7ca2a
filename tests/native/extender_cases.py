"""Extenders of every interface. fixtures/extender.cpp behaves as the name of its copy says."""
from cases import Case, expand_table

PRELUDE = """
#DefineFunction Add(name)
    kind = "ansi"
    If name == "one" Then kind = "v1"
    If name == "wide" Then kind = "wide"
    FileCopy(Environment("ZOR_BIN") : "extender_" : kind : ".dll", name : ".dll", 0)
    Return AddExtender(DirGet() : name : ".dll")
#EndFunction
wide = ChrHexToUnicode("61006200")
list = ArrDimension(3)
list[0] = "zero"
list[1] = wide
list[2] = 2.5
"""


def table(name, start, rows):
    return expand_table(Case(name, PRELUDE + start + "\n"), rows.strip().splitlines())


def calls():
    yield from table("interface 1", 'Add("one")', """
Describe(1, 2.5) : " " : Describe(wide) => 12.5 ab-
n = Calls() ¶ AsFloat("1.25") * 2 : " " : VarType(n) : Calls() => 2.5 12
FailWith(-3, "77: broken") => error 77
AddExtender(DirGet() : "one.dll", 1) => error 1654
""")
    for name in ("two", "three"):
        yield from table(f"interface {name}", f'Add("{name}")', """
Describe(5, 2.5, wide, ArrDimension(2, 3)) => 1:5 20:25 2:ab 100:2x3
GiveBack(5) : GiveBack("xy") : GiveBack(0.5) : ArrInfo(GiveBack(ArrDimension(0)), 0) => 5xy0.50
copy = GiveBack(list) ¶ copy[0] = "other" ¶ copy[1] : copy[2] : list[0] : VarType(list[1]) => ab2.5zero128
Reverse(list) ¶ filler = "overwrites a freed block" ¶ list[0] : list[1] : list[2] => 2.5abzero
Reverse(list) ¶ Renumber(list) ¶ list[1] = "x" ¶ VarType(list[0]) : StrCat(list[0]) : list[1] : list[2] => 3zeroxnew
Describe(ArrDimension(65536)) => error 1730
""")
    for name, text in (("four", "82:ab"), ("five", "80:Lab"), ("wide", "80:Lab")):
        yield from table(f"interface {name}", f'Add("{name}")', f"""
Describe(5, 2.5, wide, list) => 1:5 20:25 {text} 100:3
AsAnsi(wide) => 82:ab
GiveBack(5) : GiveBack("xy") : GiveBack(0.5) => 5xy0.5
same = GiveBack(list) ¶ Drop(list) ¶ other = ArrDimension(3) ¶ same[0] => zero
AddExtender(DirGet() : "{name}.dll", 44) ¶ Calls() => 107
""")
    yield from table("a text in both forms, asked for as a float", 'Add("five")', """
back = GiveBack(wide) ¶ AsFloat(ChrHexToUnicode("31003200")) : " " : VarType(back) => a2:120 128
""")
    yield from table("COM values", 'Add("four")', """
d = ObjectCreate("Scripting.Dictionary") ¶ Describe(d, ObjectType("I2", 7)) => 200:vt9 200:vt2
d.Add("key", 5) ¶ same = GiveBack(d) ¶ Drop(d) ¶ same.Item("key") => 5
""")
    yield from table("COM values for an old interface", 'Add("three")', """
Describe(ObjectType("I2", 7), ObjectType("BSTR", "ab"), ObjectType("ARRAY", list)) => 1:7 2:ab 100:3x0
list[0] = ObjectType("I2", 7) ¶ Reverse(list) ¶ list[2] : VarType(list[2]) => 71
""")
    yield from table("the example", 'AddExtender(Environment("ZOR_BIN") : "greeter.dll")', """
Greet("you") : Greetings() => Hello, you!1
numbers = Squares(@dozen) ¶ numbers[11] => 121.0
Greet("") => error 201
""")


def failures():
    # The record is a text unless it claims a form other than ANSI text: flags 0 and the handle bits count.
    by_flags = """
ErrorMode(@off) ¶ FailWith(-1, "55:flags zero", 0) ¶ LastError() : qrerrortextstring => 5555:flags zero
s = "" ¶ ErrorMode(@off) ¶ For i = 1 To 9 ¶ FailWith(-1, "5:", ItemExtract(i, "0 2 4 8 1 32 128 256 512", " ")) ¶ s = s : LastError() : "," ¶ Next ¶ s => 5,5,5,5,999,999,999,999,999,
"""
    for name in ("three", "four"):
        yield from table(f"a failure's text by the flags of its record, interface {name}", f'Add("{name}")', by_flags)
    yield from table("failures", 'Add("four")', """
ErrorMode(@off) ¶ FailWith(-1, "123: first") ¶ LastError() : qrerrortextstring => 123123: first
FailWith(-1) ¶ LastError() : qrerrortextstring => 999Extender Error: Undefined error occurred
IntControl(87, 2, 0, 0, 0) ¶ Execute FailWith(-2, "55:") ¶ "went on" => went on
ErrorMode(@off) ¶ FailWith(-2, "44: moderate") => error 44
FailWith(-4) => error 3210
FailWith(-7) => error 1643
FailWith(-8) => error 3210
""")
    handled = 'Add("four")\nIntControl(73, 1, 0, 0, 0)\nFailWith(-3, "9: x")\nExit\n:QRERRORHANDLER\nEcho(LastError())\n'
    yield Case("an error handler gets the function's own number", PRELUDE + handled, ["9"])
    cancelled = 'Add("four")\nFailWith(-5)\nExit\n:CANCEL\nEcho("cancelled")\n'
    yield Case("a function can cancel", PRELUDE + cancelled, ["cancelled"])
    yield Case("a function can stop the script", PRELUDE + 'Add("four")\nFailWith(-6)\nEcho("not reached")\n')


def loading():
    yield from table("loading", "", """
AddExtender("missing.dll") => error 1394
AddExtender(StrFill("x", 259)) => error 1394
AddExtender(StrFill("x", 260)) => error 1394
AddExtender(StrFill("x\\", 70000)) => error 1394
FilePut("text.dll", "not a program") ¶ AddExtender(DirGet() : "text.dll") => error 1437
AddExtender("kernel32.dll") => error 1395
Add("future") => error 1651
Add("refuses") => error 1399
Add("bkRNT32i") => error 1664
Add("BKctl34i") => error 1664
For i = 0 To 10 ¶ Add("four" : i) ¶ Next => error 1393
For i = 0 To 9 ¶ Add("four" : i) ¶ Next ¶ AddExtender(DirGet() : "four3.dll") => 1
""")
    for name, error in (("breaks", 1399), ("longname", 1395), ("badnumber", 1395)):
        yield from table(f"an enumeration that goes wrong: {name}", "", f"""
FileCopy(Environment("ZOR_BIN") : "extender_ansi.dll", "{name}.dll", 0) ¶ ErrorMode(@off) ¶ AddExtender(DirGet() : "{name}.dll") ¶ LastError() : " " : Describe(1) => {error} 1:1
""")
    yield from table("more functions than fit", "", 'Add("many") => error 1396')

    def ended_twice(folder, _):
        assert (folder / "ended.txt").read_text() == "endedended"

    yield Case("each is told of the end", PRELUDE + 'Add("one")\nAdd("wide")\n', check=ended_twice)

    def traced(folder, _):
        assert "four.dll (file version: " in (folder / "trace.txt").read_text()

    again = 'Add("four")\nDebugTrace(@on, "trace.txt")\nAddExtender(DirGet() : "four.dll")\n'
    yield Case("the trace names it", PRELUDE + again, check=traced)


def cases():
    for group in (calls, failures, loading):
        yield from group()
