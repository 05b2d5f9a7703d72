#!/usr/bin/python3
# A FUSE folder that shows a backing folder, to read and write, and stops
# answering, as a hung share does, while a switch file exists: every call then
# waits in the kernel until the switch is gone. A switch that names calls
# (such as "fsync", one a line) holds up only those; SWITCH.held is made once
# a call is held up. Usage: hangfs.py BACKING
# SWITCH MOUNTPOINT (runs in the foreground; ends when unmounted or killed).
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

    def _holds(self, call):
        try:
            with open(self.switch) as f:
                named = f.read().split()
        except OSError:
            return False
        return not named or call in named

    def _wait(self, call=""):
        if self._holds(call):
            # Tells the test that a call is held up.
            open(self.switch + ".held", "w").close()
        while self._holds(call):
            time.sleep(0.05)

    def _path(self, path, call=""):
        self._wait(call)
        return os.path.join(self.backing, path.lstrip("/"))

    def _do(self, call, work):
        self._wait(call)
        try:
            result = work()
        except OSError as e:
            return -e.errno
        return 0 if result is None else result

    def getattr(self, path):
        try:
            return os.lstat(self._path(path))
        except OSError as e:
            return -e.errno

    def readdir(self, path, offset):
        for name in [".", ".."] + os.listdir(self._path(path, "readdir")):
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

    def _real(self, path):
        return os.path.join(self.backing, path.lstrip("/"))

    def access(self, path, mode):
        return self._do("access", lambda: None if os.access(self._real(path), mode) else -errno.EACCES)

    def create(self, path, flags, mode):
        return self._do("create", lambda: os.close(os.open(self._real(path), flags, mode)))

    def write(self, path, buf, offset):
        def work():
            fd = os.open(self._real(path), os.O_WRONLY)
            try:
                return os.pwrite(fd, buf, offset)
            finally:
                os.close(fd)
        return self._do("write", work)

    def truncate(self, path, size):
        return self._do("truncate", lambda: os.truncate(self._real(path), size))

    def fsync(self, path, datasync):
        return self._do("fsync", lambda: None)

    def flush(self, path):
        return self._do("flush", lambda: None)

    def release(self, path, flags):
        return 0

    def mkdir(self, path, mode):
        return self._do("mkdir", lambda: os.mkdir(self._real(path), mode))

    def rmdir(self, path):
        return self._do("rmdir", lambda: os.rmdir(self._real(path)))

    def unlink(self, path):
        return self._do("unlink", lambda: os.unlink(self._real(path)))

    def rename(self, old, new):
        return self._do("rename", lambda: os.rename(self._real(old), self._real(new)))

    def link(self, target, name):
        return self._do("link", lambda: os.link(self._real(target), self._real(name)))

    def chmod(self, path, mode):
        return self._do("chmod", lambda: os.chmod(self._real(path), mode))

    def chown(self, path, uid, gid):
        return self._do("chown", lambda: os.lchown(self._real(path), uid, gid))

    def utimens(self, path, accessed, modified):
        times = (accessed.tv_sec * 10**9 + accessed.tv_nsec, modified.tv_sec * 10**9 + modified.tv_nsec)
        return self._do("utimens", lambda: os.utime(self._real(path), ns=times, follow_symlinks=False))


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
