#!/usr/bin/env python3
"""Hostile load against a live velstor-service: while three kinds of abuse run
from other loopback addresses, a login from 127.0.0.1 must still be answered
within a second.

  1. wrong-token requests of about 0.9 MB of repeated multi-references
     (and 2 MB ones), eight connections at a time, from 127.0.0.2;
  2. 300 connections that send half a request head and stall, from 127.0.0.3;
  3. 20 uploads that announce 15 MB and stall after 1 MB, from 127.0.0.4.

Usage: hostile_load.py PATH-TO-velstor-service [seconds [password-cost]]
       (defaults: 10 seconds, the recommended password cost; "minimal" leaves
       the hash's own CPU time out of the figure on a busy machine)
Every loop is bounded in count and time; all traffic stays on loopback.
"""

import os
import re
import socket
import subprocess
import sys
import tempfile
import threading
import time

SOAP_PATH = "/velstor.dll/soap/IVelstor"
NS = "urn:VelstorIntf-IVelstor"


def envelope(body):
    return ('<?xml version="1.0" encoding="utf-8"?>'
            '<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" '
            'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
            'xmlns:SOAP-ENC="http://schemas.xmlsoap.org/soap/encoding/" '
            'xmlns:NS2="urn:VelstorIntf"><SOAP-ENV:Body>' + body +
            '</SOAP-ENV:Body></SOAP-ENV:Envelope>').encode()


def multi_ref_body(size):
    """setUsersGroupRights with a wrong token and an array whose every item
    points at the same few shared records."""
    shared = ''.join('<NS2:TUserGroupRight id="%d" xsi:type="NS2:TUserGroupRight"><MenuID>1</MenuID>'
                     '<Visible>true</Visible><Lookup href="#%d"/></NS2:TUserGroupRight>' % (i, i + 1)
                     for i in range(1, 40))
    item = '<item href="#1"/>'
    count = max(1, (size - len(shared) - 600) // len(item))
    call = ('<NS1:setUsersGroupRights xmlns:NS1="%s"><Token>00000000000000000000000000000000</Token>'
            '<GroupID>2</GroupID><UserGroupRights SOAP-ENC:arrayType="NS2:TUserGroupRight[%d]">%s'
            '</UserGroupRights></NS1:setUsersGroupRights>' % (NS, count, item * count))
    return envelope(call + shared)


def request(operation, body):
    head = ('POST %s HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\n'
            'SOAPAction: "%s#%s"\r\nContent-Length: %d\r\n\r\n' % (SOAP_PATH, NS, operation, len(body)))
    return head.encode() + body


def connect(port, source, timeout=5.0):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.settimeout(timeout)
    s.bind((source, 0))
    s.connect(("127.0.0.1", port))
    return s


def exchange(port, source, data, until, timeout=30.0):
    """Sends one request and reads until the marker or the end; None when the connection broke."""
    try:
        with connect(port, source, timeout) as s:
            s.sendall(data)
            answer = b""
            while until not in answer:
                chunk = s.recv(65536)
                if not chunk:
                    break
                answer += chunk
            return answer
    except OSError:
        return None


def multi_ref_attack(port, stop, results):
    bodies = [request("setUsersGroupRights", multi_ref_body(900 * 1024)),
              request("setUsersGroupRights", multi_ref_body(2100 * 1024))]
    for n in range(10000):
        if stop.is_set():
            return
        answer = exchange(port, "127.0.0.2", bodies[n % 2], b"\r\n")
        results.append(answer.split(b"\r\n", 1)[0].decode(errors="replace") if answer else "")


def hold_open(port, stop, results, source, count, data):
    """Opens connections that send data and then stall until the end."""
    held = []
    for _ in range(count):
        if stop.is_set():
            break
        try:
            s = connect(port, source, 5.0)
            s.sendall(data)
            held.append(s)
        except OSError:
            results.append("refused")
    stop.wait(60)
    for s in held:
        s.close()


def slow_heads(port, stop, results):
    hold_open(port, stop, results, "127.0.0.3", 300,
              b"POST " + SOAP_PATH.encode() + b" HTTP/1.1\r\nHost: x\r\nContent-Le")


def stalled_uploads(port, stop, results):
    head = ('POST %s HTTP/1.1\r\nHost: x\r\nSOAPAction: "%s#setFile"\r\n'
            'Content-Length: %d\r\n\r\n' % (SOAP_PATH, NS, 15 * 1024 * 1024)).encode()
    hold_open(port, stop, results, "127.0.0.4", 20, head + b"x" * (1024 * 1024))


def timed_login(port):
    body = envelope('<NS1:login xmlns:NS1="%s"><UserName>ADMIN</UserName><Password>Admin#2024</Password>'
                    '</NS1:login>' % NS)
    started = time.monotonic()
    answer = exchange(port, "127.0.0.1", request("login", body), b"</SOAP-ENV:Envelope>", 10.0)
    if answer is None:
        return time.monotonic() - started, "connection broken"
    ok = b">true</State>" in answer
    return time.monotonic() - started, "ok" if ok else answer[:200].decode(errors="replace")


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    binary = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    cost = sys.argv[3] if len(sys.argv) > 3 else "recommended"
    with tempfile.TemporaryDirectory() as tmp:
        service = subprocess.Popen([binary, "--listen", "127.0.0.1:0", "--db", os.path.join(tmp, "velstor.db"),
                                    "--files", os.path.join(tmp, "files"), "--demo", "--password-cost", cost],
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        try:
            line = service.stdout.readline()
            match = re.search(r"listening on http://127\.0\.0\.1:(\d+)", line)
            if not match:
                print("service did not start:", line)
                return 1
            port = int(match.group(1))
            # One quiet login first: the figure the others are compared with.
            quiet, state = timed_login(port)
            print("quiet login: %.3f s (%s)" % (quiet, state))

            stop = threading.Event()
            results = {"multi-ref": [], "slow heads": [], "stalled uploads": []}
            attacks = [threading.Thread(target=multi_ref_attack, args=(port, stop, results["multi-ref"]))
                       for _ in range(8)]
            attacks.append(threading.Thread(target=slow_heads, args=(port, stop, results["slow heads"])))
            attacks.append(threading.Thread(target=stalled_uploads, args=(port, stop, results["stalled uploads"])))
            for t in attacks:
                t.daemon = True
                t.start()
            time.sleep(1.0)  # let the attacks take hold
            logins = []
            deadline = time.monotonic() + seconds
            while time.monotonic() < deadline and len(logins) < 100:
                logins.append(timed_login(port))
                time.sleep(0.3)
            stop.set()
            for t in attacks:
                t.join(15)
            alive = service.poll() is None
        finally:
            service.terminate()
            try:
                service.wait(10)
            except subprocess.TimeoutExpired:
                service.kill()

    for name, statuses in results.items():
        summary = {}
        for status in statuses:
            key = status.split(" ", 2)[1] if status.startswith("HTTP/") else (status or "closed")
            summary[key] = summary.get(key, 0) + 1
        print("%s: %s" % (name, summary or "no answers (held open)"))
    times = [t for t, _ in logins]
    failed = [state for _, state in logins if state != "ok"]
    print("logins under load: %d, slowest %.3f s, median %.3f s" %
          (len(times), max(times), sorted(times)[len(times) // 2]))
    if not alive:
        print("FAIL: the service did not survive")
        return 1
    if failed:
        print("FAIL: logins refused or broken:", failed[:3])
        return 1
    if max(times) >= 1.0:
        print("FAIL: a login took a second or more")
        return 1
    print("PASS: every login answered within a second")
    return 0


if __name__ == "__main__":
    sys.exit(main())
