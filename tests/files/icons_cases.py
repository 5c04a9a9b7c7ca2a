"""Icons in ICO, NE and PE files. The programs are made by windres, and read back by icoutils and pefile."""
import ast
import struct

from cases import Case
from programs import output, program

IMAGE, GROUP = 3, 14
ENGLISH, GERMAN = 0x409, 0x407
LIST_RESOURCES = """
import pefile, sys
pe = pefile.PE(sys.argv[1])
print({(kind.id, str(name.name or name.id), one.id): pe.get_data(one.data.struct.OffsetToData, one.data.struct.Size)
       for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries for name in kind.directory.entries
       for one in name.directory.entries})
"""


def resources(path):
    """By type, name and language. Debian's pefile belongs to Debian's own Python."""
    return ast.literal_eval(output("/usr/bin/python3", "-c", LIST_RESOURCES, path, text=True))


def image(width, height, fill):
    header = struct.pack("<IiiHH24x", 40, width, 2 * height, 1, 32)
    return header + fill * (width * height * 4) + bytes(height * 4)


def entry(data, bits=32):
    width, doubled = struct.unpack_from("<ii", data, 4)
    return struct.pack("<BBxxHHI", width, doubled // 2, 1, bits, len(data))


def ico(*images, bits=32):
    directory, offset = struct.pack("<HHH", 0, 1, len(images)), 6 + 16 * len(images)
    for data in images:
        directory += entry(data, bits) + struct.pack("<I", offset)
        offset += len(data)
    return directory + b"".join(images)


def group(images):
    entries = (entry(data) + struct.pack("<H", number) for number, data in images.items())
    return struct.pack("<HHH", 0, 1, len(images)) + b"".join(entries)


def pe(*items, processor="i686"):
    """A program of nothing but resources, each given as name, type, language and content."""
    script = "".join(f'LANGUAGE {language & 0x3FF}, {language >> 10}\n{title} {kind} "{at}.bin"\n'
                     for at, (title, kind, language, _) in enumerate(items))
    return program(script, {f"{at}.bin": item[3] for at, item in enumerate(items)}, processor)


def ne(*images):
    """The resource table is at 128, and the images follow from 256 on, in units of 16 bytes."""
    table, body = struct.pack("<HHH4x", 4, 0x8000 | IMAGE, len(images)), b""
    for number, data in enumerate(images, 1):
        units = -(-len(data) // 16)
        table += struct.pack("<HHHH4x", 16 + len(body) // 16, units, 0, 0x8000 | number)
        body += data.ljust(units * 16, b"\0")
    headers = struct.pack("<2s58xI", b"MZ", 64) + struct.pack("<2s34xHH24x", b"NE", 64, 66 + len(table))
    return (headers + table).ljust(256, b"\0") + body


def patched(content, offset, layout, *values):
    content = bytearray(content)
    struct.pack_into("<" + layout, content, offset, *values)
    return bytes(content)


def holds(files):
    def check(work, _):
        found = {path.name: path.read_bytes() for path in work.iterdir()}
        assert found == files, [name for name in found | files if found.get(name) != files.get(name)]
    return check


SMALL, WIDE, TALL, OTHER = image(8, 8, b"s"), image(15, 4, b"w"), image(7, 8, b"t"), image(8, 8, b"o")
NEW_SMALL, NEW_TALL = image(8, 8, b"S"), image(7, 8, b"T")
assert len(WIDE) == len(TALL)
NEW = ico(NEW_TALL, NEW_SMALL)


def two_icons(processor="i686"):
    return pe(("FIRST", "ICON", ENGLISH, ico(OTHER)), (5, "ICON", ENGLISH, ico(SMALL, WIDE, TALL)), processor=processor)


def reading(program):
    def check(work, _):
        assert (work / "out.ico").read_bytes() == ico(SMALL, WIDE, TALL)
        assert (work / "named.ico").read_bytes() == ico(OTHER)
        output("wrestool", "-x", "--type=14", "--name=5", "-o", work / "theirs.ico", work / "a.exe")
        assert output("icotool", "-l", work / "out.ico") == output("icotool", "-l", work / "theirs.ico") != b""

    yield Case("an extracted icon is the one that was compiled in",
               'Echo(IconExtract("a.exe", "out.ico", 2) : IconExtract("a.exe", "named.ico", 1))\n', ["31"],
               files={"a.exe": program, "out.ico": b"x" * 9000}, check=check, tags={"win98"})

    script = """
held = FileOpen("a.exe", "read")
a = IconInfo("a.exe", 0)
FileClose(held)
Echo(ArrInfo(a, 1) : ArrInfo(a, 2) : ArrInfo(a, 3) : " " : a[0, 0, 0] : a[1, 0, 0] : a[2, 0, 0] : " " : a[2, 0, 3])
Echo(a[2, 2, 0] : " " : a[2, 2, 1] : " " : a[2, 2, 2] : " " : a[2, 2, 3])
a = IconInfo("a.ico", 1)
Echo(a[0, 0] : " " : a[0, 1] : " " : a[2, 1] : " " : a[2, 2] : " " : a[2, 3])
a = IconInfo("a.ico", 0)
b = IconInfo("a.exe", 1)
Echo(ArrInfo(a, 6) : a[0, 0, 0] : ArrInfo(b, 6) : b[0, 0])
"""
    yield Case("IconInfo describes a program in use, and an ICO file that omits its depths", script,
               ["344 213 COLOR DEPTH", "2 15 4 32", "2 WIDTH 15 4 32", "4040"],
               files={"a.exe": program, "a.ico": ico(SMALL, WIDE, bits=0)}, tags={"win98"})


def replacing(program):
    def replaces(name, before, call, count, after, **options):
        return Case(name, f"Echo({call})\n", [str(count)], files={"a.exe": before, "new.ico": NEW},
                    check=holds({"a.exe": after, "new.ico": NEW}), **options)

    def renewed(content):
        return content.replace(SMALL, NEW_SMALL).replace(TALL, NEW_TALL)

    wide = two_icons("x86_64")
    yield replaces("only images of the same shape are replaced", program, 'IconReplace("a.exe", "new.ico", 2)', 2,
                   renewed(program), tags={"win98"})
    yield replaces("IntControl 37 on a 64-bit program", wide, 'IntControl(37, "a.exe", "new.ico", 2, 0)', 2, renewed(wide))
    yield replaces("Windows 98 drops no images", program, 'IconReplace("a.exe", "new.ico", 2, 1)', 2, renewed(program),
                   tags={"only-win98"})

    scattered = pe((2, IMAGE, ENGLISH, TALL), (3, IMAGE, ENGLISH, OTHER), (9, IMAGE, GERMAN, OTHER),
                   (9, IMAGE, ENGLISH, SMALL), (1, GROUP, ENGLISH, group({9: SMALL, 2: TALL})))
    yield replaces("images are found by number and language", scattered, 'IconReplace("a.exe", "new.ico")', 2,
                   renewed(scattered))
    yield replaces("a 16-bit program's images are counted, and may be padded", ne(OTHER, SMALL),
                   'IconReplace("a.exe", "new.ico", 2)', 1, ne(OTHER, NEW_SMALL), tags={"win98"})
    yield replaces("no image fits", ne(image(4, 4, b"x")), 'IconReplace("a.exe", "new.ico")', 0, ne(image(4, 4, b"x")))

    def check(work, _):
        found = resources(work / "a.exe")
        numbers = {content: int(name) for (kind, name, _), content in found.items() if kind == IMAGE}
        assert found[GROUP, "5", ENGLISH] == group({numbers[data]: data for data in (NEW_SMALL, NEW_TALL)})
        assert found[GROUP, "FIRST", ENGLISH] == group({numbers[OTHER]: OTHER})

    yield Case("flag 1 keeps just the replaced images", 'Echo(IconReplace("a.exe", "new.ico", 2, 1))\n', ["2"],
               files={"a.exe": program, "new.ico": NEW}, check=check)


def refusing(program):
    def refuses(name, statement, error, exe=program, icon=NEW):
        files = {"a.exe": exe, "new.ico": icon}
        return Case(f"refused, and nothing written: {name}", statement + "\n", error=error, files=files, check=holds(files))

    extract, replace = 'IconExtract("a.exe", "new.ico", 1)', 'IconReplace("a.exe", "new.ico")'
    for statement, error in [
            ('IconExtract("a.exe", "new.ico", 0)', 1466), ('IconReplace("a.exe", "new.ico", 3)', 1466),
            ('IconExtract("none", "new.ico", 1)', 1303), ('IconReplace("a.exe", "none")', 1304),
            ('IconExtract("a.exe", "a.exe", 1)', 1305), ('IconReplace("new.ico", "new.ico")', 1309),
            ('IconInfo("a.exe", 2)', 1759), ('IconReplace("a.exe", "new.ico", FileOpen("a.exe", "read") != 0)', 1308)]:
        yield refuses(statement, statement, error)

    yield Case("extracting onto a full disk", 'IconExtract("a.exe", "full", 1)\n', error=1758, files={"a.exe": program},
               setup=lambda work: (work / "full").symlink_to("/dev/full"))

    for name, icon in {"cut in its directory": NEW[:20], "cut in an image": NEW[:-1], "a cursor": patched(NEW, 2, "H", 2),
                       "a size that wraps": patched(NEW, 14, "I", 0xFFFFFFF0)}.items():
        yield refuses(f"ICO, {name}", replace, 1306, icon=icon)

    old = ne(SMALL)
    yield refuses("NE, extracting", extract, 1757, old)
    for name, exe, error in [
            ("cut in its header", old[:100], 1310), ("cut in its table", old[:140], 1314), ("cut in the image", old[:-20], 1313),
            ("no table", patched(old, 102, "H", 64), 1311), ("an image over the header", patched(old, 138, "H", 1), 1313),
            ("a shift that wraps", patched(old, 128, "H", 36), 1313)]:
        yield refuses(f"NE, {name}", replace, error, exe)

    listing = group({1: SMALL, 2: TALL})
    plain = pe((1, IMAGE, ENGLISH, SMALL), (2, IMAGE, ENGLISH, TALL), (1, GROUP, ENGLISH, listing))
    at, section = plain.index(listing), plain.index(b".rsrc\0")
    address, _, start = struct.unpack_from("<III", plain, section + 12)
    last = plain.index(struct.pack("<II", plain.index(TALL) - start + address, len(TALL)))
    for name, exe in {"more entries than the group holds": patched(plain, at + 4, "H", 5000),
                      "an entry larger than its image": patched(plain, at + 28, "I", len(TALL) + 1),
                      "a missing image": patched(plain, at + 32, "H", 7)}.items():
        yield refuses(f"PE, extracting, {name}", extract, 1680, exe)
        yield refuses(f"PE, replacing, {name}", replace, 1680, exe)
    for name, exe, error in [
            ("cut in its header", plain[:200], 1310), ("a header beyond the end", patched(plain, 60, "I", 0xFFFFFFFE), 1310),
            ("the last image over the header", patched(plain, last, "I", address - start), 1313),
            ("the last image beyond the end", patched(plain, last, "I", 0xFFFFFF00), 1313),
            ("no resource section", patched(plain, section, "5s", b".data"), 1311)]:
        yield refuses(f"PE, {name}", replace, error, exe)

    # Which error these give depends on how far the system's loader gets.
    script = f"ErrorMode(@OFF)\n{replace}\nEcho(LastError() != 0)\n{extract}\nEcho(LastError() != 0)\n"
    for name, exe in {"cut in its resources": plain[:plain.index(TALL) + 9],
                      "a directory that holds itself": patched(plain, start + 20, "I", 0x80000000)}.items():
        files = {"a.exe": exe, "new.ico": NEW}
        yield Case(f"refused, and nothing written: PE, {name}", script, ["1", "1"], files=files, check=holds(files))


def cases():
    program = two_icons()
    for subject in (reading, replacing, refusing):
        yield from subject(program)
