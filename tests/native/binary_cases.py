"""Checksums, compression, conversions and sorting, against Python's library."""
import hashlib
import random
import struct
import zlib

from cases import Case


def rewritten(name, data, statements, expected, room=0, **files):
    """Runs the statements on buffer b, which holds `data`, and compares what it holds afterwards."""
    def check(folder, _):
        result = (folder / "out.bin").read_bytes()
        assert expected(result) if callable(expected) else result == expected

    script = f'b = BinaryAlloc({len(data) + room})\nBinaryRead(b, "in.bin")\n{statements}\nBinaryWrite(b, "out.bin")\n'
    return Case(name, script, files={"in.bin": data, **files}, check=check)


def checksums(chance):
    samples = [chance.randbytes(length) for length in (0, 1, 55, 56, 63, 64, 119, 120, 5000)]
    script, out = "b = BinaryAlloc(5000)\n", []
    for index, data in enumerate(samples):
        script += f'BinaryRead(b, "{index}")\nEcho(BinaryChecksum(b, 0) : " " : BinaryChecksum(b, 2))\n'
        out.append(f"{hashlib.md5(data).digest().hex('-', 4)} {zlib.crc32(data):08x}")
    script += 'BinaryEodSet(b, BinaryPokeStr(b, 0, "123456789"))\nEcho(BinaryChecksum(b, 1))\n'
    yield Case("checksums", script, out + ["bb3d"], files={str(index): data for index, data in enumerate(samples)})


def compression(chance):
    data = bytes(chance.choices(b"abc \n", k=50000))
    yield rewritten("compressing in place", data, "BinaryComp(b, b, 6)", lambda result: zlib.decompress(result) == data)
    uncompress = "s = b\nb = BinaryAlloc(50000)\nBinaryUncomp(s, b)"
    yield rewritten("uncompressing", zlib.compress(data), uncompress, data)
    yield Case("a cut stream", f'b = BinaryAlloc(99)\nBinaryRead(b, "in")\n{uncompress}\n', error=1593,
               files={"in": zlib.compress(data)[:99]})


def conversions(chance):
    text = "Grüße, привет €"
    utf8, utf16 = text.encode(), text.encode("utf-16-le")
    upper = "GRÜßE, ПРИВЕТ €".encode("utf-16-le")
    yield rewritten("UTF-8 to upper-case UTF-16", utf8, "BinaryConvert(b, 2, 3, 65001, 1)", upper, room=20)
    yield rewritten("UTF-16 to UTF-8", utf16, "BinaryConvert(b, 3, 2, 65001, 0)", utf8)
    yield rewritten("ANSI to OEM", "Grüße".encode("cp1252"), "BinaryConvert(b, 0, 1, 0, 0)", "Grüße".encode("cp437"))
    yield rewritten("OEM to lower-case ANSI", "GRÜN".encode("cp437"), "BinaryConvert(b, 1, 0, 0, 2)", "grün".encode("cp1252"))

    data = chance.randbytes(300)
    for mode, (source, target) in enumerate([(1, 1), (1, 2), (2, 1), (2, 2)]):
        table = chance.randbytes(256**source * target)
        units = [int.from_bytes(data[at:at + source], "little") for at in range(0, len(data), source)]
        expected = b"".join(table[unit * target:][:target] for unit in units)
        statements = f't = BinaryAlloc(131072)\nBinaryRead(t, "table")\nBinaryXlate(b, t, {mode})'
        yield rewritten(f"translating in mode {mode}", data, statements, expected, room=300, table=table)


def sorting(chance):
    for flags, code in [(1, "B"), (2 | 16, "H"), (4 | 8, "I"), (8, "d")]:
        record = struct.Struct(f"<H{code}")
        draw = (lambda: chance.uniform(-9, 9)) if code == "d" else lambda: chance.getrandbits(8 * struct.calcsize(code))
        rows = [(number, draw()) for number in range(500)]

        def in_order(result, record=record, rows=rows, flags=flags):
            got = list(record.iter_unpack(result[:-1]))
            keys = [key for _, key in got]
            return result[-1:] == b"!" and sorted(got) == rows and keys == sorted(keys, reverse=bool(flags & 16))

        data = b"".join(record.pack(*row) for row in rows) + b"!"
        yield rewritten(f"sorting with flags {flags}", data, f"BinarySort(b, {record.size}, 2, 0, {flags})", in_order)

    yield rewritten("sorting texts", b"bb1Ab2a\0zab4", "BinaryEodSet(b, 0)\nBinarySort(b, 3, 0, 2, 0)", b"a\0zab4Ab2bb1")
    keys = [struct.pack("<d", chance.choice([float("nan"), chance.random()])) for _ in range(300)]
    yield rewritten("sorting keys without an order loses none", b"".join(keys), "BinarySort(b, 8, 0, 8, 8)",
                    lambda result: sorted(result[at:at + 8] for at in range(0, len(result), 8)) == sorted(keys))


def beyond_four_gigabytes(_):
    """Offsets past 32 bits, in a sparse file, so that nothing of its size is written."""
    far = 5 << 30

    def setup(folder):
        with open(folder / "big", "wb") as file:
            file.seek(far)
            file.write(b"xyz\0\0\0\0\0")

    def check(folder, _):
        with open(folder / "big", "rb") as file:
            file.seek(far)
            assert file.read() == b"xnew\0"

    script = f"""
b = BinaryAlloc(8)
BinaryPokeStr(b, 0, "new")
Echo(BinaryReadEx(b, 4, "big", "{far}", 3) : BinaryPeekStr(b, 4, 3))
Echo(BinaryWriteEx(b, 0, "big", "{far + 1}", 3) : " " : BinaryWriteEx(0, 0, "big", "{far + 5}", -1))
BinaryReadEx(b, 0, "big", 0, -1)
"""
    yield Case("offsets beyond 4 GB", script, ["3xyz", "3 0"], setup=setup, check=check, error=1674)


def cases():
    for group in (checksums, compression, conversions, sorting, beyond_four_gigabytes):
        yield from group(random.Random(5))
