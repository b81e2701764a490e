"""The session that the screen-reader checks run on: an X server (Xvfb), a private session
bus and the accessibility bus with its registry, in a temporary folder that is also HOME, and
the programs started on them. Every process is started as a process group of its own and ends
with the check."""

import os
import select
import shutil
import signal
import subprocess
import tempfile
import time


class SetupError(Exception):
    pass


class Skip(Exception):
    pass


def read_line(fd, seconds, what):
    """The first line written to fd within the time, without its newline."""
    deadline = time.monotonic() + seconds
    data = b""
    while b"\n" not in data:
        left = deadline - time.monotonic()
        if left <= 0:
            raise SetupError(f"{what} did not answer within {seconds} s")
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            chunk = os.read(fd, 4096)
            if not chunk:
                raise SetupError(f"{what} ended without answering")
            data += chunk
    return data.split(b"\n", 1)[0].decode()


BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={folder}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


class Session:
    """Everything the check runs on, in a temporary folder that is also HOME. Each process is
    started as a process group of its own, and close() ends the whole group, so that the
    accessibility bus and the registry that the launcher starts end with it."""

    def __init__(self, prefix="tavrik-atspi."):
        self.processes = []
        self.folder = tempfile.mkdtemp(prefix=prefix)
        self.env = dict(os.environ)
        for name in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                     "SESSION_MANAGER", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "NO_AT_BRIDGE"):
            self.env.pop(name, None)
        runtime = os.path.join(self.folder, "runtime")
        os.mkdir(runtime, 0o700)
        self.env.update({
            "HOME": self.folder,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(self.folder, "config"),
            "XDG_CACHE_HOME": os.path.join(self.folder, "cache"),
            "GSETTINGS_BACKEND": "memory",
        })

    def path(self, name):
        return os.path.join(self.folder, name)

    def export_folder(self):
        """The folder out, which holds device.eds and the folder Archive with old.eds in it,
        and a device profile whose suggested path lies in out, so that the export dialog opens
        there: (folder, profile)."""
        folder = self.path("out")
        os.makedirs(os.path.join(folder, "Archive"))
        for name in ("device.eds", os.path.join("Archive", "old.eds")):
            with open(os.path.join(folder, name), "w") as file:
                file.write("[FileInfo]\n")
        profile = self.path("profile.json")
        with open(profile, "w") as file:
            file.write('{"answers": "no", "defaultPath": "%s/DEMO-IO16.eds"}\n' % folder)
        return folder, profile

    def start(self, name, arguments, env=None, **options):
        with open(self.path(name + ".log"), "wb") as log:
            try:
                process = subprocess.Popen(arguments, env=env or self.env, cwd=self.folder,
                                           start_new_session=True, stdin=subprocess.DEVNULL,
                                           stdout=log, stderr=subprocess.STDOUT,
                                           preexec_fn=end_with_parent, **options)
            except OSError as error:
                raise SetupError(f"cannot start {arguments[0]}: {error}")
        self.processes.append(process)
        return process

    def log(self, name):
        try:
            with open(self.path(name + ".log"), errors="replace") as file:
                return file.read()[-3000:]
        except OSError:
            return ""

    def first_line(self, name, arguments):
        """Starts a program that writes one line to the descriptor {fd} in its arguments, and
        gives that line."""
        reader, writer = os.pipe()
        try:
            self.start(name, [a.replace("{fd}", str(writer)) for a in arguments],
                       pass_fds=(writer,))
            os.close(writer)
            writer = -1
            return read_line(reader, 15, name)
        finally:
            os.close(reader)
            if writer >= 0:
                os.close(writer)

    def start_x(self):
        xvfb = shutil.which("Xvfb")
        if not xvfb:
            raise Skip("Xvfb is not installed")
        try:
            display = self.first_line("Xvfb", [xvfb, "-displayfd", "{fd}", "-nolisten", "tcp",
                                               "-screen", "0", "1280x800x24"])
        except SetupError as error:
            raise Skip(f"no X server could start: {error}\n{self.log('Xvfb')}")
        self.env["DISPLAY"] = ":" + display

    def start_buses(self):
        for program in ("dbus-daemon", "xdotool"):
            if not shutil.which(program):
                raise SetupError(f"{program} is not installed")
        if not os.access(LAUNCHER, os.X_OK):
            raise SetupError(f"{LAUNCHER} is not installed (at-spi2-core)")
        config = self.path("session.conf")
        with open(config, "w") as file:
            file.write(BUS_CONFIG.format(folder=self.folder))
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.first_line(
            "dbus-daemon", ["dbus-daemon", "--config-file=" + config, "--nofork",
                            "--print-address={fd}"])
        self.start("at-spi-bus-launcher", [LAUNCHER, "--launch-immediately", "--a11y=1"])
        self.env["AT_SPI_BUS_ADDRESS"] = self.accessibility_bus(15)

    def accessibility_bus(self, seconds):
        """The address the launcher gives for the accessibility bus, once it gives one."""
        from gi.repository import Gio, GLib
        connection = Gio.DBusConnection.new_for_address_sync(
            self.env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
            Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        deadline = time.monotonic() + seconds
        last = "no answer"
        while time.monotonic() < deadline:
            try:
                reply = connection.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                             "GetAddress", None, GLib.VariantType("(s)"),
                                             Gio.DBusCallFlags.NO_AUTO_START, 2000, None)
                if reply.unpack()[0]:
                    connection.close_sync(None)
                    return reply.unpack()[0]
            except GLib.Error as error:
                last = error.message
            time.sleep(0.1)
        raise SetupError(f"the accessibility bus launcher gave no address ({last}):\n"
                         f"{self.log('at-spi-bus-launcher')}")

    def start_program(self, name, arguments):
        env = dict(self.env)
        # Qt finds the accessibility bus through the session bus; given the address outright,
        # it connects but never registers the application with the registry.
        env.pop("AT_SPI_BUS_ADDRESS")
        env.update({
            "QT_QPA_PLATFORM": "xcb",
            "QT_ACCESSIBILITY": "1",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "TAVRIK_REGISTRY": self.path("registry.ini"),
        })
        # libxkbcommon-x11 hands strndup a buffer without a NUL at the end, which a strict
        # string check of a sanitized build would stop at.
        if "ASAN_OPTIONS" in env:
            env["ASAN_OPTIONS"] += ":strict_string_checks=0"
        return self.start(name, arguments, env=env)

    def xdotool(self, *arguments):
        try:
            result = subprocess.run(["xdotool", *arguments], env=self.env, capture_output=True,
                                    text=True, timeout=15)
        except subprocess.TimeoutExpired:
            raise SetupError(f"xdotool {' '.join(arguments)} did not end within 15 s")
        if result.returncode != 0:
            raise SetupError(f"xdotool {' '.join(arguments)}: {result.stderr.strip()}")
        return result.stdout

    def stop(self, process, seconds=5):
        """Ends process and its group: asked first, killed when it has not ended in time."""
        signal_group(process, signal.SIGTERM)
        try:
            process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            pass
        signal_group(process, signal.SIGKILL)
        process.wait()
        if process in self.processes:
            self.processes.remove(process)

    def close(self):
        # Last started first: the programs, then what they talk to (a screen reader before
        # its speech server, the registry and the buses), then X. One at a time, since some
        # say goodbye through what was started before them.
        for process in reversed(list(self.processes)):
            self.stop(process)
        shutil.rmtree(self.folder, ignore_errors=True)


def end_with_parent():
    """In the child: a SIGTERM when the check itself is killed, so that nothing outlives it
    even when close() never runs."""
    import ctypes
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def signal_group(process, number):
    try:
        os.killpg(process.pid, number)
    except (ProcessLookupError, PermissionError):
        pass
