#!/usr/bin/python3
# A folder mirrored through FUSE that stops answering on request, as a network
# share or a failing drive does: while the flag file exists, every call into
# the mount waits until it is removed. Run in the foreground:
#   stalling-folder.py BACKING MOUNTPOINT FLAG
import errno
import os
import sys
import threading

import fuse
from fuse import Fuse

fuse.fuse_python_api = (0, 2)

backing, mountpoint, flag = sys.argv[1:4]
resumed = threading.Event()


def gate():
    # The wait belongs to the drive being simulated: it polls its own flag.
    while os.path.exists(flag):
        resumed.wait(0.05)


def real(path):
    return os.path.join(backing, path.lstrip("/"))


def gated(call):
    def wrapper(*args, **kwargs):
        gate()
        try:
            return call(*args, **kwargs)
        except OSError as error:
            return -(error.errno or errno.EIO)
    return wrapper


class MirroredFile:
    @gated
    def __init__(self, path, flags, *mode):
        self.fd = os.open(real(path), flags, *mode)

    @gated
    def read(self, length, offset):
        return os.pread(self.fd, length, offset)

    @gated
    def write(self, data, offset):
        return os.pwrite(self.fd, data, offset)

    @gated
    def fgetattr(self):
        return os.fstat(self.fd)

    @gated
    def ftruncate(self, length):
        os.ftruncate(self.fd, length)

    @gated
    def fsync(self, datasync):
        os.fsync(self.fd)

    def flush(self):
        return 0

    def release(self, flags):
        os.close(self.fd)


class StallingFolder(Fuse):
    @gated
    def getattr(self, path):
        return os.lstat(real(path))

    @gated
    def readdir(self, path, offset):
        return [fuse.Direntry(name) for name in [".", ".."] + os.listdir(real(path))]

    @gated
    def readlink(self, path):
        return os.readlink(real(path))

    @gated
    def unlink(self, path):
        os.unlink(real(path))

    @gated
    def rmdir(self, path):
        os.rmdir(real(path))

    @gated
    def mkdir(self, path, mode):
        os.mkdir(real(path), mode)

    @gated
    def rename(self, old, new):
        os.rename(real(old), real(new))

    @gated
    def link(self, old, new):
        os.link(real(old), real(new))

    @gated
    def symlink(self, target, path):
        os.symlink(target, real(path))

    @gated
    def chmod(self, path, mode):
        os.chmod(real(path), mode)

    @gated
    def chown(self, path, user, group):
        os.chown(real(path), user, group)

    @gated
    def truncate(self, path, length):
        os.truncate(real(path), length)

    @gated
    def utimens(self, path, accessed, modified):
        os.utime(real(path), ns=(accessed.tv_sec * 10**9 + accessed.tv_nsec,
                                 modified.tv_sec * 10**9 + modified.tv_nsec))

    @gated
    def access(self, path, mode):
        if not os.access(real(path), mode):
            return -errno.EACCES
        return 0

    @gated
    def statfs(self):
        return os.statvfs(backing)


def main():
    server = StallingFolder(dash_s_do="setsingle")
    server.file_class = MirroredFile
    server.multithreaded = True
    # Every call reaches the daemon: nothing is answered from the kernel's caches.
    server.parse(["stalling-folder", mountpoint, "-f",
                  "-o", "attr_timeout=0,entry_timeout=0,negative_timeout=0,direct_io,fsname=stalling"],
                 errex=1)
    server.main()


if __name__ == "__main__":
    main()
