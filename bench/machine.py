"""Listing the registry and loading menu files."""
from workloads import Linear


def list_values(count):
    return f"""
key = RegCreateKey(@regcurrent, "Software\\ZorBench\\{count}")
If !RegExistValue(key, "[value{count}]")
    For i = 1 To {count}
        RegSetValue(key, "[value%i%]", i)
    Next
EndIf
For pass = 1 To 5
    names = RegQueryItem(key, "")
Next
Echo(1 / (ItemCount(names, @tab) == {count}))
"""


def write_menu(folder, items):
    lines = [f"Group {group}\n" + "".join(f" Item {item}\\^{{F5}};Help\n\tx = {item}\n" for item in range(25))
             for group in range(items // 25)]
    (folder / "bench.mnu").write_text("".join(lines))


def load_menu(items):
    """The script plays the host: it prepares a second interpreter and loads the menu into that."""
    return f"""
#DefineFunction Block(size)
    Return DllCall("kernel32.dll", long:"GlobalAlloc", long:64, long:size)
#EndFunction
core = DllLoad("QRCORE32.dll")
context = Block(32768)
DllCallCdecl(core, long:"DoDaDllInit", long:0, long:context, long:0, long:1, long:0, lpnull, lpnull)
DllCallCdecl(core, long:"DoDaDllInit", long:0, long:context, long:Block(192000), long:2, long:2000, lpnull, lpnull)
DllCallCdecl(core, long:"DoDaDllInit", long:0, long:context, long:Block(1000000), long:3, long:1000000, lpnull, lpnull)
state = BinaryAlloc(288)
BinaryPokeStr(state, 4, "bench.mnu")
For pass = 1 To 40
    menu = DllCallCdecl(core, long:"LoadStandardMenu", long:context, long:0, long:1, long:9999, lpbinary:state, lpnull, lpnull, long:1)
    DllCall("user32.dll", long:"DestroyMenu", long:menu)
Next
Echo(1 / (BinaryPeek2(state, 284) == {items}))
"""


def workloads():
    yield Linear("listing a key of 10,000 values", list_values, 10_000)
    yield Linear("loading a menu file of 1,000 items", load_menu, 1000, setup=write_menu)
