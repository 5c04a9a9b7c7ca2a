"""Binary buffers."""
import random

from workloads import Linear, Ratio


def on_text(statement):
    # An overlapping copy repeats the first bytes through the whole buffer.
    return lambda size: f"""
b = BinaryAlloc({size})
n = BinaryPokeStr(b, 0, "some words and more words ")
BinaryCopy(b, n, b, 0, {size} - n)
{statement}
"""


def write_records(folder, count):
    (folder / "records.bin").write_bytes(random.Random(1).randbytes(16 * count))


def sort_records(count):
    return f"""
b = BinaryAlloc({16 * count})
For i = 1 To 10
    BinaryRead(b, "records.bin")
    BinarySort(b, 16, 4, 4, 4)
Next
"""


def large_file(folder, size):
    (folder / "large.bin").write_bytes(b"x" * size)


def binary_reads(size):
    return f'b = BinaryAlloc({size})\nFor i = 1 To 10\n    BinaryRead(b, "large.bin")\nNext\n'


# Wine brings zlib as a DLL, which gives the bare call.
BARE_COMPRESS = """
room = BinaryAlloc(4)
BinaryPoke4(room, 0, 1000000)
DllCallCdecl("zlib1.dll", long:"compress2", lpbinary:BinaryAlloc(1000000), lpbinary:room, lpbinary:b, long:BinaryEodGet(b), long:6)
"""
COMPRESS = "BinaryComp(b, BinaryAlloc(1000000), 6)"


def workloads():
    for name, statement in [
        ("BinaryIndexNc", 'BinaryIndexNc(b, 0, "words and less", @fwdscan)'),
        ("BinaryReplace", 'BinaryReplace(b, "words", "text", 1)'),
        ("BinaryChecksum", "For i = 0 To 2\n    BinaryChecksum(b, i)\nNext"),
    ]:
        yield Linear(f"{name} on 64 MB", on_text(statement), 64 << 20)
    yield Linear("BinaryRead", binary_reads, 128 << 20, large_file)
    yield Linear("BinarySort of 200,000 records", sort_records, 200_000, write_records)
    yield Ratio("BinaryComp against zlib", COMPRESS, BARE_COMPRESS, 1.2, prelude=on_text("")(64 << 20))
