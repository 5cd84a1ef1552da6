#!/usr/bin/python3
"""A FUSE passthrough for tests that keeps written data in its own cache until fsync.

Usage: cachingfs.py BACKING MOUNTPOINT ACKFILE

Names (create, rename, unlink, mkdir) reach BACKING at once; file data reaches it
only when the file is flushed with fsync. SIGUSR1 drops every cache that was
never flushed, as a power cut would, and then writes the number of drops so far
to ACKFILE. A file never flushed then reads as BACKING holds it (empty when new).
"""

import errno
import os
import signal
import stat
import sys

import pyfuse3
import trio


class CachingFs(pyfuse3.Operations):
    def __init__(self, backing, ack):
        super().__init__()
        self.ack = ack
        self.drops = 0
        self.paths = {pyfuse3.ROOT_INODE: backing}
        self.cache = {}  # inode -> bytearray: the file's content, not yet on BACKING

    def path(self, inode):
        try:
            return self.paths[inode]
        except KeyError:
            raise pyfuse3.FUSEError(errno.ENOENT)

    def drop(self):
        self.cache.clear()
        self.drops += 1
        with open(self.ack, "w") as out:
            out.write(str(self.drops))

    def attributes(self, path):
        try:
            st = os.lstat(path)
        except OSError as e:
            raise pyfuse3.FUSEError(e.errno)
        inode = pyfuse3.ROOT_INODE if path == self.paths[pyfuse3.ROOT_INODE] else st.st_ino
        self.paths[inode] = path
        entry = pyfuse3.EntryAttributes()
        entry.st_ino = inode
        entry.st_mode = st.st_mode
        entry.st_nlink = st.st_nlink
        entry.st_uid = st.st_uid
        entry.st_gid = st.st_gid
        entry.st_size = len(self.cache[inode]) if inode in self.cache else st.st_size
        entry.st_blksize = 4096
        entry.st_blocks = (entry.st_size + 511) // 512
        entry.st_atime_ns = st.st_atime_ns
        entry.st_mtime_ns = st.st_mtime_ns
        entry.st_ctime_ns = st.st_ctime_ns
        entry.attr_timeout = 0
        entry.entry_timeout = 0
        return entry

    def child(self, parent, name):
        return os.path.join(self.path(parent), os.fsdecode(name))

    async def lookup(self, parent, name, ctx=None):
        return self.attributes(self.child(parent, name))

    async def getattr(self, inode, ctx=None):
        return self.attributes(self.path(inode))

    async def setattr(self, inode, attr, fields, fh, ctx):
        path = self.path(inode)
        try:
            if fields.update_size:
                data = self.content(inode)
                del data[attr.st_size:]
                data.extend(bytes(attr.st_size - len(data)))
            if fields.update_mode:
                os.chmod(path, stat.S_IMODE(attr.st_mode))
        except OSError as e:
            raise pyfuse3.FUSEError(e.errno)
        return self.attributes(path)

    async def opendir(self, inode, ctx):
        self.path(inode)
        return inode

    async def readdir(self, inode, start, token):
        path = self.path(inode)
        names = sorted(os.listdir(path))
        for index, name in enumerate(names[start:], start):
            entry = self.attributes(os.path.join(path, name))
            if not pyfuse3.readdir_reply(token, os.fsencode(name), entry, index + 1):
                break

    async def releasedir(self, fh):
        pass

    async def fsyncdir(self, fh, datasync):
        pass

    async def mkdir(self, parent, name, mode, ctx):
        path = self.child(parent, name)
        try:
            os.mkdir(path, mode)
        except OSError as e:
            raise pyfuse3.FUSEError(e.errno)
        return self.attributes(path)

    async def rmdir(self, parent, name, ctx):
        try:
            os.rmdir(self.child(parent, name))
        except OSError as e:
            raise pyfuse3.FUSEError(e.errno)

    async def unlink(self, parent, name, ctx):
        path = self.child(parent, name)
        try:
            inode = os.lstat(path).st_ino
            os.unlink(path)
        except OSError as e:
            raise pyfuse3.FUSEError(e.errno)
        self.cache.pop(inode, None)

    async def rename(self, parent_old, name_old, parent_new, name_new, flags, ctx):
        old = self.child(parent_old, name_old)
        new = self.child(parent_new, name_new)
        if flags & pyfuse3.RENAME_NOREPLACE and os.path.lexists(new):
            raise pyfuse3.FUSEError(errno.EEXIST)
        if flags & ~pyfuse3.RENAME_NOREPLACE:
            raise pyfuse3.FUSEError(errno.EINVAL)
        try:
            inode = os.lstat(old).st_ino
            os.rename(old, new)
        except OSError as e:
            raise pyfuse3.FUSEError(e.errno)
        self.paths[inode] = new

    async def create(self, parent, name, mode, flags, ctx):
        path = self.child(parent, name)
        try:
            os.close(os.open(path, os.O_CREAT | os.O_EXCL | os.O_WRONLY, stat.S_IMODE(mode)))
        except OSError as e:
            raise pyfuse3.FUSEError(e.errno)
        entry = self.attributes(path)
        self.cache[entry.st_ino] = bytearray()
        return (pyfuse3.FileInfo(fh=entry.st_ino), entry)

    async def open(self, inode, flags, ctx):
        self.path(inode)
        if flags & os.O_TRUNC:
            self.cache[inode] = bytearray()
        return pyfuse3.FileInfo(fh=inode)

    def content(self, inode):
        if inode not in self.cache:
            with open(self.path(inode), "rb") as f:
                self.cache[inode] = bytearray(f.read())
        return self.cache[inode]

    async def read(self, fh, off, size):
        if fh in self.cache:
            return bytes(self.cache[fh][off:off + size])
        with open(self.path(fh), "rb") as f:
            f.seek(off)
            return f.read(size)

    async def write(self, fh, off, buf):
        data = self.content(fh)
        if off > len(data):
            data.extend(bytes(off - len(data)))
        data[off:off + len(buf)] = buf
        return len(buf)

    async def fsync(self, fh, datasync):
        if fh not in self.cache:
            return
        with open(self.path(fh), "r+b") as f:
            f.write(self.cache[fh])
            f.truncate()
            f.flush()
            os.fsync(f.fileno())
        del self.cache[fh]

    async def flush(self, fh):
        pass

    async def release(self, fh):
        pass

    async def statfs(self, ctx):
        st = os.statvfs(self.paths[pyfuse3.ROOT_INODE])
        out = pyfuse3.StatvfsData()
        for field in ("f_bsize", "f_frsize", "f_blocks", "f_bfree", "f_bavail", "f_files",
                      "f_ffree", "f_favail", "f_namemax"):
            setattr(out, field, getattr(st, field))
        return out


async def serve(fs):
    async with trio.open_nursery() as nursery:
        nursery.start_soon(pyfuse3.main)
        with trio.open_signal_receiver(signal.SIGUSR1, signal.SIGTERM) as signals:
            async for signum in signals:
                if signum == signal.SIGUSR1:
                    fs.drop()
                else:
                    nursery.cancel_scope.cancel()


def main():
    backing, mountpoint, ack = sys.argv[1:4]
    fs = CachingFs(os.path.abspath(backing), ack)
    options = set(pyfuse3.default_options)
    options.discard("default_permissions")
    options.update({"fsname=cachingfs", "subtype=cachingfs"})
    pyfuse3.init(fs, mountpoint, options)
    try:
        trio.run(serve, fs)
    finally:
        pyfuse3.close(unmount=True)


if __name__ == "__main__":
    main()
