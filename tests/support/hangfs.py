#!/usr/bin/python3
# A FUSE folder that shows a backing folder and stops answering, as a hung
# share does, while a switch file exists: every call then waits in the kernel
# until the switch is gone. Usage: hangfs.py BACKING SWITCH MOUNTPOINT
# (runs in the foreground; ends when unmounted or killed).
import errno
import os
import sys
import time

import fuse

fuse.fuse_python_api = (0, 2)


class HangFS(fuse.Fuse):
    def __init__(self, backing, switch, *args, **kw):
        super().__init__(*args, **kw)
        self.backing = backing
        self.switch = switch

    def _wait(self):
        while os.path.exists(self.switch):
            time.sleep(0.05)

    def _path(self, path):
        self._wait()
        return os.path.join(self.backing, path.lstrip("/"))

    def getattr(self, path):
        try:
            return os.lstat(self._path(path))
        except OSError as e:
            return -e.errno

    def readdir(self, path, offset):
        for name in [".", ".."] + os.listdir(self._path(path)):
            yield fuse.Direntry(name)

    def open(self, path, flags):
        try:
            os.close(os.open(self._path(path), flags & ~(os.O_CREAT | os.O_TRUNC)))
        except OSError as e:
            return -e.errno
        return 0

    def read(self, path, size, offset):
        with open(self._path(path), "rb") as f:
            f.seek(offset)
            return f.read(size)

    def statfs(self):
        self._wait()
        return os.statvfs(self.backing)

    def listxattr(self, path, size):
        self._wait()
        return [] if size else 0

    def getxattr(self, path, name, size):
        self._wait()
        return -errno.ENODATA


def main():
    backing, switch, mountpoint = sys.argv[1:4]
    server = HangFS(backing, switch, version="hangfs", usage="", dash_s_do="setsingle")
    server.fuse_args.mountpoint = mountpoint
    server.fuse_args.setmod("foreground")
    server.fuse_args.add("fsname=hangfs")
    # Named as the share it stands for, so that the application takes it for one.
    server.fuse_args.add("subtype=sshfs")
    server.multithreaded = True
    server.main()


if __name__ == "__main__":
    main()
