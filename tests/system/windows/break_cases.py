"""Ctrl+Break ends every wait. Each of these would otherwise outlast the time limit of a case."""
from cases import Case

STOPPED = "0"  # a failure without a number
WAITS = [
    'WinState("None")',
    'WinWaitExist("None", -1)',
    'WinWaitClose("Here")',
    'AppExist("none.exe", 0, 999)',
    'AppWaitClose("script_runner")',
    'WaitForKey("{F9}", "", "", "", "")',
    'MousePlay("300 300", "", "", 0, 999)',
    'SendKey("{F7 2000000000}")',
]


def cases():
    for wait in WAITS:
        yield Case(wait, f"""
Call(Environment("ZOR_BIN") : "target_window.qrt", "")
OpenWindow("Here")
IntControl(12, 4, 0, 0, 0)
IntControl(46, 999, 0, 0, 0)
Echo("waiting")
BreakIn("Here", 500)
{wait}
Echo("went on")
""", out=["waiting"], error=STOPPED)
