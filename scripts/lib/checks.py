"""Checks of the project as a whole. Each gives the list of its faults."""
import re
import struct
import subprocess

import error_page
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


def examples():
    """Every script of examples/ has a case in tests/examples_cases.py."""
    listed = (ROOT / "tests/examples_cases.py").read_text()
    return [f"examples/{path.name} is run by no test" for path in sorted((ROOT / "examples").glob("*.qrt"))
            if f'example("{path.name}"' not in listed]


def functions_of(library):
    """The functions that a MinGW import library offers."""
    path = subprocess.run(["i686-w64-mingw32-gcc", f"-print-file-name=lib{library}.a"], capture_output=True,
                          text=True, check=True).stdout.strip()
    symbols = subprocess.run(["i686-w64-mingw32-nm", path], capture_output=True, text=True, check=True).stdout
    return set(re.findall(r" T _(\w+)@\d+$", symbols, re.M))


def product():
    """The 32-bit DLL needs only the system's DLLs, and exports the names of exports.def at their ordinals.
    Newer systems also have some functions of ADVAPI32 in KERNEL32, and of OLEAUT32 in OLE32; taken from there,
    they would fail on older ones."""
    dump = subprocess.run(["i686-w64-mingw32-objdump", "-p", BUILD / "x86/bin/QRCORE32.dll"], capture_output=True,
                          text=True, check=True).stdout
    faults = [] if "(PE32)" in dump else ["not a PE32 file"]
    faults += [f"imports {name}" for name in re.findall(r"DLL Name: (\w+)", dump) if name.lower() not in SYSTEM_DLLS]
    imported = {name: library.lower() for library, names in re.findall(r"DLL Name: (\S+)\n(.*?)\n\n", dump, re.S)
                for name in re.findall(r"^\t[0-9a-f]+\t +\d+ +(\w+)$", names, re.M)}
    faults += [f"imports {name} from KERNEL32" for name in sorted(functions_of("advapi32"))
               if imported.get(name) == "kernel32.dll"]
    delayed = delayed_imports((BUILD / "x86/bin/QRCORE32.dll").read_bytes())
    faults += [f"imports {name} from OLE32" for name in sorted(functions_of("oleaut32"))
               if name in delayed.get("ole32.dll", set())]
    base = int(re.search(r"Ordinal Base (\d+)", dump)[1])
    listing = dump.partition("[Ordinal/Name Pointer] Table")[2].partition("\n\n")[0]
    built = {name: int(index) + base for index, name in re.findall(r"^\t\[ *(\d+)\] (\S+)$", listing, re.M)}
    wanted = dict(re.findall(r"^    (\w+)(?: = \w+)?(?: @(\d+))?$", (ROOT / "src/dll/exports.def").read_text(), re.M))
    faults += [f"does not export {name}" for name in wanted.keys() - built.keys()]
    faults += [f"exports {name} at {built[name]}, not at {ordinal}" for name, ordinal in wanted.items()
               if ordinal and name in built and built[name] != int(ordinal)]
    return faults + [f"exports {name}, which exports.def does not name" for name in built.keys() - wanted.keys()]


def run_time_functions():
    """A system function that the source looks up at run time, since older systems lack it, is not imported as
    well: one missing import keeps the whole DLL from loading there."""
    looked_up = set()
    lookup = re.compile(r'SystemFunction<.*?>\(\s*(?:"\w+\.DLL"|k\w+),\s*'
                        r'((?:ForChar<\w+>\()?"\w+"(?:,\s*"\w+")?)', re.S)
    for path in (ROOT / "src").rglob("*"):
        if path.suffix in (".h", ".cpp"):
            for call in lookup.findall(path.read_text()):
                looked_up.update(re.findall(r'"(\w+)"', call))
    dump = subprocess.run(["i686-w64-mingw32-objdump", "-p", BUILD / "x86/bin/QRCORE32.dll"], capture_output=True,
                          text=True, check=True).stdout
    imported = set(re.findall(r"^\t[0-9a-f]+\t +\d+ +(\w+)$", dump, re.M))
    return [f"imports {name}, which is looked up at run time elsewhere" for name in sorted(looked_up & imported)]


def messages():
    """The 32-bit DLL's string table holds each text of src/resources/messages under its number, and no other."""
    listed = error_page.listed("MESSAGE", "LABEL", "HINT")
    table = string_table((BUILD / "x86/bin/QRCORE32.dll").read_bytes())
    faults = [f"{number} is not in the string table" for number in listed.keys() - table.keys()]
    faults += [f"{number} reads {table[number]!r}, not {text!r}" for number, text in listed.items()
               if number in table and table[number] != text]
    return faults + [f"{number} is in the string table but in no list" for number in table.keys() - listed.keys()]


def error_messages():
    """The page of error messages says what the message lists say."""
    return [] if error_page.PAGE.read_text() == error_page.page() else [
        f"{error_page.PAGE.relative_to(ROOT)} differs from the message lists: run scripts/error-page"]


def sections(image):
    """(size, address, size in the file, file offset) of each section of a PE image, and the offset of its data
    directories."""
    header = struct.unpack_from("<I", image, 0x3C)[0]
    section_count, optional_size = struct.unpack_from("<2xH12xH", image, header + 4)
    optional = header + 24
    data_directories = optional + (96 if struct.unpack_from("<H", image, optional)[0] == 0x10B else 112)
    first_section = optional + optional_size
    return [struct.unpack_from("<8xIIII", image, first_section + 40 * index)
            for index in range(section_count)], data_directories


def file_offset(parts, rva):
    """Where in the file of a PE image, whose sections are `parts`, the bytes of an address of the loaded image lie."""
    return next(raw + rva - start for _, start, size, raw in parts if start <= rva < start + size)


def delayed_imports(image):
    """The functions by name that a 32-bit PE image loads at their first call, for each DLL in lower case. The
    linker leaves the directory entry of these imports empty, so a descriptor is found as its attributes 1 (its
    fields are addresses) followed by the address of a DLL's name."""
    parts = sections(image)[0]

    def text(rva):
        begin = file_offset(parts, rva)
        return image[begin:image.index(b"\0", begin)].decode()

    imports = {}
    for name in re.finditer(rb"[\w-]+\.dll\0", image, re.I):
        rva = next((start + name.start() - raw for _, start, size, raw in parts if raw <= name.start() < raw + size),
                   0)
        for descriptor in re.finditer(re.escape(struct.pack("<II", 1, rva)), image) if rva else []:
            functions = imports.setdefault(text(rva).lower(), set())
            at = file_offset(parts, struct.unpack_from("<I", image, descriptor.start() + 16)[0])
            while entry := struct.unpack_from("<I", image, at)[0]:
                if not entry & ORDINAL:
                    functions.add(text(entry + 2))
                at += 4
    return imports


def string_table(image):
    """The string resources of a PE image by number. Block n holds the texts 16(n-1) to 16n-1, each a count of
    UTF-16 units and the units."""
    parts, data_directories = sections(image)
    resources = struct.unpack_from("<I", image, data_directories + 8 * RESOURCE_DIRECTORY)[0]
    root = file_offset(parts, resources)

    def entries(directory):
        """(id, offset below the root) for each entry of a resource directory."""
        named, numbered = struct.unpack_from("<HH", image, root + directory + 12)
        for index in range(named + numbered):
            name, target = struct.unpack_from("<II", image, root + directory + 16 + 8 * index)
            yield name, target & ~SUBDIRECTORY

    table = {}
    strings = next(target for name, target in entries(0) if name == RT_STRING)
    for block, languages in entries(strings):
        for _, leaf in entries(languages):
            rva = struct.unpack_from("<I", image, root + leaf)[0]
            data = file_offset(parts, rva)
            for number in range(16 * (block - 1), 16 * block):
                length = struct.unpack_from("<H", image, data)[0]
                if length:
                    table[number] = image[data + 2:data + 2 + 2 * length].decode("utf-16-le")
                data += 2 + 2 * length
    return table


RESOURCE_DIRECTORY, RT_STRING, SUBDIRECTORY, ORDINAL = 2, 6, 0x80000000, 0x80000000
ALL = [formatting, layering, documentation, examples, product, run_time_functions, messages, error_messages]
