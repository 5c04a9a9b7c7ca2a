"""The Dialog engine: how opening grows with controls and items, and what a closed dialog leaves behind."""
from workloads import Flat, Linear


def opening(times, controls, setup=""):
    definitions = "".join(f"d{number:03} = `{text}`\n" for number, text in enumerate(controls, 1))
    return f"""
#DefineFunction CloseAtOnce(window, event, control, spare1, spare2)
    DialogProcOptions(window, 1, 1)
    If event == 1 Then Return 1
    Return -1
#EndFunction
dFormat = "ZAZAROVA,6.1"
dWidth = 400
dHeight = 250
dProcedure = "CloseAtOnce"
dFont = "Tahoma|6656|40|34"
dBackground = "240|240|255"
dNumControls = {len(controls)}
{definitions}
For pass = 1 To {times}
    {setup}
    Dialog("d")
Next
"""


def many_controls(count):
    return opening(5, [f"{index % 10 * 40},{index // 10 * 12},38,10,CHECKBOX,box{index},Box,1,0,0,DEFAULT,DEFAULT,DEFAULT"
                       for index in range(count)])


def long_list(items):
    return opening(5, ["8,8,100,100,ITEMBOX,items,DEFAULT,DEFAULT,0,0,DEFAULT,DEFAULT,DEFAULT"],
                   f'items = StrFill("item" : @TAB, {items * 5})')


def painted_button(times):
    return opening(times, ['8,8,50,14,PUSHBUTTON,DEFAULT,DEFAULT,1,0,32,"Arial|8192|70|34",0|0|0,255|255|0'])


def workloads():
    yield Linear("a dialog of 200 controls", many_controls, 200)
    yield Linear("a dialog's list of 10,000 items", long_list, 10000)
    yield Flat("500 dialogs", painted_button, 500)
