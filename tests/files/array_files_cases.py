"""CSV files against Python's csv module, in both directions."""
import csv
import random

from cases import Case


def cases():
    chance = random.Random(1)
    rows = [["".join(chance.choices('ab é,;"\t', k=chance.randrange(8))) for _ in range(5)] for _ in range(3000)]

    def write(folder):
        with open(folder / "in.csv", "w", newline="", encoding="cp1252") as file:
            csv.writer(file).writerows(rows)

    def check(folder, printed):
        with open(folder / "out.csv", newline="", encoding="cp1252") as file:
            assert list(csv.reader(file, delimiter=";")) == rows
        assert printed == [str((folder / "out.csv").stat().st_size)]

    yield Case("a file of several blocks goes in and out unchanged",
               'Echo(ArrayFilePutCSV("out.csv", ArrayFileGetCSV("in.csv", 1), ";"))\n', None, setup=write, check=check)
