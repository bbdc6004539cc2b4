#!/usr/bin/env python3
"""Walks through a two-point calibration in the real window, as a user would.

Runs on an X display (use scripts/calibration-walkthrough.sh, which starts a
virtual one): starts the sensor simulator with a 35 mm sensor, starts
Tavrik-Scope on it, and clicks through the calibration with xdotool: show the
second panel, start calibration mode, tick step 1 and accept the 7.96 mm
object, put a 21.96 mm object into the beam, tick step 2 and accept it, fit,
write the values into the sensor. Screenshots of both windows go to OUTDIR.

Usage: calibration-walkthrough.py BUILD_DIR OUTDIR
"""
import json
import os
import re
import subprocess
import sys
import time

build, outdir = sys.argv[1], sys.argv[2]
bindir = os.path.join(build, "bin")
os.makedirs(outdir, exist_ok=True)


def strip_comments(text):
    """Removes // and /* */ comments outside strings from the resource file."""
    out, i, n, in_str = [], 0, len(text), False
    while i < n:
        c = text[i]
        if in_str:
            out.append(c)
            if c == "\\" and i + 1 < n:
                out.append(text[i + 1])
                i += 1
            elif c == '"':
                in_str = False
        elif c == '"':
            in_str = True
            out.append(c)
        elif text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        elif text.startswith("/*", i):
            i = text.index("*/", i) + 2
            continue
        else:
            out.append(c)
        i += 1
    return "".join(out)


with open(os.path.join(bindir, "TavrikScope231TL.uir"), encoding="utf-8") as f:
    panels = json.loads(strip_comments(f.read()))["panels"]
controls = {c["name"]: c for p in panels for c in p["controls"] if c.get("name")}


def xdo(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True,
                          text=True).stdout.strip()


def window(title_regex):
    return xdo("search", "--sync", "--onlyvisible", "--name", title_regex).split()[0]


def click(win, name):
    c = controls[name]
    x = c.get("left", 0) + c.get("width", 100) // 2
    y = c.get("top", 0) + c.get("height", 24) // 2
    xdo("mousemove", "--window", win, str(x), str(y), "click", "1")
    time.sleep(0.4)


def shot(win, path):
    subprocess.run(["import", "-window", win, path], check=True)
    print("screenshot", path)


sim = subprocess.Popen([os.path.join(bindir, "tavrik-sim"), "--sensor", "2-350",
                        "--object-um", "7960", "--noise", "0.2"],
                       stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
pty = sim.stdout.readline().split()[1]


def sim_command(line):
    sim.stdin.write(line + "\n")
    sim.stdin.flush()
    answer = sim.stdout.readline().strip()
    if answer != "ok":
        raise SystemExit(f"simulator refused {line!r}: {answer}")


env = dict(os.environ, TAVRIK_COM1=pty, TAVRIK_HEADLESS="0")
env.pop("QT_QPA_PLATFORM", None)
app = subprocess.Popen([os.path.join(bindir, "tavrik-scope")], env=env)
try:
    main = window("^Tavrik-Scope$")
    time.sleep(2.5)  # identification and parameter fetch

    click(main, "PANEL_TOGGBTN_ParaII")
    popup = window("Parameter II")
    xdo("windowmove", popup, "1170", "0")
    time.sleep(0.5)

    click(main, "PANEL_ActivateCalibration")  # calibration mode on; run mode starts
    time.sleep(1.5)

    click(popup, "POPUP_CheckStep1")
    time.sleep(1.0)
    click(popup, "POPUP_ButtonAcceptObject1")

    sim_command("object 21960")
    time.sleep(1.0)
    click(popup, "POPUP_CheckStep2")
    time.sleep(1.0)
    shot(popup, os.path.join(outdir, "calibration-step2.png"))
    click(popup, "POPUP_ButtonAcceptObject2")

    click(popup, "POPUP_ButtonDoFit")
    time.sleep(0.6)
    shot(popup, os.path.join(outdir, "calibration-fit.png"))

    click(popup, "POPUP_ButtonSaveCalValues")
    time.sleep(1.5)
    shot(main, os.path.join(outdir, "calibration-main.png"))
    shot(popup, os.path.join(outdir, "calibration-saved.png"))

    click(main, "PANEL_LiveRelease")  # stop run mode
    time.sleep(0.5)
finally:
    app.terminate()
    app.wait(timeout=10)
    sim.terminate()
    sim.wait(timeout=10)
