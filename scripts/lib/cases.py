"""Script cases: reading them, running them and judging them. tests/README.md describes their format."""
import difflib
import re
import runpy
import shutil
import subprocess
import time
from dataclasses import dataclass, field, replace
from pathlib import Path
from typing import Callable, Optional

SECTION = re.compile(r"^--- (?=(?:file|hexfile|script|table|drive|out|error)\b)", re.M)


@dataclass
class Case:
    name: str
    script: str | bytes = ""
    out: Optional[list] = field(default_factory=list)  # the lines printed; None leaves them to `check`
    error: int = 0
    files: dict = field(default_factory=dict)  # name: text or bytes
    drive: str = ""
    tags: set = field(default_factory=set)
    setup: Optional[Callable] = None  # setup(work folder), before the script runs
    check: Optional[Callable] = None  # check(work folder, printed lines); fails by raising
    teardown: Optional[Callable] = None  # teardown(work folder), once the case is judged, whatever the outcome

    def runs_in(self, variant):
        only = {tag.removeprefix("only-") for tag in self.tags if tag.startswith("only-")}
        if only:
            return variant in only
        return variant == "x64" or variant in self.tags or (variant == "x86" and "no-x86" not in self.tags)


def expand_table(case, rows):
    """One case for all rows that give a value, and one for each row that gives an error."""
    script, out = case.script, list(case.out)
    for row in rows:
        expression, _, expected = map(str.strip, row.rpartition(" =>"))
        if failure := re.fullmatch(r"error (\d+)", expected):
            lines = expression.replace(" ¶ ", "\n")
            yield replace(case, name=f"{case.name}: {expression}", script=f"{case.script}{lines}\n", error=int(failure[1]))
        else:
            *statements, expression = expression.split(" ¶ ")
            script += "".join(line + "\n" for line in statements) + f"Echo({expression})\n"
            out.append(expected)
    if script != case.script:
        yield replace(case, script=script, out=out)


def read_case_file(path, prefix):
    for block in re.split(r"^=== ", path.read_text(encoding="utf-8"), flags=re.M)[1:]:
        head, *sections = SECTION.split(block)
        title, _, script = head.partition("\n")
        name, tags = re.fullmatch(r"(.*?)(?: \[([a-z0-9 -]*)\])?", title.strip()).groups()
        case, rows = Case(f"{prefix}: {name}", script, tags=set((tags or "").split())), None
        for section in sections:
            heading, _, body = section.partition("\n")
            kind, _, argument = heading.partition(" ")
            body = re.sub(r"\n+\Z", "\n", body) if body.strip() else ""
            if kind == "script":
                case.script = body
            elif kind == "table":
                rows = [row for row in body.splitlines() if row.strip() and not row.startswith(";")]
            elif kind == "drive":
                case.drive = body
            elif kind == "out":
                case.out = body.splitlines()
            elif kind == "error":
                case.error = int(argument)
            else:
                case.files[argument] = body if kind == "file" else bytes.fromhex(body)
        yield from [case] if rows is None else expand_table(case, rows)


def collect(tests):
    """The cases of every *.cases file, and those that the function `cases` of every *_cases.py yields."""
    for path in sorted(tests.rglob("*")):
        prefix = str(path.relative_to(tests).with_suffix(""))
        if path.suffix == ".cases":
            yield from read_case_file(path, prefix)
        elif path.name.endswith("_cases.py"):
            for case in runpy.run_path(str(path))["cases"]():
                yield replace(case, name=f"{prefix}: {case.name}")


def lay_out(case, folder, encoding):
    def encoded(content):
        return content if isinstance(content, bytes) else content.replace("\n", "\r\n").encode(encoding)

    work = folder / "work"
    work.mkdir(parents=True)
    (folder / "case.qrt").write_bytes(encoded(case.script))
    for name, content in case.files.items():
        path = work / name.replace("\\", "/")
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(encoded(content))
    if case.drive:
        (folder / "drive").write_bytes(case.drive.encode(encoding))
    if "dialogs" in case.tags:
        (folder / "dialogs").touch()
    if case.setup:
        try:
            case.setup(work)
        except Exception as failure:  # the case fails with the reason; the others of its batch still run
            (folder / "unprepared").write_text(repr(failure))


UNFINISHED = "the script did not finish: "
# What Wine says when a program dies of an exception of its own, and not of the emulator's troubles.
UNHANDLED = "wine: Unhandled"


def faults_of(case, folder, unfinished):
    """The lines that say what went wrong; none when the case passed. `unfinished` tells why a status may be missing."""
    try:
        return judge(case, folder, unfinished)
    finally:
        if case.teardown:
            case.teardown(folder / "work")


def judge(case, folder, unfinished):
    if (folder / "unprepared").exists():
        return ["its setup failed: " + (folder / "unprepared").read_text()]
    out, status = folder / "out", folder / "status"
    printed = out.read_bytes().decode(errors="replace").replace("\r\n", "\n").split("\n")[:-1] if out.exists() else []
    faults = []
    if case.out is not None:
        expected, got = ("\n".join(lines).rstrip("\n").split("\n") for lines in (case.out, printed))
        faults += list(difflib.unified_diff(expected, got, "expected", "printed", lineterm="", n=1))[:40]
    if not status.exists() or status.stat().st_size == 0:
        return faults + [UNFINISHED + unfinished]

    ending, _, message = status.read_text(errors="replace").partition("\n")
    if ending != str(case.error or "ok"):
        faults.append(f"expected {case.error or 'no error'}, got {message.strip() or ending}")
    if case.check and not faults:
        try:
            case.check(folder / "work", printed)
        except Exception as failure:
            faults.append(f"check failed: {failure!r}")
    return faults


def last_words(output):
    """What the runner and Wine wrote before the end, in one line."""
    lines = output.read_bytes().decode(errors="replace").split("\n") if output.exists() else []
    return " / ".join(line.strip() for line in lines if line.strip())[-300:] or "nothing"


def run_batch(wine, runner, cases, encoding, seconds):
    """Runs cases in one process, and yields each with its faults. After a crash or a hang it starts anew."""
    root = wine.drive_c / "cases"
    shutil.rmtree(root, ignore_errors=True)
    folders = [root / str(number) for number in range(len(cases))]
    for case, folder in zip(cases, folders):
        lay_out(case, folder, encoding)

    done = 0
    while done < len(cases):
        (root / "list").write_text("".join(f"C:\\cases\\{folder.name}\n" for folder in folders[done:]))
        output = root / f"output-{done}"
        with open(output, "wb") as sink:
            process = wine.start([runner, "C:\\cases\\list"], cwd=wine.drive_c, stdin=subprocess.DEVNULL,
                                 stdout=sink, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + seconds
        while done < len(cases):
            ended = process.poll() is not None
            status = folders[done] / "status"
            finished = status.exists() and status.stat().st_size > 0
            if not finished and not ended and time.monotonic() < deadline:
                time.sleep(0.02)
                continue
            if finished:
                why = ""
            elif ended:
                why = f"the runner ended with code {process.returncode}, saying: {last_words(output)}"
            else:
                why = f"it ran for more than {seconds} s; the runner said: {last_words(output)}"
            yield cases[done], faults_of(cases[done], folders[done], why)
            done += 1
            deadline = time.monotonic() + seconds
            if not finished:
                wine.restart()
                break
        try:
            process.wait(seconds)
        except subprocess.TimeoutExpired:
            process.kill()
            wine.restart()
