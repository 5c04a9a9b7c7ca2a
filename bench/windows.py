"""Looking for windows, and waiting for them."""
import project
from workloads import Custom

AMONG_200_WINDOWS = """
dll = DllLoad("{dll}")
For i = 1 To 200
    DllCall("user32.dll", long:"CreateWindowExA", long:0, lpstr:"STATIC", lpstr:"Document " : i, long:0, long:0, long:0, long:9, long:9, lpnull, lpnull, lpnull, lpnull)
Next
searching = 0
reading = 0
For round = 1 To 20
    start = GetTickCount()
    For i = 1 To 20
        WinExist("Document X")
    Next
    middle = GetTickCount()
    For i = 1 To 20
        DllCallCdecl(dll, void:"ReadAllTitles")
    Next
    searching = searching + middle - start
    reading = reading + GetTickCount() - middle
Next
Echo(searching : " " : reading)
"""


def search(bench):
    dll = project.build("x64", "target_window_dll") / "target_window.dll"
    script = AMONG_200_WINDOWS.format(dll="Z:" + str(dll).replace("/", "\\"))
    searching, reading = map(int, bench.run(script).output.split())
    return searching / reading, f"{searching} ms, EnumWindows {reading} ms"


def idle_wait(bench):
    start_up, waiting = (min(bench.run(script).cpu_seconds for _ in range(bench.repeats))
                         for script in ("\n", 'WinWaitExist("None", 5)\n'))
    used = max(waiting - start_up, 0)
    return 100 * used / 5, f"{used:.3f} s of processor time"


def workloads():
    yield Custom("WinExist among 200 windows", search, limit=1.5)
    yield Custom("per cent of the processor in WinWaitExist", idle_wait, limit=2)
