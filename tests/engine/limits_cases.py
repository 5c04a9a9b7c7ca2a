"""Scripts too long or too deep to write out."""
from cases import Case


def cases():
    longest = 'x = "' + "a" * 2042 + '"'
    yield Case("a line holds 2048 characters", f"   {longest}\nEcho(StrLen(x))\n{longest} \n", ["2042"], error=3722)
    yield Case("a long comment or a long line that a jump passes harms no other line",
               f";{'c' * 3000}\nGoTo on\n{'x' * 3000}\n:on\nEcho(1)\n", ["1"])
    yield Case("a long line in a definition", f"#DefineFunction F()\n{'x' * 3000}\n#EndFunction\n", error=3722)
    yield Case("a thousand parentheses", f"Echo({'(' * 1000}7{')' * 1000})\n", ["7"])
    yield Case("nesting that would overflow the stack",
               f"#DefineFunction F(n)\nIf n == 0 Then Return 0\nReturn {'(' * 1000}F(n - 1){')' * 1000}\n#EndFunction\nF(98)\n",
               error=3353)
    definitions = "".join(f"#DefineFunction F{n}()\nReturn {n}\n#EndFunction\n" for n in range(512))
    yield Case("512 functions", definitions + "Echo(F511())\n#DefineFunction More()\n", ["511"], error=3626)
