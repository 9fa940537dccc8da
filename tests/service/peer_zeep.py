#!/usr/bin/env python3
"""An independent SOAP toolkit (zeep) reads the service's WSDL and calls it.

Usage: peer_zeep.py SERVICE_BINARY. Exits 77 (skipped) when zeep is missing.
"""
import datetime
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

            # A document: a VAT-off invoice with one line saved and read back,
            # with the totals the service computed (2 x 10,0049 at 8 %).
            line_type = client.get_type("{urn:VelstorIntf}TVatoffInvoiceProduct")
            lines_type = client.get_type("{urn:VelstorIntf}TDatasetVatoffInvoiceProducts")
            payments_type = client.get_type("{urn:VelstorIntf}TDatasetVatoffInvoicePayments")
            invoice_type = client.get_type("{urn:VelstorIntf}TVatoffInvoice")
            line = line_type(ProductId=1, ProductCode="DC001", ProductName="KADIN DERİ CEKET", ProductQuantity=2,
                             ProductUnitPrice=10.0049, ProductVatRate=8, ProductSpecialVatRate=0)
            invoice = invoice_type(InvoiceDate=datetime.date.today(), InvoiceSerial="ZEP", InvoiceNo="1",
                                   TouristNameSurname="PEER TOOLKIT", CustomerId=1, ShopId=1,
                                   InvoiceProducts=lines_type([zeep.xsd.AnyObject(zeep.xsd.Element("item", line_type), line)]),
                                   InvoicePayments=payments_type([]))
            saved = service.setInvoiceVatoff(Token=info.Token, InvoiceVatoff=invoice, Operation="S")
            if saved != 0:
                fail("setInvoiceVatoff answered %r" % (saved,))
            found = service.listInvoiceVatoff(Token=info.Token, SearchParams=params_type(
                OrderByColumnID=2, OrderBySortType="", LikeColumnID=1, LikeCondition="ZEP", LikeType=1,
                WhereColumnID=-1, WhereCondition="", RecordFrom=1, RecordTo=50))
            if len(found) != 1:
                fail("the saved invoice is not listed once: %r" % (found,))
            back = service.getInvoiceVatoff(Token=info.Token, InvoiceVatoffID=found[0].InvoiceId)
            totals = (back.InvoiceTotal, back.InvoiceVatTotal, back.InvoiceGrandTotal)
            if totals != (20.01, 1.6, 21.61) or len(back.InvoiceProducts) != 1 \
                    or back.InvoiceProducts[0].ProductName != "KADIN DERİ CEKET":
                fail("invoice read back wrong: %r" % (back,))
            print("zeep: VAT-off invoice %s %s saved and read back, totals %r" % (back.InvoiceSerial, back.InvoiceNo, totals))
        finally:
            proc.terminate()
            proc.wait(10)
            log.close()


if __name__ == "__main__":
    main()
