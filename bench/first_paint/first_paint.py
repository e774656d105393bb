#!/usr/bin/python3
"""First paint of a 13-page PostScript document: ViewerHost next to Okular, in one run under one
X server (run it inside testing/x11/with_xvfb.sh 1280x900x24). The two programs are started on the
same file in turn, three times each, with the same window size (ViewerHost's main form, 871 x 642;
Okular is given that size in its own settings) and at one device pixel per pixel (no scaling for the
X server's dots per inch). The screen is read straight from the X server every few milliseconds, and
a program's first paint is the same event for both: the moment its text pixels (dark ones beside the
paper's white) reach nine tenths of what they are once everything is drawn (nothing changed for two
seconds). Prints every time, the best of each and their ratio.

usage: first_paint.py VIEWERHOST [FILE.ps]   (without a file, groff writes a 13-page man page)
"""
import ctypes
import os
import subprocess
import sys
import tempfile
import time

import numpy

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XDestroyImage = None  # a macro in C: the image's own destroy function is called below


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_uint8)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p),
                ("create_image", ctypes.c_void_p), ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]


display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no X display: run inside xvfb-run")
root = x11.XDefaultRootWindow(display)
WIDTH, HEIGHT = 1280, 900
# ViewerHost's main form is this size; Okular gets it too.
WINDOW_WIDTH, WINDOW_HEIGHT = 871, 642


def text_pixels():
    """The dark pixels of the screen that lie next to pure white ones: text on the page's paper (the
    screen's black before the windows come, and icons on the grey of toolbars, do not count)."""
    pointer = x11.XGetImage(display, root, 0, 0, WIDTH, HEIGHT, 0xFFFFFFFF, 2)
    image = ctypes.cast(pointer, ctypes.POINTER(XImage)).contents
    raw = ctypes.string_at(image.data, image.bytes_per_line * image.height)
    line = image.bytes_per_line
    image.destroy_image(pointer)
    pixels = numpy.frombuffer(raw, dtype=numpy.uint8).reshape(HEIGHT, line // 4, 4)[::2, :WIDTH, :3]
    light = pixels.astype(numpy.int16).sum(axis=2)
    dark, white = light < 300, light >= 756
    beside = white[:, :-3] | white[:, 3:]
    return int((dark[:, 3:-3] & beside[:, :-3]).sum())


def first_paint(command, env):
    start = time.perf_counter()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    samples = []
    while time.perf_counter() - start < 10:
        samples.append((time.perf_counter() - start, text_pixels()))
        time.sleep(0.005)
        if len(samples) > 40 and samples[-1][0] > samples[-40][0] + 2 and samples[-1][1] == samples[-40][1] > 0:
            break  # two seconds without a change: all is drawn
    process.terminate()
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        process.kill()
    final = samples[-1][1]
    for t, n in samples:
        if final > 0 and n >= 0.9 * final:
            return t, final
    return float("nan"), final


def main():
    host = sys.argv[1]
    folder = tempfile.mkdtemp(prefix="first_paint")
    if len(sys.argv) > 2:
        document = sys.argv[2]
    else:
        source = ".TH BENCH 1\n.SH NAME\nbench \\- pages for the renderer\n.SH DESCRIPTION\n" + "".join(
            ".TP\n.B \\-\\-option%d\nThe paragraph numbered %d says what the option does, in words enough to "
            "fill a line or two of the page.\n" % (i, i) for i in range(1, 201))
        with open(os.path.join(folder, "bench.1"), "w") as f:
            f.write(source)
        document = os.path.join(folder, "bench.ps")
        with open(document, "w") as out:
            subprocess.run(["groff", "-Tps", "-man", os.path.join(folder, "bench.1")], stdout=out, check=True)
    env = dict(os.environ, HOME=os.path.join(folder, "home"), QT_ENABLE_HIGHDPI_SCALING="0")
    settings = os.path.join(env["HOME"], ".config")
    os.makedirs(settings, exist_ok=True)
    with open(os.path.join(settings, "okularrc"), "w") as f:
        f.write("[MainWindow]\n%dx%d screen: Width=%d\n%dx%d screen: Height=%d\n" % (
            WIDTH, HEIGHT, WINDOW_WIDTH, WIDTH, HEIGHT, WINDOW_HEIGHT))
    programs = (("ViewerHost", [host, document]), ("Okular", ["okular", document]))
    # In turn, so that a change in the machine's load meets both alike.
    runs = {name: [] for name, _ in programs}
    for _ in range(3):
        for name, command in programs:
            runs[name].append(first_paint(command, env))
    results = {}
    for name, _ in programs:
        results[name] = min(t for t, _ in runs[name])
        print("%-10s first paint %s ms (text pixels when drawn: %s)" % (
            name, ", ".join("%.0f" % (t * 1000) for t, _ in runs[name]), ", ".join(str(n) for _, n in runs[name])))
    print("first paint: ViewerHost %.0f ms, Okular %.0f ms, ratio %.2f" % (
        results["ViewerHost"] * 1000, results["Okular"] * 1000, results["ViewerHost"] / results["Okular"]))


if __name__ == "__main__":
    main()
