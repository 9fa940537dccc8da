#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a short while.
# Usage: bash scripts/fuzz.sh [seconds-per-target]   (default 60)
# A crash or a slow input leaves crash-*/timeout-* files in build-fuzz/; turn
# each into a test case.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-60}"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQELT_FUZZ=ON >/dev/null
cmake --build build-fuzz -j2 --target fuzz_soap fuzz_fdbs fuzz_service

# Seeds: the golden requests, and the shapes of answers that once cost
# seconds or gigabytes (records referencing each other many times over, a
# flood of empty array items, a data set with thousands of columns).
SEEDS=build-fuzz/seeds
rm -rf "$SEEDS"
mkdir -p "$SEEDS/soap" "$SEEDS/fdbs" "$SEEDS/service"
cp tests/data/soap/*.xml "$SEEDS/soap/"
for f in tests/data/soap/*.xml; do { printf '\000'; cat "$f"; } >"$SEEDS/service/$(basename "$f")"; done
/usr/bin/python3 - "$SEEDS" <<'PY'
import sys, os
seeds = sys.argv[1]
env = ('<?xml version="1.0"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" '
       'xmlns:SOAP-ENC="http://schemas.xmlsoap.org/soap/encoding/" xmlns:NS2="urn:VelstorIntf">'
       '<SOAP-ENV:Body>%s</SOAP-ENV:Body></SOAP-ENV:Envelope>')
refs = ''.join('<item href="#%d"/>' % (i % 50 + 1) for i in range(2000))
records = ''.join('<NS2:TDABRecord id="%d">%s</NS2:TDABRecord>' % (i + 1, refs[:4000]) for i in range(50))
fanout = env % ('<NS1:listDABRecordsResponse xmlns:NS1="urn:VelstorIntf-IVelstor"><return>%s</return>'
                '</NS1:listDABRecordsResponse>%s' % (refs, records))
empty = env % ('<NS1:listCustomerResponse xmlns:NS1="urn:VelstorIntf-IVelstor"><return>%s</return>'
               '</NS1:listCustomerResponse>' % ('<item/>' * 100000))
login = env % ('<NS1:login xmlns:NS1="urn:VelstorIntf-IVelstor"><UserName>ADMIN</UserName>'
               '<Password>Admin#2024</Password></NS1:login>')
columns = ','.join('{"class":"Column","Name":"C%d","DataType":"WideString","Size":20}' % i for i in range(3000))
fdbs = ('{"FDBS":{"Version":15,"Manager":{"TableList":[{"class":"Table","Name":"T","ColumnList":[%s],'
        '"RowList":[]}]}}}' % columns)
def put(folder, name, text, prefix=b''):
    with open(os.path.join(seeds, folder, name), 'wb') as out:
        out.write(prefix + text.encode('utf-8'))
put('soap', 'fanout.xml', fanout)
put('soap', 'empty-items.xml', empty)
put('fdbs', 'columns.json', fdbs)
put('service', 'login.xml', login, b'\x01')
put('service', 'fanout-request.xml', fanout.replace('listDABRecordsResponse', 'setDABRecord'), b'\x00')
put('service', 'rest-dataset', 'GetDataSet/tok/7/\n{"_parameters":[]}', b'\x02')
PY

# Inputs up to 1 MiB; one input may take at most 10 s.
cd build-fuzz
for target in soap fdbs service; do
  mkdir -p "corpus-$target"
  "./fuzz/fuzz_$target" -max_total_time="$SECONDS_EACH" -max_len=1048576 -timeout=10 -rss_limit_mb=2048 \
    "corpus-$target" "seeds/$target"
done
