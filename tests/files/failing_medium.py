"""A medium that fails to read part way: files on an ext4 image that is cut short under them.

`failing_medium(work, files, cut)` makes the image beside the prefix, writes a pad and then the files, mounts it
read-only on the folder `work / FOLDER` (on drive C:, seen as any other folder there) and cuts the image `cut` bytes
into the file named first. The loop device is told of the new size, so that every read past the cut fails with an I/O
error, while the start of that file, its size and the folder stay readable. `remove_medium(work)` takes it all away
again; it can be called many times, and also after a setup that failed. `make_medium(folder, image, files, cut)` and
`take_away(folder, image)` do the same for any folder and image. With `writable`, the volume is mounted for writing
too, as a disk that fails to read some sectors still takes writes elsewhere. Mounting needs root; where it is
refused, setting up fails and says why. Shared by the cases of reads and copies that fail part way, and by the fuzzer."""
import os
import shutil
import subprocess
import time
from pathlib import Path

FOLDER = "medium"
BLOCK = 4096
PAD = 1 << 20  # keeps the files away from the volume's own records at its start


def image_of(work):
    return work.parents[3] / "failing-media" / f"{work.parent.name}.img"  # work is PREFIX/drive_c/cases/N/work


def run(*command):
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} failed (mounting needs root): {done.stderr.strip()}")
    return done.stdout


def devices_of(image):
    listed = subprocess.run(["losetup", "-j", str(image)], capture_output=True, text=True).stdout
    return [line.split(":", 1)[0] for line in listed.splitlines() if line]


def unmount(folder):
    """A case of another worker that walks the disk can be inside the folder for a moment, which keeps it busy."""
    deadline = time.monotonic() + 10
    while (done := subprocess.run(["umount", str(folder)], capture_output=True, text=True)).returncode != 0:
        if "busy" not in done.stderr or time.monotonic() > deadline:
            raise RuntimeError(f"umount {folder} failed (mounting needs root): {done.stderr.strip()}")
        time.sleep(0.1)


def take_away(folder, image):
    while folder.is_mount():
        subprocess.run(["umount", "-l", str(folder)], capture_output=True)
    for device in devices_of(image):
        subprocess.run(["losetup", "-d", device], capture_output=True)
    image.unlink(missing_ok=True)
    shutil.rmtree(folder, ignore_errors=True)


def extents(path):
    """The pieces of the file on its volume: their first and last block in the file, and their first on the volume."""
    pieces = []
    for line in run("filefrag", "-e", "-b%d" % BLOCK, str(path)).splitlines():
        fields = [field.strip() for field in line.split(":")]
        if len(fields) >= 4 and fields[0].isdigit():
            first, last = (int(number) for number in fields[1].split(".."))
            pieces.append((first, last, int(fields[2].split("..")[0])))
    return pieces


def physical_range(path, start, end):
    """The lowest and the highest place on the volume of the file's bytes from `start` up to `end`."""
    places = [(on_volume + max(first, start // BLOCK) - first) * BLOCK for first, last, on_volume in extents(path)
              if first * BLOCK < end and start < (last + 1) * BLOCK]
    places += [(on_volume + min(last, (end - 1) // BLOCK) - first) * BLOCK for first, last, on_volume in extents(path)
               if first * BLOCK < end and start < (last + 1) * BLOCK]
    if not places:
        raise RuntimeError(f"no block of {path.name} holds its bytes from {start}")
    return min(places), max(places)


def remove_medium(work):
    take_away(work / FOLDER, image_of(work))


def failing_medium(work, files, cut, writable=False):
    """`files` maps names to bytes; the first is cut `cut` bytes in (a multiple of 4096), which must lie behind every
    other file. Gives the folder."""
    return make_medium(work / FOLDER, image_of(work), files, cut, writable)


def make_medium(folder, image, files, cut, writable=False):
    take_away(folder, image)  # left by a run that was stopped half-way
    try:
        image.parent.mkdir(parents=True, exist_ok=True)
        size = PAD + sum(len(content) for content in files.values()) + (4 << 20)
        with open(image, "wb") as made:
            made.truncate(size + size // 8)
        run("mkfs.ext4", "-q", "-F", "-b", str(BLOCK), "-O", "^has_journal", str(image))
        device = run("losetup", "-f", "--show", str(image)).strip()
        # Filled where no program of the prefix looks, so that nothing keeps it busy when it is mounted anew.
        filling = image.with_suffix(".filling")
        filling.mkdir(exist_ok=True)
        run("mount", device, str(filling))
        try:
            (filling / "pad").write_bytes(b"\0" * PAD)
            for name, content in reversed(files.items()):  # the cut file last, behind the others
                with open(filling / name, "wb") as made:
                    if content:
                        os.posix_fallocate(made.fileno(), 0, len(content))  # in one piece, where it can be
                    made.write(content)
        finally:
            unmount(filling)
            filling.rmdir()
        folder.mkdir(parents=True)
        run("mount", "-o", "noload" if writable else "ro,noload", device, str(folder))
        first = folder / next(iter(files))
        where = physical_range(first, cut, cut + 1)[0]
        kept = [physical_range(first, 0, cut)] if cut else []
        kept += [physical_range(folder / name, 0, len(content)) for name, content in files.items()
                 if name != first.name and content]
        if any(highest >= where for _, highest in kept):
            raise RuntimeError("a block that is to stay readable lies behind the cut")
        with open(image, "r+b") as medium:
            medium.truncate(where)
        run("losetup", "-c", device)
    except BaseException:
        take_away(folder, image)
        raise
    return folder
