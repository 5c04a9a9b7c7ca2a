"""The language itself: loops, calls, arrays, and what they cost in memory."""
from workloads import Custom, Flat, Ratio, Versus


def loop(passes):
    return f"""
total = 0
For i = 1 To {passes}
    If i mod 3 == 0
        total = total + i / 3
    Else
        total = total - 7
    EndIf
    total = total mod 1000003
Next
Echo(total)
"""


LOOP_VBS = """
total = 0
For i = 1 To 1000000
    If i Mod 3 = 0 Then
        total = total + i \\ 3
    Else
        total = total - 7
    End If
    total = total Mod 1000003
Next
WScript.Echo total
"""

FIB = """
#DefineFunction Fib(n)
    If n < 2 Then Return n
    Return Fib(n - 1) + Fib(n - 2)
#EndFunction
Echo(Fib(27))
"""

FIB_VBS = """
Function Fib(n)
    If n < 2 Then
        Fib = n
    Else
        Fib = Fib(n - 1) + Fib(n - 2)
    End If
End Function
WScript.Echo Fib(27)
"""

SIEVE = """
size = 500000
composite = ArrDimension(size + 1)
ArrInitialize(composite, 0)
primes = 0
For i = 2 To size
    If composite[i] == 0
        primes = primes + 1
        For j = i + i To size By i
            composite[j] = 1
        Next
    EndIf
Next
Echo(primes)
"""

SIEVE_VBS = """
size = 500000
Dim composite(500000)
primes = 0
For i = 2 To size
    If composite(i) = 0 Then
        primes = primes + 1
        For j = i + i To size Step i
            composite(j) = 1
        Next
    End If
Next
WScript.Echo primes
"""

CROWD = ("".join(f"other{number} = {number}\n" for number in range(3000))
         + "".join(f"#DefineFunction Unused{number}()\nReturn 0\n#EndFunction\n" for number in range(500)))


def churn(passes):
    return f"""
#DefineFunction Wrap(text)
    box = ArrDimension(2)
    box[0] = text : "!"
    Return box
#EndFunction
For i = 1 To {passes}
    box = Wrap("item " : i)
    text = StrUpper(box[0])
Next
"""


def start_up(bench):
    ours, theirs = bench.start_up(), bench.start_up(vbscript=True)
    return ours / theirs, f"{ours:.3f} s, cscript {theirs:.3f} s"


def workloads():
    yield Versus("loop", loop(1_000_000), LOOP_VBS, headline=True)
    yield Versus("calls", FIB, FIB_VBS, headline=True)
    yield Versus("sieve", SIEVE, SIEVE_VBS, headline=True)
    yield Ratio("loop among 3,000 variables and 500 functions", CROWD + loop(3_000_000), loop(3_000_000), limit=1.3)
    yield Flat("memory over texts, arrays and calls", churn, 1_000_000)
    yield Custom("an empty script", start_up, limit=1.0)
