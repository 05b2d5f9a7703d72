#!/usr/bin/python3
"""Measures the running application on large catalogs from outside, beside plistlib.

Usage: bench/app-large-catalog.py [options] CATALOG_OR_SIZE...

Each argument is a catalog package (X.vantorelle) or a number of items; a number
makes a catalog of that size with scripts/make-large-catalog.py in a temporary
folder. Every run starts the application on a private copy of the package (so a
quit's write never reaches the original) under Xvfb and openbox, with a private
home, XDG folders and temporary folder, and measures:

  - the time to the window (mapped, found by its title) and to its first drawing
    (a few rows across the window's region read through Xlib every 5 ms until they are
    not all black; the virtual screen's root is black). Only those rows are read: a grab
    of the whole screen over and over kept the X server busy while the window made its
    first drawing, and that drawing waits on the server;
  - the CPU of the process (utime+stime of /proc/PID/stat) in the 10 s after the window;
  - VmRSS and VmHWM (/proc/PID/status) at the end of those 10 s, less an empty start's
    (the application started with no catalog), per item;
  - the window's turns: a local client greets the running copy every 20 ms and times
    each answer. The greeting only connects to the copy's per-user socket and waits for
    its "ready" line, which the copy writes from its event loop, then hangs up without a
    request: the copy neither opens anything nor comes to the front;
  - with --drive-events (root: a drive image on a loop device), the longest turn in the
    3.5 s around a drive mounted and unmounted elsewhere on the machine, twice each,
    beside the longest turn of 3.5 s without one just before;
  - a quit by Ctrl+Q with no edit: its time, whether catalog.plist changed, and the peak
    resident during the quit (VmHWM reset through /proc/PID/clear_refs before the key).

Beside each figure: plistlib's load of the same catalog.plist in the same run,
`python3 -c 'import plistlib; plistlib.loads(open(P, "rb").read())'` as its own process
(wall time, CPU, and its peak resident less an interpreter's that only imports plistlib).

Figures are medians of --runs runs, with the lowest and highest in brackets.
Needs Xvfb, openbox, xdotool and ImageMagick (Debian: xvfb openbox xdotool imagemagick).
"""
import argparse
import ctypes
import ctypes.util
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PYTHON = '/usr/bin/python3' if os.path.exists('/usr/bin/python3') else sys.executable
SCREEN = (1600, 1000)
TICK = os.sysconf('SC_CLK_TCK')
GREET_EVERY = 0.020
SLOW_TURN = 0.200


class Timeout(Exception):
    pass


def wait_for(what, condition, timeout, every=0.01, alive=None):
    """Polls `condition` until it answers something true; `alive` (a Popen) must not end meanwhile."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if alive is not None and alive.poll() is not None:
            raise Timeout('%s: the application ended (status %s) first' % (what, alive.returncode))
        if time.monotonic() > deadline:
            raise Timeout('%s: not within %g s' % (what, timeout))
        time.sleep(every)


def run_quiet(arguments, env=None, timeout=60):
    try:
        return subprocess.run(arguments, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise Timeout('%s: no answer within %d s' % (arguments[0], timeout))


class Started:
    """The processes this driver started, each in its own process group, ended at exit."""

    def __init__(self):
        self.processes = []

    def start(self, arguments, **options):
        process = subprocess.Popen(arguments, start_new_session=True, **options)
        self.processes.append(process)
        return process

    def end(self, process, grace=5.0):
        if process.poll() is None:
            try:
                os.killpg(process.pid, signal.SIGTERM)
                process.wait(grace)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
            except ProcessLookupError:
                pass
        else:
            # Children left in its group (a thumbnailer) go with it.
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        if process in self.processes:
            self.processes.remove(process)

    def end_all(self):
        for process in reversed(list(self.processes)):
            self.end(process, grace=2.0)


STARTED = Started()


def private_env(folder, display):
    env = {key: value for key, value in os.environ.items()
           if key not in ('QT_QPA_PLATFORM', 'WAYLAND_DISPLAY', 'VT_TEMP_DIR', 'SESSION_MANAGER')}
    names = {'HOME': 'home', 'XDG_CONFIG_HOME': 'config', 'XDG_DATA_HOME': 'data', 'XDG_CACHE_HOME': 'cache',
             'XDG_STATE_HOME': 'state', 'XDG_RUNTIME_DIR': 'runtime', 'TMPDIR': 'tmp'}
    for key, name in names.items():
        env[key] = os.path.join(folder, name)
        os.makedirs(env[key], mode=0o700, exist_ok=True)
    env['DISPLAY'] = display
    return env


def start_display(folder):
    """Xvfb with a black root and openbox on it; the display's name once both answer."""
    read, write = os.pipe()
    STARTED.start(['Xvfb', '-displayfd', str(write), '-screen', '0', '%dx%dx24' % SCREEN, '-br', '-nolisten', 'tcp'],
                  pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as pipe:
        number = pipe.readline().strip()
    if not number:
        raise Timeout('Xvfb did not start')
    display = ':' + number
    env = private_env(os.path.join(folder, 'wm'), display)
    STARTED.start(['openbox'], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # openbox answers for the desktops once it manages the screen.
    wait_for('openbox on %s' % display,
             lambda: run_quiet(['xdotool', 'get_num_desktops'], env).returncode == 0, 20)
    return display


def cpu_seconds(pid):
    with open('/proc/%d/stat' % pid) as f:
        fields = f.read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK  # utime, stime


def status_kb(pid):
    """VmRSS and VmHWM in KB; None once the process is gone or a zombie."""
    try:
        with open('/proc/%d/status' % pid) as f:
            lines = dict(line.split(':', 1) for line in f if ':' in line)
        return int(lines['VmRSS'].split()[0]), int(lines['VmHWM'].split()[0])
    except (OSError, KeyError):
        return None


def find_window(title, env):
    found = run_quiet(['xdotool', 'search', '--onlyvisible', '--name', title], env).stdout.split()
    return found[0].decode() if found else None


def window_region(wid, env):
    """The window's contents as (x, y, width, height) on the screen."""
    shell = run_quiet(['xdotool', 'getwindowgeometry', '--shell', wid], env).stdout.decode()
    values = dict(line.split('=', 1) for line in shell.split() if '=' in line)
    # Kept 2 pixels inside: the geometry told may take in a line of the window manager's frame.
    x, y = max(0, int(values['X'])) + 2, max(0, int(values['Y'])) + 2
    width = min(int(values['WIDTH']) - 4, SCREEN[0] - x)
    height = min(int(values['HEIGHT']) - 4, SCREEN[1] - y)
    return x, y, width, height


class XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, the ones read here.
    _fields_ = [('width', ctypes.c_int), ('height', ctypes.c_int), ('xoffset', ctypes.c_int),
                ('format', ctypes.c_int), ('data', ctypes.POINTER(ctypes.c_ubyte)), ('byte_order', ctypes.c_int),
                ('bitmap_unit', ctypes.c_int), ('bitmap_bit_order', ctypes.c_int), ('bitmap_pad', ctypes.c_int),
                ('depth', ctypes.c_int), ('bytes_per_line', ctypes.c_int), ('bits_per_pixel', ctypes.c_int)]


class ScreenRows:
    """Reads rows of the screen's pixels through Xlib, on a connection of its own."""

    ALL_PLANES = ctypes.c_ulong(-1)
    Z_PIXMAP = 2

    def __init__(self, display):
        x11 = ctypes.CDLL(ctypes.util.find_library('X11') or 'libX11.so.6')
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XGetImage.restype = ctypes.POINTER(XImage)
        x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11 = x11
        self.display = x11.XOpenDisplay(display.encode())
        if not self.display:
            raise Timeout('Xlib could not open the display %s' % display)
        self.root = x11.XDefaultRootWindow(self.display)

    def black(self, x, y, width, height):
        """Whether every pixel of the rectangle is black (a failed read counts as black)."""
        image = self.x11.XGetImage(self.display, self.root, x, y, width, height, self.ALL_PLANES, self.Z_PIXMAP)
        if not image:
            return True
        try:
            size = image.contents.bytes_per_line * image.contents.height
            return not any(ctypes.string_at(image.contents.data, size))
        finally:
            self.x11.XDestroyImage(image)

    def close(self):
        self.x11.XCloseDisplay(self.display)


def drawn(region, rows):
    """Whether anything but black shows in three bands of 4 rows across the window's contents:
    at its top, a quarter and half-way down."""
    x, y, width, height = region
    return any(not rows.black(x, y + height * part // 4, width, min(4, height)) for part in (0, 1, 2))


def greet(path, timeout):
    """Seconds until the running copy's event loop greets a new connection; None past `timeout`."""
    start = time.monotonic()
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as client:
        client.settimeout(timeout)
        try:
            client.connect(path)
            answer = b''
            while not answer.endswith(b'\n'):
                part = client.recv(64)
                if not part:
                    return None
                answer += part
        except OSError:
            return None
    return time.monotonic() - start


class Greeter(threading.Thread):
    """Greets every 20 ms (or as soon as the previous answer came, when it was late) until `until`."""

    def __init__(self, path, until):
        super().__init__(daemon=True)
        self.path, self.until, self.turns, self.unanswered = path, until, [], 0

    def run(self):
        next_greeting = time.monotonic()
        while next_greeting < self.until:
            time.sleep(max(0.0, next_greeting - time.monotonic()))
            answer = greet(self.path, timeout=60)
            if answer is None:
                self.unanswered += 1
            else:
                self.turns.append(answer)
            next_greeting += GREET_EVERY
            next_greeting = max(next_greeting, time.monotonic())


class FirstDrawing(threading.Thread):
    """Looks at the window's region every 5 ms until something is drawn in it; `at` is when."""

    def __init__(self, region, env, app):
        super().__init__(daemon=True)
        self.region, self.env, self.app, self.at, self.stop = region, env, app, None, False

    def run(self):
        rows = ScreenRows(self.env['DISPLAY'])
        try:
            while not self.stop and self.app.poll() is None:
                if drawn(self.region, rows):
                    self.at = time.monotonic()
                    return
                time.sleep(0.005)
        finally:
            rows.close()


class DriveImage:
    """An empty ext4 drive on a loop device, mounted and unmounted on a folder of the work folder."""

    def __init__(self, work):
        self.image = os.path.join(work, 'drive.img')
        self.point = os.path.join(work, 'drive')
        os.makedirs(self.point, exist_ok=True)
        with open(self.image, 'wb') as image:
            image.truncate(16 * 1024 * 1024)
        subprocess.run(['mkfs.ext4', '-q', '-F', self.image], check=True, capture_output=True)
        self.device = subprocess.run(['losetup', '-f', '--show', self.image], check=True, capture_output=True,
                                     text=True).stdout.strip()
        self.mounted = False

    def toggle(self):
        subprocess.run(['umount', self.point] if self.mounted else ['mount', self.device, self.point], check=True,
                       capture_output=True, timeout=60)
        self.mounted = not self.mounted

    def close(self):
        if self.mounted:
            self.toggle()
        run_quiet(['losetup', '-d', self.device])


def drive_events(socket_path, drive):
    """The longest turn of a quiet span, and of the spans around each drive event."""
    def span(event):
        greeter = Greeter(socket_path, time.monotonic() + 3.5)
        greeter.start()
        if event:
            time.sleep(0.5)
            drive.toggle()
        greeter.join()
        return max(greeter.turns, default=float('nan'))
    quiet = span(False)
    return {'quiet turn': quiet, 'drive event turn': max(span(True) for _ in range(4))}


def run_app(exe, folder, display, package, title, quit, settle, patience, drive=None):
    """One start of the application; its figures by name."""
    env = private_env(folder, display)
    arguments = [exe] + ([package] if package else [])
    with open(os.path.join(folder, 'app.log'), 'wb') as log:
        launched = time.monotonic()
        app = STARTED.start(arguments, env=env, cwd=folder, stdout=log, stderr=subprocess.STDOUT)
    try:
        wid = wait_for('the window "%s"' % title, lambda: find_window(title, env), patience, alive=app)
        window = time.monotonic()
        cpu_at_window = cpu_seconds(app.pid)
        socket_path = os.path.join(env['XDG_RUNTIME_DIR'], 'vantorelle', 'instance')
        wait_for('the socket %s' % socket_path, lambda: os.path.exists(socket_path), 10, alive=app)
        greeter = Greeter(socket_path, window + settle)
        greeter.start()
        drawing = FirstDrawing(window_region(wid, env), env, app)
        drawing.start()
        time.sleep(max(0.0, window + settle - time.monotonic()))
        if app.poll() is not None:
            raise Timeout('the end of the %g s after the window: the application ended first' % settle)
        cpu = cpu_seconds(app.pid) - cpu_at_window
        rss, hwm = status_kb(app.pid)
        drawing.join(max(0.0, launched + patience - time.monotonic()))
        if drawing.at is None:
            drawing.stop = True
            raise Timeout('the first drawing of the window: not within %g s' % patience)
        first_drawing = drawing.at
        greeter.join()
        figures = {
            'window': window - launched,
            'drawing': first_drawing - launched,
            'cpu': cpu,
            'rss': rss,
            'hwm': hwm,
            'longest turn': max(greeter.turns, default=float('nan')),
            'slow turns': sum(1 for turn in greeter.turns if turn > SLOW_TURN),
            'greetings': len(greeter.turns),
        }
        if greeter.unanswered:
            print('    %d greetings went unanswered' % greeter.unanswered)
        if drive:
            figures.update(drive_events(socket_path, drive))
        if quit:
            figures.update(quit_app(app, wid, env, package, patience))
        return figures
    finally:
        STARTED.end(app)


def quit_app(app, wid, env, package, patience):
    plist = os.path.join(package, 'catalog.plist') if package else None
    before = os.stat(plist) if plist else None
    with open('/proc/%d/clear_refs' % app.pid, 'w') as refs:
        refs.write('5')  # VmHWM from here on
    run_quiet(['xdotool', 'windowactivate', '--sync', wid], env)
    run_quiet(['xdotool', 'key', '--clearmodifiers', 'ctrl+q'], env)
    pressed = time.monotonic()
    peak = 0
    deadline = pressed + patience
    while app.poll() is None:
        figures = status_kb(app.pid)
        if figures:
            peak = max(peak, figures[1])
        if time.monotonic() > deadline:
            shot = os.path.join(os.path.dirname(env['HOME']), 'quit-timeout.png')
            run_quiet(['import', '-window', 'root', shot], env)
            raise Timeout('the quit: the application still runs after %.0f s (screen: %s)' % (patience, shot))
        time.sleep(0.02)
    quit_figures = {'quit': time.monotonic() - pressed, 'quit peak': peak, 'quit status': app.returncode}
    if plist:
        after = os.stat(plist)
        quit_figures['plist before'] = before.st_size
        quit_figures['plist after'] = after.st_size
        quit_figures['plist changed'] = (before.st_size, before.st_mtime_ns) != (after.st_size, after.st_mtime_ns)
    return quit_figures


# From the bytes, as the project's benches do: Debian's Python 3.11.2 reading through the file object seeks its
# buffer away at every object and spends 20 s in the kernel on 10,000 items.
PLISTLIB_LOAD = 'import plistlib, sys; print(len(plistlib.loads(open(sys.argv[1], "rb").read()).get("tiles", [])))'


def plistlib_once(code, *arguments):
    """Wall seconds, CPU seconds, peak resident KB and output of one python3 process."""
    start = time.monotonic()
    process = subprocess.Popen([PYTHON, '-c', code] + list(arguments), stdout=subprocess.PIPE)
    output = process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise RuntimeError('plistlib could not load %s' % arguments)
    return time.monotonic() - start, usage.ru_utime + usage.ru_stime, usage.ru_maxrss, output.decode().strip()


def make_catalog(folder, items):
    package = os.path.join(folder, 'c%d.vantorelle' % items)
    os.makedirs(os.path.join(package, 'Thumbnails'))
    print('making %s (%d items) ...' % (package, items), flush=True)
    subprocess.run([PYTHON, os.path.join(ROOT, 'scripts', 'make-large-catalog.py'),
                    os.path.join(package, 'catalog.plist'), str(items)], check=True)
    return package


def median(values):
    values = [v for v in values if v is not None]
    if not values:
        return None, None, None
    return statistics.median(values), min(values), max(values)


def cell(values, scale=1.0, digits=2):
    middle, low, high = median(values)
    if middle is None:
        return '-'
    if low == high:
        return '%.*f' % (digits, middle * scale)
    return '%.*f [%.*f-%.*f]' % (digits, middle * scale, digits, low * scale, digits, high * scale)


def print_table(title, rows):
    print('\n' + title)
    print('  %-44s %-30s %s' % ('figure', 'ours (median [min-max])', 'plistlib, same file, same run'))
    for name, ours, beside in rows:
        print('  %-44s %-30s %s' % (name, ours, beside))
    sys.stdout.flush()


def measure_empty(options, work, display):
    figures = []
    for run in range(options.runs):
        folder = os.path.join(work, 'empty-%d' % run)
        figures.append(run_app(options.exe, folder, display, None, '^Untitled', False, options.settle,
                               options.patience))
    pick = lambda key: [f[key] for f in figures]
    print_table('empty start (no catalog: an untitled one), %d runs' % options.runs, [
        ('time to the window (s)', cell(pick('window')), ''),
        ('time to the first drawing (s)', cell(pick('drawing')), ''),
        ('CPU in the %g s after the window (s)' % options.settle, cell(pick('cpu')), ''),
        ('VmRSS after them (MB)', cell(pick('rss'), 1 / 1024, 1), ''),
        ('VmHWM after them (MB)', cell(pick('hwm'), 1 / 1024, 1), ''),
        ('longest turn (ms)', cell(pick('longest turn'), 1000, 0), ''),
    ])
    return statistics.median(pick('rss')), statistics.median(pick('hwm'))


def measure_catalog(options, work, display, original, empty):
    plist = os.path.join(original, 'catalog.plist')
    name = os.path.basename(original.rstrip('/'))
    title = '^%s' % name[:-len('.vantorelle')] if name.endswith('.vantorelle') else name
    # The interpreter with plistlib imported, to take from its peak.
    interpreter = statistics.median(plistlib_once('import plistlib')[2] for _ in range(3))
    loads, figures = [], []
    for run in range(options.runs):
        loads.append(plistlib_once(PLISTLIB_LOAD, plist))
        folder = os.path.join(work, '%s-%d' % (name, run))
        package = os.path.join(folder, name)
        os.makedirs(folder)
        subprocess.run(['cp', '-a', '--reflink=auto', original, package], check=True)
        print('  run %d of %s ...' % (run + 1, name), flush=True)
        figures.append(run_app(options.exe, folder, display, package, title, not options.no_quit, options.settle,
                               options.patience, options.drive))
        if not options.keep:
            make_removable(folder)
            shutil.rmtree(folder)
    items = int(loads[0][3])
    pick = lambda key: [f.get(key) for f in figures]
    load_wall = cell([l[0] for l in loads])
    load_cpu = cell([l[1] for l in loads])
    load_per_item = cell([(l[2] - interpreter) * 1024 / items for l in loads], digits=0)
    load_peak = cell([l[2] for l in loads], 1 / 1024, 1)
    per_item = lambda kb, base: [(v - base) * 1024 / items for v in kb]
    rows = [
        ('time to the window (s)', cell(pick('window')), 'load %s s' % load_wall),
        ('time to the first drawing (s)', cell(pick('drawing')), 'load %s s' % load_wall),
        ('CPU in the %g s after the window (s)' % options.settle, cell(pick('cpu')), 'load CPU %s s' % load_cpu),
        ('VmRSS after them, less empty, per item (B)', cell(per_item(pick('rss'), empty[0]), digits=0),
         'load peak less interpreter %s B/item' % load_per_item),
        ('VmHWM after them, less empty, per item (B)', cell(per_item(pick('hwm'), empty[1]), digits=0),
         'load peak less interpreter %s B/item' % load_per_item),
        ('VmRSS after them (MB)', cell(pick('rss'), 1 / 1024, 1), ''),
        ('VmHWM after them (MB)', cell(pick('hwm'), 1 / 1024, 1), 'load peak %s MB' % load_peak),
        ('longest turn (ms)', cell(pick('longest turn'), 1000, 0), ''),
        ('turns over %d ms (count)' % (SLOW_TURN * 1000), cell(pick('slow turns'), digits=0),
         'of %s greetings' % cell(pick('greetings'), digits=0)),
    ]
    if options.drive:
        rows.append(('longest turn at a drive event (ms)',
                     cell(pick('drive event turn'), 1000, 0),
                     'the same span without one %s ms' % cell(pick('quiet turn'), 1000, 0)))
    if not options.no_quit:
        changed = sum(1 for f in figures if f['plist changed'])
        sizes = ', '.join('%.1f->%.1f MB' % (f['plist before'] / 1e6, f['plist after'] / 1e6)
                          for f in figures if f['plist changed'])
        rows += [
            ('quit (Ctrl+Q, no edit): time to end (s)', cell(pick('quit')), ''),
            ('quit: catalog.plist changed (runs)', '%d of %d' % (changed, len(figures)), sizes),
            ('quit: peak resident (MB)', cell(pick('quit peak'), 1 / 1024, 1), 'load peak %s MB' % load_peak),
        ]
        statuses = set(pick('quit status'))
        if statuses != {0}:
            rows.append(('quit: exit status', ' '.join(map(str, statuses)), ''))
    print_table('%d items (%s, catalog.plist %.1f MB), %d runs' % (
        items, original, os.path.getsize(plist) / 1e6, options.runs), rows)


def make_removable(folder):
    # The catalog may leave read-only backups behind.
    for base, folders, files in os.walk(folder):
        for entry in folders + files:
            path = os.path.join(base, entry)
            if not os.path.islink(path):
                os.chmod(path, os.stat(path).st_mode | 0o700)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('catalogs', nargs='+', metavar='CATALOG_OR_SIZE')
    parser.add_argument('--exe', default=os.path.join(ROOT, 'build', 'vantorelle'))
    parser.add_argument('--runs', type=int, default=3)
    parser.add_argument('--settle', type=float, default=10.0, help='seconds measured after the window (10)')
    parser.add_argument('--patience', type=float, default=300.0,
                        help='longest wait for the window, its drawing or a quit (300 s)')
    parser.add_argument('--no-quit', action='store_true', help='end the application without measuring a quit')
    parser.add_argument('--keep', action='store_true', help='keep the run folders (homes, logs, copies)')
    parser.add_argument('--drive-events', action='store_true',
                        help='also time the turns around a drive mounted and unmounted elsewhere (root)')
    options = parser.parse_args()
    options.exe = os.path.abspath(options.exe)
    if not os.access(options.exe, os.X_OK):
        sys.exit('no executable at %s (bash scripts/build.sh --target vantorelle)' % options.exe)
    for tool in ('Xvfb', 'openbox', 'xdotool', 'import'):
        if not shutil.which(tool):
            sys.exit('needs %s (Debian: xvfb openbox xdotool imagemagick)' % tool)

    work = tempfile.mkdtemp(prefix='vt-app-bench-')
    status = 0
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, lambda number, frame: sys.exit(128 + number))
    try:
        catalogs = [make_catalog(work, int(c)) if c.isdigit() else os.path.abspath(c) for c in options.catalogs]
        for catalog in catalogs:
            if not os.path.isfile(os.path.join(catalog, 'catalog.plist')):
                sys.exit('%s holds no catalog.plist' % catalog)
        options.drive = None
        if options.drive_events:
            if os.geteuid() != 0 or not shutil.which('losetup') or not shutil.which('mkfs.ext4'):
                sys.exit('--drive-events needs root, losetup and mkfs.ext4')
            options.drive = DriveImage(work)
        display = start_display(work)
        print('%s, display %s, load %.1f, plistlib by %s, work folder %s' % (
            options.exe, display, os.getloadavg()[0], PYTHON, work), flush=True)
        empty = measure_empty(options, work, display)
        for catalog in catalogs:
            measure_catalog(options, work, display, catalog, empty)
    except Timeout as problem:
        options.keep = True  # its log and screen tell why
        print('timed out waiting for %s' % problem, file=sys.stderr)
        status = 1
    finally:
        STARTED.end_all()
        if getattr(options, 'drive', None):
            options.drive.close()
        if options.keep:
            print('run folders kept in %s' % work)
        else:
            make_removable(work)
            shutil.rmtree(work, ignore_errors=True)
    return status


if __name__ == '__main__':
    sys.exit(main())
