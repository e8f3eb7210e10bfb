#!/usr/bin/env python3
"""host-tools.py <wine prefix> <port file>

Under Wine a Windows program cannot start the programs of the Linux machine it runs on; the Windows tests need two
of them: pdftotext, to read a printout back, and lpstat, to see that CUPS is through with a job. This serves them on
a port of the loopback interface (written into the port file once it listens) until it is killed. A request is one
line of JSON, {"program": ..., "arguments": [...]}; Windows paths among the arguments become the Linux paths of the
Wine prefix. The answer is one line, {"exit": <code>, "output": <base64 of the standard output>}, or {"exit": null}
when the program could not be run."""
import base64
import json
import os
import re
import socketserver
import subprocess
import sys

PROGRAMS = {"pdftotext", "lpstat"}
prefix = sys.argv[1]


def linux_path(argument):
    m = re.match(r"^([A-Za-z]):[\\/](.*)$", argument)
    if not m:
        return argument
    drive = os.path.realpath(os.path.join(prefix, "dosdevices", m.group(1).lower() + ":"))
    return os.path.join(drive, m.group(2).replace("\\", "/"))


class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        answer = {"exit": None}
        try:
            request = json.loads(self.rfile.readline())
            program = request["program"]
            if program in PROGRAMS:
                arguments = [linux_path(str(a)) for a in request.get("arguments", [])]
                done = subprocess.run([program] + arguments, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                      timeout=float(request.get("timeout", 30)))
                answer = {"exit": done.returncode, "output": base64.b64encode(done.stdout).decode("ascii")}
        except (ValueError, KeyError, OSError, subprocess.TimeoutExpired):
            pass
        self.wfile.write(json.dumps(answer).encode("ascii") + b"\n")


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


with Server(("127.0.0.1", 0), Handler) as server:
    with open(sys.argv[2] + ".part", "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(sys.argv[2] + ".part", sys.argv[2])
    server.serve_forever()
