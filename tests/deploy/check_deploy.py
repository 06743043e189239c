#!/usr/bin/env python3
"""The deployment files: the fleet manifest parses as the objects it must hold, the Containerfile
uses only known instructions, and run-in-fleet tells a stand-in for the fleet agent (on loopback)
that the server is ready, healthy and gone.

Usage: check_deploy.py SOURCE_DIR SERVER_BINARY_DIR
"""
import http.server
import os
import signal
import subprocess
import sys
import threading
import time

import yaml

source, server_dir = sys.argv[1], sys.argv[2]
deploy = os.path.join(source, "deploy")
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


with open(os.path.join(deploy, "fleet.yaml")) as f:
    documents = list(yaml.safe_load_all(f))
kinds = [d.get("kind") for d in documents]
check(kinds == ["Fleet", "FleetAutoscaler"], f"fleet.yaml holds {kinds}")
fleet = documents[0]["spec"]["template"]["spec"]
check(fleet["ports"][0]["protocol"] == "UDP", "the fleet's port is not UDP")
check(fleet["ports"][0]["containerPort"] == 47810, "the fleet's container port is not the server's")
container = fleet["template"]["spec"]["containers"][0]
check("--port" in container["args"] and "47810" in container["args"], "the container's server port")

instructions = {"FROM", "RUN", "COPY", "ADD", "USER", "EXPOSE", "ENTRYPOINT", "CMD", "ENV", "ARG",
                "WORKDIR", "LABEL", "VOLUME", "HEALTHCHECK", "STOPSIGNAL", "SHELL", "ONBUILD"}
with open(os.path.join(deploy, "Containerfile")) as f:
    logical, continued = [], ""
    for line in f:
        line = line.rstrip("\n")
        if not continued and (not line.strip() or line.lstrip().startswith("#")):
            continue
        continued += line.rstrip("\\") + " "
        if not line.endswith("\\"):
            logical.append(continued.strip())
            continued = ""
check(not continued, "the Containerfile ends inside a continued line")
for line in logical:
    check(line.split()[0] in instructions, f"Containerfile: unknown instruction in {line!r}")
check(logical[0].startswith("FROM "), "the Containerfile does not start with FROM")

calls = []


class Agent(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", 0)))
        calls.append(self.path)
        self.send_response(200)
        self.end_headers()
        self.wfile.write(b"{}")

    def log_message(self, *args):
        pass


agent = http.server.HTTPServer(("127.0.0.1", 0), Agent)
threading.Thread(target=agent.serve_forever, daemon=True).start()
env = dict(os.environ, PATH=server_dir + os.pathsep + os.environ["PATH"],
           AGONES_SDK_HTTP_PORT=str(agent.server_address[1]), HEALTH_PERIOD_SECONDS="2")
run = subprocess.Popen([os.path.join(deploy, "run-in-fleet"), "--port", "0", "--stats-interval", "0",
                        "--assets", os.path.join(source, "tests", "server", "assets")],
                       env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
deadline = time.monotonic() + 15
while time.monotonic() < deadline and calls.count("/health") < 2:
    time.sleep(0.1)
run.send_signal(signal.SIGTERM)
try:
    _, log = run.communicate(timeout=10)
except subprocess.TimeoutExpired:
    run.kill()
    _, log = run.communicate()
agent.shutdown()
check(calls[:1] == ["/ready"], f"the agent heard {calls}")
check(calls.count("/health") >= 2, f"the agent heard {calls}")
check(calls[-1:] == ["/shutdown"], f"the agent heard {calls}")
check(run.returncode == 0, f"run-in-fleet exited with {run.returncode}")
check(b" event=stats " in log, "the server's statistics did not reach stderr")

for failure in failures:
    print("FAIL:", failure)
if failures:
    print(log.decode(errors="replace"))
sys.exit(1 if failures else 0)
