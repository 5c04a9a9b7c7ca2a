"""Dialogs of the format 6.1. Python only spells out their long definitions."""
import struct

from cases import Case, expand_table

DEFAULT = "DEFAULT"
RED_BITMAP = struct.pack("<2sI4xIIiiHH24x", b"BM", 58, 54, 40, 1, 1, 1, 24) + bytes([0, 0, 255, 0])


def control(kind, variable=DEFAULT, text=DEFAULT, value=DEFAULT, *, at="8,8,60,14", tab=0, style=0, font=DEFAULT,
            color=DEFAULT, back=DEFAULT):
    return ",".join(map(str, [at, kind, variable, text, value, tab, style, font, color, back]))


def define(*controls, name="d", procedure="Proc"):
    settings = dict(Format="zazarova, 6.1", Caption="Test " + name, Width=200, Height=120, Procedure=procedure,
                    NumControls=len(controls)) | {f"{number:03}": text for number, text in enumerate(controls, 1)}
    return "".join(f"{name}{suffix} = `{value}`\n" for suffix, value in settings.items())


def procedure(body, name="Proc"):
    return f"#DefineSubroutine {name}(h, event, number, spare1, spare2)\n{body}\nReturn -1\n#EndSubroutine\n"


def requests(name, setup, rows, **options):
    """Table rows that run inside the procedure of a dialog as it opens."""
    for case in expand_table(Case(name, files={"red.bmp": RED_BITMAP}, **options), rows.strip().splitlines()):
        body = "IntControl(73, 1, 0, 0, 0)\n" + case.script + "Return 1\n:QRERRORHANDLER\nEcho(qrerrorarray[0])\nReturn 1"
        case.script = procedure(body) + setup + 'Dialog("d")\n'
        case.out, case.error = [str(case.error)] if case.error else case.out, 0
        yield case


def driven(name, script, steps, out, error=0, **options):
    return Case(name, script, out.split("¶"), error, drive=f"window Test d\n{steps.replace('¶', chr(10))}\n", **options)


OK, CANCEL = control("PUSHBUTTON", value=1, style=32), control("PUSHBUTTON", value=0)
ANSI_TOO = dict(tags={"win98"})


def definition_errors():
    yield from expand_table(Case("bad dialog", define(OK)), """Dialog("nosuch", 0) => 1
Dialog("a2345678901234567890") => error 3218
Dialog("nosuch") => error 3219
dHeight = -2 ¶ Dialog("d") => error 3221
Drop(dNumControls) ¶ Dialog("d") => error 3968
dNumControls = -1 ¶ Dialog("d") => error 3097
dNumControls = 2 ¶ Dialog("d") => error 3222
dFont = "Arial|8192|40" ¶ Dialog("d") => error 3941
dTextColor = "0|0|256" ¶ Dialog("d") => error 3943
dBackground = "none.bmp" ¶ Dialog("d") => error 3945
dBackground = StrFill("x", 260) ¶ Dialog("d") => error 3945
dBackground = "1|2|3,4|5|6" ¶ Dialog("d") => error 3969
dBackground = "1|2" ¶ Dialog("d") => error 3970""".splitlines())

    files = control("FILELISTBOX", "f")
    for error, variable, *controls in [
        (3959, "", control("PICTURE", at="1,,1,1")), (3223, "", control("SLIDER")), (3967, "", files, files),
        (3946, "", control("EDITBOX", "")), (3957, "", control("PICTURE", "v")), (3958, "", control("PUSHBUTTON")),
        (3224, "", control("CHECKBOX", "v", value=0)), (3947, "", control("PICTURE", value=1)),
        (3971, "", control("PICTURE", tab="x")), (3972, "", control("PICTURE", style="x")),
        (3954, "", control("GROUPBOX", font="a|b|c|d")), (3948, "", control("PICTURE", font="a|1|1|1")),
        (3955, "", control("GROUPBOX", color="red")), (3949, "", control("CALENDER", "v", color="1|1|1")),
        (3956, "", control("GROUPBOX", back="red")), (3950, "", control("CALENDAR", "v", back="1|1|1")),
        (3225, "", OK + ",1"), (3951, "", OK.rpartition(",")[0]), (3965, "", OK, OK), (3966, "", CANCEL, CANCEL),
        (3961, "2001:02:30", control("CALENDAR", "v")), (3962, "5|x", control("SPINNER", "v")),
        (3963, "", control("SPINNER", "v", "x")), (3964, "-20000|20000", control("SPINNER", "v")),
        (3964, "40000|40010", control("SPINNER", "v")),
    ]:
        yield Case(f"bad control {error} {variable}", f'v = "{variable}"\n{define(*controls)}Dialog("d")\n', error=error)

    yield Case("a failed dialog explains itself, leaves no window and lets the next one run",
               procedure("Return 7") + define(control("CALENDAR", "v")) + """v = "soon"
IntControl(73, 1, 0, 0, 0)
Dialog("d")
:QRERRORHANDLER
Echo(ItemExtract(-1, qrerroradditionalinfo, " ") : DllCall("user32.dll", long:"FindWindowA", lpstr:"qr0wcdl3", lpnull))
v = "04:02:03"
Echo(Dialog("d") : " " : v)
""", ["soon0", "7 2004:02:03:00:00:00"])

    yield Case("a calendar's variable may give any time of day, which is dropped",
               procedure("Return 7") + define(control("CALENDAR", "v")) + """v = "2021:03:04:24:75:99"
Echo(Dialog("d") : " " : v)
""", ["7 2021:03:04:00:00:00"])


def control_requests():
    setup = 'items = StrReplace("pear||fig|", "|", @TAB)\nbits = 65536\nspin = "1|10"\n' + define(
        control("STATICTEXT", text='  "say ""a, b"""  '), control("EDITBOX", "edit", "first"),
        control("RADIOBUTTON", "radio", value=3), control("RADIOBUTTON", "RADIO", value=4),
        control("CHECKBOX", "bits", value=65536), control("ITEMBOX", "items", '"fig\tpear"'),
        control("DROPLISTBOX", "items", "F"), control("CALENDAR", "day"), control("SPINNER", "spin", "4"),
        control("PICTURE", back="red.bmp"), OK, control("ITEMBOX", "missing"), control("MULTILINEBOX", "notes"))
    setup = """#DefineFunction Get(h, number, request)
Return StrReplace(DialogControlGet(h, number, request), @TAB, "|")
#EndFunction
""" + setup
    yield from requests("requests", setup, """
Get(h, 1, 4) : Get(h, 2, 3) : Get(h, 11, 4) => say "a, b"first&Ok
Get(h, 3, 16) : Get(h, 5, 1) => 0031
DialogControlSet(h, 4, 2, 1) ¶ Get(h, 3, 2) : Get(h, 3, 16) => 0004
Get(h, 6, 5) : " " : Get(h, 6, 6) : " " : Get(h, 7, 6) => pear||fig pear|fig fig
Get(h, 12, 5) => Error:|missing|not defined.
DialogControlSet(h, 6, 6, "plum") : DialogControlSet(h, 6, 6, "") : Get(h, 6, 6) => 01
DialogControlSet(h, 7, 5, "a" : @TAB : "c") ¶ DialogControlSet(h, 7, 6, "b") ¶ Get(h, 7, 5) : Get(h, 7, 6) => a|b|cb
DialogControlSet(h, 7, 15, "a") : DialogControlSet(h, 7, 15, "a") : DialogControlSet(h, 7, 14, "d") : Get(h, 7, 5) => 101b|c|d
DialogControlSet(h, 8, 7, "2020:02:29:10:11:12") ¶ Get(h, 8, 7) => 2020:02:29:00:00:00
DialogControlSet(h, 8, 7, "2021:03:04:24:75:99") ¶ Get(h, 8, 7) => 2021:03:04:00:00:00
Get(h, 9, 8) : DialogControlSet(h, 9, 8, "7") : Get(h, 9, 8) => 417
DialogControlSet(h, 13, 3, StrFill("x" : @CRLF, 60)) ¶ DialogControlSet(h, 13, 10, 3) ¶ Get(h, 13, 10) => 3
DialogControlSet(h, 1, 11, "1|20|255") ¶ Get(h, 1, 11) : Get(h, 11, 13) => 001|020|255DEFAULT
Get(h, 10, 12) : DialogControlSet(h, 10, 12, " ") : Get(h, 10, 12) => red.bmp1DEFAULT
DialogControlState(h, 0, 5, 0) : DialogControlState(h, 9, 1, 0) : DialogControlState(h, 0, 5, 0) => 219
DialogControlState(h, 1, 3, 512) ¶ DialogControlState(h, 1, 3, 1024) ¶ DialogControlState(h, 1, 2, 0) => 1024
DialogControlState(h, 1, 3, 16) => 0
DialogProcOptions(h, 5, 1) : DialogProcOptions(h, 5, -1) : DialogProcOptions(h, 5, 0) => 011
DialogProcOptions(h, 1001, " 1|2|3 ") : DialogProcOptions(h, 1001, -1) => DEFAULT1|2|3
DialogProcOptions(h, 1002, 2) : DialogProcOptions(h, 1002, -1) => 02
DialogProcOptions(h, 1003, "New") : DialogProcOptions(h, 1003, -1) => Test dNew
DialogControlGet(DllCall("user32.dll", long:"GetDesktopWindow"), 1, 4) : DialogProcOptions(1, 1003, -1) => 00
DllCall("user32.dll", long:"SendMessageA", long:h, long:7028, long:262145, long:16) => 0""", **ANSI_TOO)
    yield from requests("bad request", setup, """
DialogControlGet(h, 99, 4) => error 3973
DialogControlGet(h, 1, 9) => error 3974
DialogProcOptions(h, 14, 1) => error 3974
DialogControlSet(h, 1, 3, "") => error 3975
DialogObject(h, 1, 3) => error 3975
DialogObject(h, 1, 4) => error 3066
DialogControlSet(h, 8, 7, "today") => error 3977
DialogControlSet(h, 8, 7, "2021:02:29:10:00:00") => error 3977
DialogControlSet(h, 9, 8, 1.5) => error 3978
DialogProcOptions(h, 1001, 5) => error 3980
DialogControlSet(h, 10, 12, "none.bmp") => error 3981
DialogControlSet(h, 10, 12, StrFill("x", 259)) => error 3981
DialogControlSet(h, 10, 12, StrFill("x", 260)) => error 3981
DialogProcOptions(h, 1001, StrFill("x\\", 70000)) => error 3981""")
    yield from requests("text beyond the code page", define(control("PICTURE"), OK), """
t = ChrHexToUnicode("3004") ¶ DialogControlSet(h, 2, 4, t) ¶ ChrUnicodeToHex(DialogControlGet(h, 2, 4)) => 3004""")
    yield from requests("the lists of Windows 98 hold at most 32767 items",
                        'items = StrFill("x" : @TAB, 80000)\n' + define(control("ITEMBOX", "items"), OK), """
ItemCount(DialogControlGet(h, 1, 5), @TAB) => 32767""", tags={"only-win98"})


def user_input():
    every_event = "If event == 0\nFor i = 2 To 13\nDialogProcOptions(h, i, 1)\nNext\nEndIf\n"
    form = 'items = "a" : @TAB : "b"\n' + define(
        control("EDITBOX", "PW_word"), control("CHECKBOX", "bits", value=1), control("CHECKBOX", "bits", value=4),
        control("RADIOBUTTON", "radio", value=1), control("RADIOBUTTON", "radio", value=2), control("ITEMBOX", "items"),
        control("SPINNER", "spin"), OK, CANCEL, control("PUSHBUTTON", value=9))
    run = 'Echo(Dialog("d"))\n'
    yield driven("events arrive, and OK stores every value",
                 procedure(every_event + 'If event Then log = log : event : "/" : number : " "') + form +
                 'log = ""\n' + run + 'Echo(log : PW_word : bits : radio : items : "<" : spin : ">")\n',
                 "send 100 210 0 0¶type 100 secret¶click 101¶click 102¶click 104¶select 105 1¶type 106¶click 107",
                 "42¶1¶5/1 4/2 4/3 3/5 7/6 10/7 2/8 secret52b<>", **ANSI_TOO)
    yield driven("Enter follows the focus", form + run, "key 9¶state 101¶" + "key 9¶" * 7 + "key 13", "focused¶9")
    middle = 90 << 16 | 135
    yield driven("a choice in a drop-down list, and a click on a day, are one event each",
                 procedure(every_event + "If event == 8 Then log = DialogControlGet(h, 1, 6)\nIf event Then log = log : ` ` : event") +
                 'log = ""\nitems = "a" : @TAB : "b"\nday = "2020:02:01:00:00:00"\n' +
                 define(control("DROPLISTBOX", "items", "a", style=4), control("CALENDAR", "day", at="8,30,120,80")) + run +
                 "Echo(log : items)\n", f"key 40¶send 101 513 1 {middle}¶send 101 514 0 {middle}¶close", "0¶0¶1¶b 8 9 11b")
    yield from requests("the pointer goes to the middle of a control", define(OK), """
DialogControlState(h, 1, 6, 0) ¶ b = BinaryAlloc(16) ¶ DllCall("user32.dll", long:"GetWindowRect", long:DllCall("user32.dll", long:"GetFocus"), lpbinary:b) ¶ Abs((BinaryPeek4(b, 0) + BinaryPeek4(b, 8)) / 2 - ItemExtract(1, MouseInfo(3), " ")) <= 1 => 1""")
    yield driven("Enter presses the default button", form + run, "key 13", "1")
    yield driven("Escape cancels and stores nothing", form + run + ":CANCEL\nEcho(`<` : PW_word : `>`)\n",
                 "type 100 lost¶key 27", "<>")
    yield driven("the close box gives its setting", "IntControl(49, 1, 6, 0, 0)\n" + form + run, "close", "6")
    yield driven("the answer -2 keeps the dialog open, and a number ends it",
                 procedure(every_event + "If event == 2 Then Return -2\nIf event == 5 Then Return 7") + form + run,
                 "click 107¶type 100 x", "7")
    yield driven("a spinner takes only a number within its range",
                 'spin = "-9|10"\n' + define(control("SPINNER", "spin", "5"), OK) + run + "Echo(spin)\n",
                 "key 35¶key 65¶key 109¶print 100¶type 100 4294967301¶click 101", "-5¶1¶10")
    yield driven("controls follow the group box that they lie in",
                 define(control("STATICTEXT", text="outside", at="100,8,40,14", tab=2),
                        control("STATICTEXT", text="inside", tab=3), control("GROUPBOX", text="box", tab=1)) + run,
                 "print 100¶print 101¶print 102¶close", "box¶inside¶outside¶1")
    yield driven("a file list takes a mask, enters a directory and insists on a choice",
                 define(control("FILELISTBOX", "file"), control("EDITBOX", "file"), OK) + run + "Echo(FileGet(file))\n",
                 'type 101 *.txt¶click 102¶open 100 "[sub]"¶print 101¶click 102¶select 100 "b.txt"¶click 102', "*.txt¶1¶found",
                 files={"sub/a.log": "no", "sub/b.txt": b"found"}, **ANSI_TOO)
    yield driven("no edit box that belongs to a file list overwrites its choice",
                 define(control("FILELISTBOX", "file"), control("EDITBOX", "file", tab=1), control("EDITBOX", "file", tab=2), OK) +
                 run + "Echo(file)\n", "type 102 first¶type 103 last¶click 101", "1¶last")
    yield driven("a procedure that answers every change of the name box with OK comes to an end",
                 procedure(every_event + "If event == 5 Then Return 1") +
                 define(control("FILELISTBOX", "file"), control("EDITBOX", "file")) + run + "Echo(FileGet(file))\n",
                 'select 100 "[sub]"¶select 100 "b.txt"', "1¶found", files={"sub/b.txt": b"found"})
    yield driven("the procedure can refuse the close box, and goes on after an error that it has handled",
                 procedure(every_event + """If event != 11 Then Return -1
If IsDefined(refused) Then Return -1
IntControl(73, 1, 0, 0, 0)
DialogControlGet(h, 99, 4)
:QRERRORHANDLER
refused = qrerrorarray[0]
Return -2""") + form + run + "Echo(refused)\n", "close¶close", "1¶3973")
    yield from requests("pasting into a spinner", """#DefineFunction Paste(h, text, caret)
edit = DllCall("user32.dll", long:"GetDlgItem", long:h, long:100)
DialogControlSet(h, 1, 8, 5)
DllCall("user32.dll", long:"SendMessageA", long:edit, long:177, long:caret, long:caret)
ClipPut(text)
DllCall("user32.dll", long:"SendMessageA", long:edit, long:770, long:0, long:0)
Return DialogControlGet(h, 1, 8)
#EndFunction
""" + define(control("SPINNER", "spin")), """
Paste(h, " 1 2 ", 1) => 512
Paste(h, "-3", 0) => -35
Paste(h, "-3", 1) => 5
Paste(h, "1x", 1) => 5""", **ANSI_TOO)


def endings():
    plain = define(OK)
    alive = ('Echo(DllCall("user32.dll", long:"IsWindow", long:window) : " " : '
             'DllCall("gdi32.dll", long:"GetObjectType", long:font) : " " : '
             'DllCall("gdi32.dll", long:"GetObjectType", long:brush))\n')
    run = 'Echo(Dialog("d"))\nEcho("after")\n'
    yield Case("0 at the start cancels", procedure("Return 0") + plain + run + ':CANCEL\nEcho("cancelled")\n', ["cancelled"])
    yield Case("the window, its fonts and its brushes are released", procedure("""window = h
label = DllCall("user32.dll", long:"GetDlgItem", long:h, long:100)
font = DllCall("user32.dll", long:"SendMessageA", long:label, long:49, long:0, long:0)
brush = DllCall("user32.dll", long:"SendMessageA", long:h, long:312, long:0, long:label)
""" + alive + "Return 1") + define(control("STATICTEXT", font="Arial|8192|70|34", back="1|2|3")) +
               'Dialog("d")\n' + alive, ["1 6 2", "0 0 0"])
    yield Case("WM_DESTROY wipes a password, and ends the dialog whoever sends it", procedure("""DialogProcOptions(h, 1, 1)
If event == 0 Then Return -1
DllCall("user32.dll", long:"SendMessageA", long:h, long:2, long:0, long:0)
Echo("<" : DialogControlGet(h, 1, 3) : ">")""") + define(control("EDITBOX", "PW_word", "abc")) + run, ["<   >", "1", "after"])
    yield Case("Exit ends the dialog and the script", procedure("DialogProcOptions(h, 1, 1)\nIf event Then Exit") + plain + run)
    yield Case("an error ends the dialog and the script", procedure("DialogProcOptions(h, 1, 1)\nIf event Then x = 1 / 0") + plain + run,
               error=3062)
    yield Case("a timer that its own event stops stays stopped", procedure("""If event == 0
DialogProcOptions(h, 1, 1)
Return -1
EndIf
Echo("tick")
DialogProcOptions(h, 1, 0)
DllCall("user32.dll", long:"PostMessageA", long:h, long:275, long:1, long:0)
DllCall("user32.dll", long:"PostMessageA", long:h, long:7030, long:0, long:0)""") + plain + run, ["tick", "1", "after"])
    yield Case("an inner dialog disables the outer one for as long as it runs", procedure("""outer = h
Echo(Dialog("e") : DllCall("user32.dll", long:"IsWindowEnabled", long:outer))
Return 3""") + procedure('Echo(DllCall("user32.dll", long:"IsWindowEnabled", long:outer))\nReturn 2', "Inner") + plain +
               define(OK, name="e", procedure="Inner") + run, ["0", "21", "3", "after"])


def cases():
    for group in definition_errors, control_requests, user_input, endings:
        yield from group()
