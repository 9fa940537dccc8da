#!/usr/bin/env python3
"""An independent SOAP toolkit (zeep) reads the service's WSDL and calls it.

Usage: peer_zeep.py SERVICE_BINARY. Exits 77 (skipped) when zeep is missing.
"""
import os
import re
import subprocess
import sys
import tempfile

try:
    import zeep
    from zeep.transports import Transport
except ImportError:
    print("python3-zeep is not installed; skipping")
    sys.exit(77)

class LoopbackTransport(Transport):
    """Loads nothing but what the service itself serves: the description must
    be usable as served, its imports included, on a machine that is offline."""

    def load(self, url):
        if not url.startswith("http://127.0.0.1:"):
            raise RuntimeError("refusing to load " + url)
        return super().load(url)


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def main():
    if len(sys.argv) < 2:
        fail("usage: peer_zeep.py SERVICE_BINARY")
    with tempfile.TemporaryDirectory() as tmp:
        log = open(os.path.join(tmp, "service.log"), "wb")
        proc = subprocess.Popen(
            [sys.argv[1], "--listen", "127.0.0.1:0", "--db", os.path.join(tmp, "v.db"), "--demo"],
            stdout=subprocess.PIPE, stderr=log)
        try:
            line = proc.stdout.readline().decode()
            match = re.search(r"listening on (http://127\.0\.0\.1:\d+)", line)
            if not match:
                fail("no port line: " + line)
            base = match.group(1)
            client = zeep.Client(base + "/velstor.dll/wsdl/IVelstor", transport=LoopbackTransport())
            service = client.bind("IVelstorservice", "IVelstorPort")

            info = service.login(UserName="ADMIN", Password="Admin#2024")
            if not info.State or len(info.Token) != 32:
                fail("login did not succeed: %r" % (info,))
            if len(info.Permissions) != 82:
                fail("expected 82 rights, got %d" % len(info.Permissions))

            refused = service.login(UserName="ADMIN", Password="wrong")
            if refused.State or not refused.StateMessage:
                fail("wrong password was not refused")

            params_type = client.get_type("{urn:VelstorIntf}TListSearchParams")
            params = params_type(OrderByColumnID=1, OrderBySortType="", LikeColumnID=-1, LikeCondition="",
                                 LikeType=0, WhereColumnID=-1, WhereCondition="", RecordFrom=1, RecordTo=50)
            customers = service.listCustomer(Token=info.Token, SearchParams=params)
            names = [c.FirmaAdi for c in customers]
            if not names or not all(names):
                fail("listCustomer gave no named companies: %r" % (customers,))
            print("zeep: login ok, %d customers: %s" % (len(names), ", ".join(names)))
        finally:
            proc.terminate()
            proc.wait(10)
            log.close()


if __name__ == "__main__":
    main()
