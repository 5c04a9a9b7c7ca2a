"""A copy or a move to a drive that goes away while the file is copied: the system's copy answers success, but the
target is not there, so the source stays where it was and the built-in fails. And a copy, a move or an append from a
medium that can no longer be read past part of the file: each fails, and leaves its target as it was.

Each row gets a tmpfs of its own, linked into the prefix as a drive letter or mounted on a folder of drive C:, and a
watcher process that unmounts it lazily, as `umount -l` does, as soon as the copy makes or grows a file there. Files that are open on it then live on
unseen, and the name leads to the empty folder beneath. Mounting needs root; where it is refused, the case fails and
says why."""
import ctypes
import os
import runpy
import select
import shutil
import subprocess
from pathlib import Path

from cases import Case

DISKS = runpy.run_path(str(Path(__file__).with_name("full_disk_cases.py")))
MEDIUM = runpy.run_path(str(Path(__file__).with_name("failing_medium.py")))
failing_medium, remove_medium = MEDIUM["failing_medium"], MEDIUM["remove_medium"]
mount_point, drive_link, remove_volume, WATCHERS = (DISKS[name] for name in
                                                    ("mount_point", "drive_link", "remove_volume", "WATCHERS"))

# Large enough that the copy is still under way when the watcher, told of its first write, takes the drive away.
SOURCE = bytes(range(256)) * (150 << 12)  # 150 MB
OLD_TARGET = b"old " * (256 << 10)  # 1 MB
VOLUME_SIZE = 512 << 20
LIBC = ctypes.CDLL(None, use_errno=True)
IN_MODIFY, IN_CREATE = 0x2, 0x100
MNT_DETACH = 2


def vanish_when_written(folder, stop):
    """Unmounts the volume lazily once a file is made or written there, which only the copy does: the target itself,
    or the copy that is made beside an existing target."""
    watch = LIBC.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
    if watch < 0 or LIBC.inotify_add_watch(watch, str(folder).encode(), IN_MODIFY | IN_CREATE) < 0:
        raise OSError(ctypes.get_errno(), "cannot watch the volume")
    try:
        while not stop.is_set():
            if not select.select([watch], [], [], 0.1)[0]:
                continue
            if LIBC.umount2(str(folder).encode(), MNT_DETACH) != 0:
                raise OSError(ctypes.get_errno(), "cannot take the volume away")
            return
    finally:
        os.close(watch)


def vanishing_volume(letter, statement, expected, target, old=None, tags=frozenset({"win98"})):
    """The volume is drive `letter`, or else mounted on the folder "inner" of the work folder, on drive C:."""
    # The same case runs in the prefix of each width and variant, so each run has a watch of its own.
    stops = {}

    def volume(work):
        return mount_point(work, letter) if letter else work / "inner"

    def remove(work):
        if letter:
            remove_volume(work, letter)
        elif os.path.ismount(volume(work)):
            subprocess.run(["umount", "-l", str(volume(work))], check=True, capture_output=True)

    def setup(work):
        (work / "source.bin").write_bytes(SOURCE)
        folder = volume(work)
        remove(work)  # left by a run that was stopped half-way
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={VOLUME_SIZE}", "tmpfs", str(folder)],
                                 capture_output=True, text=True)
        if mounted.returncode != 0:
            raise RuntimeError(f"cannot mount a tmpfs as a drive (this needs root): {mounted.stderr.strip()}")
        if old is not None:
            (folder / target).write_bytes(old)
        stops[work] = WATCHERS.Event()
        WATCHERS.Process(target=vanish_when_written, args=(folder, stops[work]), daemon=True).start()
        if letter:
            drive_link(work, letter).symlink_to(folder)

    def check(work, _):
        folder = volume(work)
        assert not os.path.ismount(folder), "the drive did not go away during the copy"
        left = sorted(path.name for path in folder.iterdir())
        assert not left, f"the folder beneath the drive holds {left}"
        source = work / "source.bin"
        assert source.exists(), "the source is gone"
        assert source.stat().st_size == len(SOURCE), f"the source holds {source.stat().st_size} bytes"
        assert source.read_bytes() == SOURCE, "the source was changed"

    def teardown(work):
        """Also removes the large source, which would stay on the disk until the next batch."""
        if work in stops:
            stops.pop(work).set()
        remove(work)
        shutil.rmtree(volume(work), ignore_errors=True)
        (work / "source.bin").unlink(missing_ok=True)

    script = f'ErrorMode(@OFF)\nr = {statement}\nEcho(r : " " : LastError())\n'
    return Case(f"a volume that goes away during the copy: {statement}", script, [expected], setup=setup, check=check,
                teardown=teardown, tags=set(tags))


def cases():
    # The moves to another drive, on drives of their own: A and B are the letters that no other case of a batch takes
    # (full_disk_cases.py takes the others but Q, and Wine has Z).
    yield vanishing_volume("A", 'FileMove("source.bin", "A:\\moved.bin", 0)', "0 1003", "moved.bin")
    yield vanishing_volume("B", 'FileMove("source.bin", "B:\\keep.bin", 0)', "0 1003", "keep.bin", OLD_TARGET)
    # A copy asks nothing of the target's drive, so its volume is mounted within drive C:.
    yield vanishing_volume(None, 'FileCopy("source.bin", "inner\\copy.bin", 0)', "0 1008", "copy.bin")
    yield vanishing_volume(None, 'FileAppend("source.bin", "inner\\log.bin")', "0 1014", "log.bin", OLD_TARGET)
    # DirRename takes files too, also to another volume within the drive, which the system's own move copies to.
    # Windows 98 mounts no volume within a drive, and there the move is left to the system.
    yield vanishing_volume(None, 'DirRename("source.bin", "inner\\moved.bin")', "0 1025", "moved.bin", tags=())
    yield unreadable_case(COPIES, {"win98"})
    yield unreadable_case(MOVES, set())


BAD = bytes(range(256)) * (96 << 10)  # 24 MB, of which the first 8 MB can be read
OLD = b"old " * 1024
# Each writer fails where the read fails, and leaves its target as it was: missing, or old. Windows 98 mounts no
# volume within a drive, and there a move within a drive is left to the system.
COPIES = [('FileCopy("medium\\big.bin", "copy.bin", 0)', "0 1008"),
          ('FileCopy("medium\\big.bin", "old.bin", 0)', "0 1008"),
          ('FileAppend("medium\\big.bin", "old.bin")', "0 1014"),
          ('FileAppend("medium\\big.bin", "log.bin")', "0 1014")]
MOVES = [('FileMove("medium\\big.bin", "moved.bin", 0)', "0 1003"),
         ('FileMove("medium\\big.bin", "old.bin", 0)', "0 1003"),
         ('DirRename("medium\\big.bin", "renamed.bin")', "0 1025")]


def unreadable_case(statements, tags):
    def setup(work):
        (work / "old.bin").write_bytes(OLD)
        failing_medium(work, {"big.bin": BAD}, 8 << 20)

    def check(work, _):
        left = sorted(path.name for path in work.iterdir() if path.name not in {MEDIUM["FOLDER"], "old.bin"})
        assert not left, f"left in the folder: {left}"
        assert (work / "old.bin").read_bytes() == OLD, "old.bin was changed"

    script = "ErrorMode(@OFF)\n" + "".join(f'r = {statement}\nEcho(r : " " : LastError())\n'
                                            for statement, _ in statements)
    return Case("a medium that fails to read part of the file: " + "; ".join(statement for statement, _ in statements),
                script, [out for _, out in statements], setup=setup, check=check, teardown=remove_medium, tags=tags)
