"""A private Xorg with a touch screen: Debian's X server on its dummy video driver
(headless, any size) with the inputtest input driver as a touch device, fed
through its Unix socket. Everything else (windows, keys, screenshots, close
requests) is as on the XServer (Xvfb). Xorg needs root to start; elsewhere the
scenarios skip."""

import ctypes
import os
import socket

from .processes import Failure, Skip, need_tools, wait_until
from .xserver import XServer

INPUTTEST_MODULE = "/usr/lib/xorg/modules/input/inputtest_drv.so"
DUMMY_MODULE = "/usr/lib/xorg/modules/drivers/dummy_drv.so"

# The inputtest driver's protocol (xf86-input-inputtest-protocol.h, version 1.1).
_CLIENT_VERSION, _WAIT_FOR_SYNC, _TOUCH = 0, 1, 6
_SERVER_VERSION, _SYNC_FINISHED = 0, 1
_MAX_VALUATORS = 64
# XI_TouchBegin, XI_TouchUpdate, XI_TouchEnd
TOUCH_BEGIN, TOUCH_UPDATE, TOUCH_END = 18, 19, 20
# The touch device's position valuators run over 0..65535 across the screen.
_AXIS_RANGE = 65536


class _Header(ctypes.Structure):
    _fields_ = [("length", ctypes.c_uint32), ("type", ctypes.c_int32)]


class _Valuators(ctypes.Structure):
    _fields_ = [("has_unaccelerated", ctypes.c_uint32),
                ("mask", ctypes.c_uint8 * ((_MAX_VALUATORS + 7) // 8)),
                ("valuators", ctypes.c_double * _MAX_VALUATORS),
                ("unaccelerated", ctypes.c_double * _MAX_VALUATORS)]


class _Touch(ctypes.Structure):
    _fields_ = [("header", _Header), ("touchid", ctypes.c_uint32),
                ("touch_type", ctypes.c_uint32), ("valuators", _Valuators)]


class _Version(ctypes.Structure):
    _fields_ = [("header", _Header), ("major", ctypes.c_uint16), ("minor", ctypes.c_uint16)]


class TouchScreen:
    """A client of the inputtest driver's socket: fingers down, moved and up at
    screen pixels, each event processed by the server before the call returns."""

    def __init__(self, path, width, height):
        self.width = width
        self.height = height
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(10)
        self.sock.connect(path)
        hello = _Version(_Header(ctypes.sizeof(_Version), _CLIENT_VERSION), 1, 1)
        self.sock.sendall(bytes(hello))
        answer = _Version.from_buffer_copy(self._read(ctypes.sizeof(_Version)))
        if answer.header.type != _SERVER_VERSION or (answer.major, answer.minor) < (1, 1):
            raise Failure("the inputtest driver speaks protocol %d.%d, not 1.1" %
                          (answer.major, answer.minor))

    def _read(self, size):
        data = b""
        while len(data) < size:
            chunk = self.sock.recv(size - len(data))
            if not chunk:
                raise Failure("the inputtest driver closed its socket")
            data += chunk
        return data

    def _sync(self):
        self.sock.sendall(bytes(_Header(ctypes.sizeof(_Header), _WAIT_FOR_SYNC)))
        answer = _Header.from_buffer_copy(self._read(ctypes.sizeof(_Header)))
        if answer.type != _SYNC_FINISHED:
            raise Failure("the inputtest driver did not confirm a sync")

    def touch(self, finger, kind, x, y):
        event = _Touch()
        event.header = _Header(ctypes.sizeof(_Touch), _TOUCH)
        event.touchid = finger
        event.touch_type = kind
        for axis, (value, size) in enumerate(((x, self.width), (y, self.height))):
            event.valuators.mask[0] |= 1 << axis
            event.valuators.valuators[axis] = (value + 0.5) * _AXIS_RANGE / size
        self.sock.sendall(bytes(event))
        self._sync()

    def close(self):
        self.sock.close()


def _modeline(width, height):
    """A mode the dummy driver accepts: 60 frames a second, narrow blanking."""
    clock = (width + 30) * (height + 3) * 60 / 1e6
    return '"%dx%d" %.2f %d %d %d %d %d %d %d %d' % (
        width, height, clock, width, width + 10, width + 20, width + 30,
        height, height + 1, height + 2, height + 3)


class Xorg(XServer):
    """Xorg of width x height pixels with a touch screen (.touch), stopped on leaving
    the with block; with window_manager a window manager (openbox) runs on it, as a
    desktop has one to honour full-screen and maximise requests."""

    def __init__(self, work_dir, width, height, window_manager=True):
        super().__init__(work_dir, window_manager)
        self.width = width
        self.height = height
        self.folder = os.path.join(work_dir, "xorg-%dx%d" % (width, height))
        self.touch = None

    def log_path(self):
        return os.path.join(self.folder, "xorg.log")

    def __enter__(self):
        need_tools("Xorg", "xdotool", "xwininfo", "import", "convert",
                   packages="xserver-xorg-core, xdotool, x11-utils, imagemagick")
        for module, package in ((INPUTTEST_MODULE, "xserver-xorg-core"),
                                (DUMMY_MODULE, "xserver-xorg-video-dummy")):
            if not os.path.exists(module):
                raise Skip("%s is missing (Debian package %s)" % (module, package))
        if self.window_manager:
            need_tools("openbox", packages="openbox")
        if os.geteuid() != 0:
            raise Skip("Xorg with the dummy driver needs root here")
        os.makedirs(os.path.join(self.folder, "conf.d"))
        touch_socket = os.path.join(self.folder, "touch.socket")
        config = os.path.join(self.folder, "xorg.conf")
        with open(config, "w") as out:
            out.write(_CONFIG % {"modeline": _modeline(self.width, self.height),
                                 "width": self.width, "height": self.height,
                                 "socket": touch_socket})
        self.start_server(
            ["Xorg", "-config", config, "-configdir", os.path.join(self.folder, "conf.d"),
             "-noreset", "-nolisten", "tcp", "-logfile", self.log_path(), "-novtswitch",
             "-sharevts"], "Xorg", os.path.join(self.folder, "xorg.out"))
        try:
            if not wait_until(lambda: os.path.exists(touch_socket), 20, 0.05):
                raise Failure("Xorg made no touch socket: " + self.log_text()[-2000:])
            self.touch = TouchScreen(touch_socket, self.width, self.height)
        except BaseException:
            self.stop()
            raise
        self.start_window_manager(self.folder)
        return self

    def stop(self):
        if self.touch is not None:
            self.touch.close()
            self.touch = None
        super().stop()

    # --- touch -------------------------------------------------------------

    def finger_down(self, finger, x, y):
        self.touch.touch(finger, TOUCH_BEGIN, x, y)

    def finger_move(self, finger, x, y):
        self.touch.touch(finger, TOUCH_UPDATE, x, y)

    def finger_up(self, finger, x, y):
        self.touch.touch(finger, TOUCH_END, x, y)

    def tap(self, x, y, finger=0):
        """A finger's tap at screen pixel (x, y)."""
        self.finger_down(finger, x, y)
        self.finger_up(finger, x, y)


_CONFIG = """\
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
    Option "AutoAddGPU" "false"
    Option "DontVTSwitch" "true"
EndSection
Section "Device"
    Identifier "card"
    Driver "dummy"
    VideoRam 262144
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
    Modeline %(modeline)s
EndSection
Section "Screen"
    Identifier "screen"
    Device "card"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual %(width)d %(height)d
        Modes "%(width)dx%(height)d"
    EndSubSection
EndSection
Section "InputDevice"
    Identifier "touch"
    Driver "inputtest"
    Option "SocketPath" "%(socket)s"
    Option "DeviceType" "Touch"
    Option "TouchCount" "5"
EndSection
Section "ServerLayout"
    Identifier "layout"
    Screen "screen"
    InputDevice "touch"
EndSection
"""
