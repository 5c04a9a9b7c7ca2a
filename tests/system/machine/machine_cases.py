"""Program headers and the random sequence, both computed here."""
import struct

from cases import Case


def program(signature, relocations=0x40, offset=0x80, size=64):
    stub = bytearray(b"MZ".ljust(0x80, b"\0"))
    struct.pack_into("<H", stub, 0x18, relocations)
    struct.pack_into("<I", stub, 0x3C, offset)
    return bytes(stub) + signature.ljust(size, b"\0")


def random_numbers(state, limits):
    for limit in limits:
        bits = 0
        for draw in range(3):
            state = (state * 214013 + 2531011) % 2**32
            bits |= (state >> 16 & 0x7FFF) << 15 * draw
        bits %= 2**32
        yield (bits | (0x7FFFFFFF << 32 if bits >> 31 else 0)) % (limit + 1)


def cases():
    kinds = {
        "text": (b"text" * 40, 0),
        "short": (b"MZ", 0),
        "dos": (program(b"PE", relocations=0x1C), 1),
        "cut": (program(b"PE", size=63), 1),
        "wild": (program(b"PE", offset=0xFFFFFFF0), 1),
        "le": (program(b"LE"), 2),
        "ne": (program(b"NE"), 3),
        "pe": (program(b"PE"), 10),
        "lx": (program(b"LX"), 99),
    }
    yield Case("ExeTypeInfo", "".join(f'Echo(ExeTypeInfo("{name}"))\n' for name in [*kinds, "missing"]),
               out=[str(kind) for _, kind in kinds.values()], error=1240,
               files={name: content for name, (content, _) in kinds.items()})
    own = 'Echo(ExeTypeInfo(Environment("ZOR_BIN") : "zor.exe"))\n'
    yield Case("ExeTypeInfo of a 64-bit program", own, out=["20"], tags={"only-x64"})
    yield Case("ExeTypeInfo off the NT family has no 64-bit programs", own, out=["10"], tags={"only-win98"})

    limits = [1, 6, 999, 2**31 - 1] * 5
    script = "IntControl(81, 12345, 0, 0, 0)\n" + "".join(f"Echo(Random({limit}))\n" for limit in [0, -5, *limits])
    yield Case("Random follows its seed", script, out=["0", "0", *map(str, random_numbers(12345, limits))])
