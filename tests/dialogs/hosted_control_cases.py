"""A COMCONTROL with the system's browser or the test server in it."""
import struct

from cases import Case, expand_table

RED_BITMAP = struct.pack("<2sI4xIIiiHH24x", b"BM", 58, 54, 40, 1, 1, 1, 24) + bytes([0, 0, 255, 0])


def script(body, hosted="Shell.Explorer"):
    return f"""#DefineSubroutine Proc(h, event, number, info, spare)
{body}
#EndSubroutine
dFormat = "ZAZAROVA,6.1"
dCaption = "Hosting"
dWidth = 200
dHeight = 120
dProcedure = "Proc"
dNumControls = 1
d001 = `5,5,150,90,COMCONTROL,DEFAULT,"{hosted}",DEFAULT,1,DEFAULT,DEFAULT,DEFAULT,DEFAULT`
result = Dialog("d")
"""


# A COMCONTROL takes no style but invisible: it cannot be disabled.
REQUESTS = """DialogObject(h, 1, 3) != 0 => 1
DialogObject(h, 1, 1, "OnVisible", 1) + DialogObject(h, 1, 2, "OnVisible") => 2
DialogObject(h, 1, 1, "NoSuchEvent", 1) => error 1753
DialogObject(h, 1, 2, "OnVisible") => error 1753
DialogObject(h, 1, 1, "OnVisible", 1) ¶ DialogObject(h, 1, 2, "") => error 1753
picture = DialogObject(h, 0, 4, DirGet() : "red.bmp") ¶ picture.Type => 1
DialogObject(h, 0, 4, DirGet() : "none.bmp") => error 1298
DialogObject(h, 0, 4, StrFill("x", 32766)) => error 1298
DialogObject(h, 0, 4, StrFill("x", 32767)) => error 1298
DialogObject(h, 1, 1, "OnVisible") => error 3066
DialogObject(h, 0, 4) => error 3066
DialogObject(h, 2, 3) => error 3973
DialogObject(h, 1, 5) => error 3974
DialogControlState(h, 1, 3, "2") : DialogControlState(h, 1, 3, "1") : DialogControlState(h, 1, 2, "") => 011
DialogControlState(h, 1, 4, "3") : DialogControlState(h, 1, 2, "") => 10
DialogControlSet(h, 1, 11, "1|2|3") : DialogControlGet(h, 1, 11) => 1001|002|003"""

# Events are dropped while the procedure runs. But a browser that already has a document announces a navigation
# later, from the message loop.
EVENT = """If event == 0
    DialogObject(h, 1, 1, "BeforeNavigate2", 77)
    DialogProcOptions(h, 1, 300)
    Return -1
EndIf
If event == 1
    browser = DialogObject(h, 1, 3)
    browser.Navigate("file:///c:/other.htm")
    Return -1
EndIf
Echo(StrCat(event, " ", number, " ", info.identifier, " ", info.eventname, " ", info.count))
info.parameters(7).value = 1
"""

# The control must raise its event while the procedure is not running, so another object's handler makes it.
ANSWER = """If event == 0
    DialogObject(h, 1, 1, "Ask", 7)
    hosted = DialogObject(h, 1, 3)
    other = hosted.Child
    ObjectEventAdd(other, "Ping", "Raise")
    other.Post(1)
    Return -1
EndIf
Echo(info.parameters(1).value : " " : info.parameters(2).value : " " : info.parameters(3).value)
For n = 1 To info.count
    info.parameters(n).value = "1"
Next
info.return = "back"
Return 5"""
RAISE = """#DefineSubroutine Raise()
Echo(hosted.Fire(2, "rva", BOOL:0, "text", 4))
#EndSubroutine
"""


def cases():
    for case in expand_table(Case("request", files={"red.bmp": RED_BITMAP}), REQUESTS.splitlines()):
        case.script = script("IntControl(73, 1, 0, 0, 0)\n" + case.script +
                             "Return 1\n:QRERRORHANDLER\nEcho(qrerrorarray[0])\nReturn 1")
        case.out, case.error = [str(case.error)] if case.error else case.out, 0
        yield case

    for hosted, error in [("No.Such.Control", 1727), ("{nonsense}", 1727), ("x" * 254, 1727), ("x" * 255, 1298)]:
        yield Case(f"cannot host {hosted[:15]} {len(hosted)}", script("Return 1", hosted), error=error)

    yield Case("an event reaches the procedure, which ends the dialog",
               script(EVENT + "Return 5", "file:///c:/none.htm") + "Echo(result)\n", ["14 1 77 BeforeNavigate2 7", "5"],
               tags={"win98"})
    yield Case("the procedure's changes go back to the control", RAISE + script(ANSWER, "ZorTest.Probe"),
               ["0 text 4", "1 &BOOL=-1 BSTR=text &ANY:BSTR=1 -> BSTR=back"])
    yield Case("Exit in an event ends the script", script(EVENT + "Exit", "file:///c:/none.htm") + "Echo(result)\n",
               ["14 1 77 BeforeNavigate2 7"])
    yield Case("the control's object outlives the dialog",
               script("kept = DialogObject(h, 1, 3)\nReturn 1") + "kept.Silent = 1\nEcho(kept.Silent)\n", ["-1"])
