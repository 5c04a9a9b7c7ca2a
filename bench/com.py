"""COM automation: member calls, and walking a COM array."""
from workloads import Flat, Linear, Versus


def look_ups(count):
    return f"""
d = ObjectCreate("Scripting.Dictionary")
d.Add("key", 2)
total = 0
For i = 1 To {count}
    total = total + d.Item("key")
Next
Echo(total)
"""


LOOK_UPS_VBS = """
Set d = CreateObject("Scripting.Dictionary")
d.Add "key", 2
total = 0
For i = 1 To 100000
    total = total + d.Item("key")
Next
WScript.Echo total
"""


def walk(count):
    return f"""
a = ArrDimension({count})
ArrInitialize(a, "text")
a = ObjectType("ARRAY", a)
n = 0
ForEach item In a
    n = n + ArrInfo(a, 0)
Next
Echo(n)
"""


def workloads():
    yield Versus("100,000 Dictionary look-ups", look_ups(100_000), LOOK_UPS_VBS, headline=True)
    yield Flat("memory over Dictionary look-ups", look_ups, 1_000_000)
    yield Linear("ForEach over a COM array", walk, 400_000)
