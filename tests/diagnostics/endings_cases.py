"""What a trace holds after the script has ended."""
import re

from cases import Case


def trace_holds(*patterns):
    def check(work, _):
        text = (work / "t.txt").read_bytes().decode("cp1252").replace("\r\n", "\n")
        assert re.search(".*".join(patterns), text, re.S), text[-1500:]
    return check


def cases():
    yield Case("the header, times, and a structure left open", 'DebugTrace(1, "t.txt")\nWhile 1\nx = 1\n', check=trace_holds(
        r"^\n\*{60}\n\n\*\*\* Debug Initialized \*\*\*\n\n={30}\n", r"\nZOR 1\.0\.0\nZOR DLL 1\.0\.0\nC:",
        r"Windows platform: NT, version: 6\.1", r"ErrorMode: @CANCEL\n={30}\n", r"\nx = 1 \n\(\d+\) VALUE INT => 1\n",
        "Structure level not 0", r"--- Normal termination ---\n\n;;;END OF JOB;;;\n$"))
    yield Case("an error is followed by the dumps", 'DebugTrace(1, "t.txt")\nIf 1\nx = typo\n', error=3052, check=trace_holds(
        r"TERMINAL ZOR ERROR=>3052 \(Uninitialized", ";;;END OF JOB;;;", r"  1 if +2 If 1 +case\.qrt",
        "Begin BKRQUILL.INI dump", "3052=typo", "End function table dump"))
    yield Case("a line that was not traced, in a skipped part, ends the script in its own record",
               'DebugTrace(104, 1)\nDebugTrace(1, "t.txt")\nIf 0\nEndWhile\n', error=3357, check=trace_holds(
                   r"\nIf 0 ?\nIF DO==>FALSE\n\nEndWhile ?\nEND OPERATOR\n\nTERMINAL ZOR ERROR=>3357 ", ";;;END OF JOB;;;"))
    yield Case("errors only", 'DebugTrace(2, "t.txt")\nlong = StrFill("x", 99999)\nErrorEvent(-2, 7007, "mine")\n', error=7007,
               check=trace_holds("Error Dump Initialized", r"\nErrorEvent\(", r"TERMINAL USER-DEFINED ERROR=>7007 \(mine\)",
                                 r"\nlong           x{255}\n"))
    bad = "#DefineFunction Bad(v)\nw = nosuchvar + 1\nReturn w\n#EndFunction\n"
    uninitialized = r"ZOR ERROR SUPPRESSED =>3052 \(Uninitialized variable, undefined function, or unquoted string\)\n"
    untraced = 'DebugTrace(104, "1")\nDebugTrace(10, "t.txt")\n'
    yield Case("a function that failed returns with the error of its line", bad + untraced + "r = Bad(1)\n", error=3052,
               check=trace_holds(r"\nRETURNING FROM UDF \(bad\)\n\n" + uninitialized,
                                 r"\nr = Bad\(1\) ?\nVALUE INT => 0\n\nTERMINAL UDF ERROR OCCURRED -- JOB EXITING=>9015\n"))
    yield Case("a called file that failed returns with the error of its line", untraced + 'Call("bad.qrt", "")\n',
               files={"bad.qrt": "w = nosuchvar + 1\n"}, error=3052,
               check=trace_holds(r"\nRETURNING FROM SCRIPT \([^)\n]*bad\.qrt\)\n\n" + uninitialized, "END OF JOB"))
    yield Case("a function returns with the number behind its line's carried error",
               '#DefineFunction Raise()\nErrorEvent(-2, 7002, "mine")\n#EndFunction\n' + untraced + "r = Raise()\n",
               error=7002, check=trace_holds(r"\nRETURNING FROM UDF \(raise\)\n\nUSER-DEFINED ERROR SUPPRESSED =>7002 \(mine\)\n",
                                             "TERMINAL UDF ERROR OCCURRED -- JOB EXITING=>9015"))
    yield Case("keyword lookups", 'DebugTrace(1, "t.txt")\nIntControl(71, 2, 1, 0, 0)\nBeep\n',
               check=trace_holds("NKEYTOKENS:           625\n", "lpBDS->prog:          Beep"))
