"""Checks of the project as a whole. Each gives the list of its faults."""
import re
import subprocess

from project import BUILD, ROOT, format_sources

LAYERS = ["resources", "base", "engine", "interaction", "library", "files", "system", "native", "com", "dialogs",
          "diagnostics", "dll"]
SYSTEM_DLLS = {"advapi32", "comctl32", "comdlg32", "crypt32", "gdi32", "kernel32", "mpr", "msvcrt", "msvfw32", "ole32",
               "oleaut32", "shell32", "user32", "version", "winmm", "winspool"}


def formatting():
    return [] if format_sources(check=True) else ["run scripts/format"]


def layering():
    """No folder includes one that lies above it."""
    return [f"{path.relative_to(ROOT)} includes {folder}/"
            for rank, layer in enumerate(LAYERS) for path in (ROOT / "src" / layer).rglob("*")
            if path.suffix in (".h", ".cpp")
            for folder in re.findall(r'#include "(\w+)/', path.read_text()) if folder in LAYERS[rank + 1:]]


def documentation():
    """The index links every built-in to a page that names it, and no link is dead."""
    index = dict(re.findall(r"\[(\w+)\]\(([\w-]+\.md)\)", (ROOT / "docs/README.md").read_text()))
    builtins = re.findall(r"^FUNCTION\((\w+),", (ROOT / "src/resources/keywords.inc").read_text(), re.M)
    faults = [f"{name} is not in the index, or not on its page" for name in builtins
              if name not in index or name.lower() not in (ROOT / "docs" / index[name]).read_text().lower()]
    for page in [*ROOT.glob("*.md"), *ROOT.glob("docs/*.md")]:
        faults += [f"{page.name} links to the missing {target}" for target in re.findall(r"\]\(([\w./-]+)[#)]", page.read_text())
                   if not (page.parent / target).exists()]
    return faults


def functions_of(library):
    """The functions that a MinGW import library offers."""
    path = subprocess.run(["i686-w64-mingw32-gcc", f"-print-file-name=lib{library}.a"], capture_output=True,
                          text=True, check=True).stdout.strip()
    symbols = subprocess.run(["i686-w64-mingw32-nm", path], capture_output=True, text=True, check=True).stdout
    return set(re.findall(r" T _(\w+)@\d+$", symbols, re.M))


def product():
    """The 32-bit DLL needs only the system's DLLs, and its exports are undecorated. Newer systems also have
    some functions of ADVAPI32 in KERNEL32; taken from there, they would keep the DLL from loading on older ones."""
    dump = subprocess.run(["i686-w64-mingw32-objdump", "-p", BUILD / "x86/bin/QRCORE32.dll"], capture_output=True,
                          text=True, check=True).stdout
    faults = [] if "(PE32)" in dump else ["not a PE32 file"]
    faults += [f"imports {name}" for name in re.findall(r"DLL Name: (\w+)", dump) if name.lower() not in SYSTEM_DLLS]
    imported = {name: library.lower() for library, names in re.findall(r"DLL Name: (\S+)\n(.*?)\n\n", dump, re.S)
                for name in re.findall(r"^\t[0-9a-f]+\t +\d+ +(\w+)$", names, re.M)}
    faults += [f"imports {name} from KERNEL32" for name in sorted(functions_of("advapi32"))
               if imported.get(name) == "kernel32.dll"]
    return faults + [f"exports {name}" for name in re.findall(r"^\t\[ *\d+\] (\S*@\S*)$", dump, re.M)]


ALL = [formatting, layering, documentation, product]
