#!/usr/bin/python3
"""A stand-in for UDisks2 on a private bus: one drive with one mounted file
system (and a decoy mounted elsewhere), logging each call it gets."""
import argparse
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.UDisks2"
ROOT = "/org/freedesktop/UDisks2"
BLOCK = "org.freedesktop.UDisks2.Block"
FILESYSTEM = "org.freedesktop.UDisks2.Filesystem"
DRIVE = "org.freedesktop.UDisks2.Drive"
PLAYER_FS = ROOT + "/block_devices/sdx1"
PLAYER_DRIVE = ROOT + "/drives/Fake_Player"
DECOY_FS = ROOT + "/block_devices/sda1"
DECOY_DRIVE = ROOT + "/drives/Fake_Disk"


def mount_points(*folders):
    # aay: each mount point's bytes with their terminating NUL.
    return dbus.Array([dbus.ByteArray(f.encode() + b"\0") for f in folders], signature="ay")


class Fake(dbus.service.Object):
    def __init__(self, bus, args):
        super().__init__(bus, ROOT)
        self.args = args
        self.objects = {
            DECOY_FS: {
                BLOCK: {"Drive": dbus.ObjectPath(DECOY_DRIVE), "HintSystem": True},
                FILESYSTEM: {"MountPoints": mount_points("/")},
            },
            PLAYER_FS: {
                BLOCK: {"Drive": dbus.ObjectPath(PLAYER_DRIVE), "HintSystem": args.system},
                FILESYSTEM: {"MountPoints": mount_points(args.mount)},
            },
            PLAYER_DRIVE: {DRIVE: {"CanPowerOff": not args.no_power_off}},
            DECOY_DRIVE: {DRIVE: {"CanPowerOff": False}},
        }
        for path in (PLAYER_FS, DECOY_FS):
            Member(bus, path, FILESYSTEM, "Unmount", self)
        for path in (PLAYER_DRIVE, DECOY_DRIVE):
            Member(bus, path, DRIVE, "PowerOff", self)

    def log(self, line):
        with open(self.args.log, "a") as f:
            f.write(line + "\n")

    @dbus.service.method("org.freedesktop.DBus.ObjectManager", out_signature="a{oa{sa{sv}}}")
    def GetManagedObjects(self):
        return self.objects


class Member(dbus.service.Object):
    """One object answering Unmount or PowerOff as the options say."""

    def __init__(self, bus, path, interface, method, fake):
        super().__init__(bus, path)
        self.path, self.method, self.fake = path, method, fake

    def answer(self, options):
        self.fake.log("%s %s %s" % (self.method, self.path, sorted(options.keys())))
        failure = self.fake.args.fail if self.method == "Unmount" else None
        if failure:
            raise dbus.exceptions.DBusException("the fake says no", name=failure)

    @dbus.service.method(FILESYSTEM, in_signature="a{sv}")
    def Unmount(self, options):
        self.answer(options)

    @dbus.service.method(DRIVE, in_signature="a{sv}")
    def PowerOff(self, options):
        self.answer(options)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", required=True)
    parser.add_argument("--mount", required=True, help="the folder the player is mounted on")
    parser.add_argument("--log", required=True, help="calls are appended here")
    parser.add_argument("--ready", required=True, help="created once the name is owned")
    parser.add_argument("--fail", help="the D-Bus error name Unmount answers with")
    parser.add_argument("--no-power-off", action="store_true")
    parser.add_argument("--system", action="store_true", help="the player is a system disk")
    args = parser.parse_args()

    DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(args.address)
    fake = Fake(bus, args)
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    open(args.ready, "w").close()
    loop = GLib.MainLoop()
    bus.call_on_disconnection(lambda _: loop.quit())
    loop.run()
    del fake, name


if __name__ == "__main__":
    sys.exit(main())
