#!/usr/bin/env python3
"""Generates the C++ side of the IVelstor contract from velstor.contract.

    velstorgen.py --contract velstor.contract --out DIR --part protocol
        VelstorEnums.h, VelstorRecords.h, VelstorDocumentRecords.h (one header
        per `header` section), VelstorResults.h, VelstorOperations.cpp,
        VelstorTypes.cpp, VelstorProxy.h, VelstorProxy.cpp
    velstorgen.py --contract velstor.contract --out DIR --part service
        SoapHandlerTypes.h: one typed registration function per operation

A file is rewritten only when its text changes, so an edit that leaves a
header alone does not rebuild its readers. The format is described at the top
of velstor.contract.
"""

import argparse
import os
import re
import sys

SCALARS = {'int': '0', 'double': '0.0', 'bool': 'false', 'qint64': '0'}
BY_VALUE = set(SCALARS)


class ContractError(Exception):
    pass


class Contract:
    def __init__(self):
        self.headers = []        # [(file name, [items])]
        self.kinds = {}          # type name -> 'enum' | 'record' | 'list' | 'alias'
        self.records = {}        # name -> [(type, field)]
        self.register = []       # [(wire name, C++ type)]
        self.operations = []     # [dict]
        self.codes = []          # [(group, doc, [(name, value, comment)])]


def parse(path):
    c = Contract()
    doc = []
    block = None  # the item whose indented lines follow
    lines = open(path, encoding='utf-8').read().splitlines()

    def fail(n, msg):
        raise ContractError(f'{path}:{n}: {msg}')

    def take_doc():
        nonlocal doc
        d, doc = doc, []
        return d

    def declare(n, kind, name):
        if name in c.kinds:
            fail(n, f'{name} is declared twice')
        c.kinds[name] = kind

    for n, raw in enumerate(lines, 1):
        line = raw.rstrip()
        stripped = line.strip()
        if not stripped or stripped.startswith('#'):
            continue
        indented = line[0] in ' \t'
        if indented:
            if block is None:
                fail(n, 'an indented line outside a block')
            kind, item = block
            text, _, comment = stripped.partition('//')
            text, comment = text.strip(), comment.strip()
            if kind == 'enum':
                if not re.fullmatch(r'\w+', text):
                    fail(n, 'an enumeration value is one name')
                item['values'].append(text)
            elif kind == 'record':
                m = re.fullmatch(r'([\w<>:]+)\s+(\w+)', text)
                if not m:
                    fail(n, 'a field is "type name"')
                item['fields'].append((m.group(1), m.group(2)))
            elif kind == 'register':
                m = re.fullmatch(r'(\w+)(?:\s*=\s*([\w<>]+))?', text)
                if not m:
                    fail(n, 'a registered type is "name" or "name = C++ type"')
                c.register.append((m.group(1), m.group(2) or m.group(1)))
            elif kind == 'codes':
                m = re.fullmatch(r'(\w+)\s*=\s*(-?\d+|\w+)', text)
                if not m:
                    fail(n, 'a result code is "Name = value"')
                item.append((m.group(1), m.group(2), comment))
            continue
        if stripped.startswith('//'):
            doc.append(stripped)
            continue
        words = stripped.split()
        key = words[0]
        if key == 'header':
            take_doc()
            c.headers.append((words[1], []))
            block = None
        elif key in ('enum', 'record'):
            if not c.headers:
                fail(n, f'{key} before any header')
            name = words[1]
            declare(n, key, name)
            item = {'kind': key, 'name': name, 'doc': take_doc(), 'values': [], 'fields': []}
            c.headers[-1][1].append(item)
            block = (key, item)
        elif key in ('list', 'alias'):
            body, _, comment = stripped.partition('//')
            if key == 'list':
                m = re.fullmatch(r'list\s+(\w+)\s+of\s+([\w<>]+)', body.strip())
                target = f'QList<{m.group(2)}>' if m else None
            else:
                m = re.fullmatch(r'alias\s+(\w+)\s*=\s*([\w<>]+)', body.strip())
                target = m.group(2) if m else None
            if not m:
                fail(n, f'"list NAME of TYPE" or "alias NAME = TYPE"')
            declare(n, key, m.group(1))
            c.headers[-1][1].append({'kind': 'using', 'name': m.group(1), 'target': target,
                                     'doc': take_doc(), 'comment': comment.strip()})
            block = None
        elif key == 'register':
            block = ('register', None)
        elif key == 'codes':
            group = []
            c.codes.append((words[1], take_doc(), group))
            block = ('codes', group)
        elif key == 'operation':
            m = re.fullmatch(r'operation\s+(\d+)\s+(\w+)\((.*)\)\s*->\s*([\w<>]+)(?:\s+codes\s+([\w, ]+))?',
                             stripped)
            if not m:
                fail(n, 'an operation is "operation N name(Type Arg, ...) -> Result [codes Group, ...]"')
            args = []
            for a in filter(None, (x.strip() for x in m.group(3).split(','))):
                am = re.fullmatch(r'([\w<>]+)\s+(\w+)', a)
                if not am:
                    fail(n, f'argument "{a}" is not "Type Name"')
                args.append((am.group(1), am.group(2)))
            codes = [g.strip() for g in (m.group(5) or '').split(',') if g.strip()]
            c.operations.append({'number': int(m.group(1)), 'name': m.group(2), 'args': args,
                                 'result': m.group(4), 'codes': codes, 'doc': take_doc()})
            block = None
        else:
            fail(n, f'unknown keyword {key}')
    check(c, path)
    return c


def check(c, path):
    known = set(c.kinds) | set(SCALARS) | {'QString', 'QDate', 'QTime', 'QDateTime', 'QByteArray'}

    def known_type(t):
        m = re.fullmatch(r'QList<(.+)>', t)
        return known_type(m.group(1)) if m else t in known

    for _, items in c.headers:
        for item in items:
            for t, f in item.get('fields', []):
                if not known_type(t):
                    raise ContractError(f'{path}: {item["name"]}.{f}: unknown type {t}')
    numbers = [op['number'] for op in c.operations]
    if sorted(numbers) != list(range(1, len(numbers) + 1)):
        raise ContractError(f'{path}: operations must be numbered 1..{len(numbers)} without gaps')
    groups = {g for g, _, _ in c.codes}
    names = set()
    for op in c.operations:
        if op['name'] in names:
            raise ContractError(f'{path}: operation {op["name"]} is declared twice')
        names.add(op['name'])
        for t, a in op['args'] + [(op['result'], 'result')]:
            if not known_type(t):
                raise ContractError(f'{path}: {op["name"]}.{a}: unknown type {t}')
        for g in op['codes']:
            if g not in groups:
                raise ContractError(f'{path}: {op["name"]}: no codes group {g}')
    for name, t in c.register:
        if not known_type(t):
            raise ContractError(f'{path}: register {name}: unknown type {t}')


# --------------------------------------------------------------------------
# Writing

BANNER = '// Generated by velstorgen.py from velstor.contract; edit the contract, not this file.\n'


def write(path, text):
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    tmp = path + '.tmp'
    with open(tmp, 'w', encoding='utf-8') as f:
        f.write(text)
    os.replace(tmp, path)


def default_of(t):
    return f' = {SCALARS[t]}' if t in SCALARS else ''


def param(c, t, name):
    if t in BY_VALUE or c.kinds.get(t) == 'enum':
        return f'{t} {name}'
    return f'const {t} &{name}'


def wrap_call(head, params, tail, indent, width=100):
    """head(params)tail, broken after commas when longer than width."""
    one = f'{head}({", ".join(params)}){tail}'
    if len(indent + one) <= width or not params:
        return indent + one
    lines, cur = [], indent + head + '('
    pad = ' ' * len(cur)
    for i, p in enumerate(params):
        piece = p + (', ' if i < len(params) - 1 else ')' + tail)
        if len(cur) + len(piece.rstrip()) > width and cur.strip() and not cur.endswith('('):
            lines.append(cur.rstrip())
            cur = pad
        cur += piece
    lines.append(cur)
    return '\n'.join(lines)


def gen_enums(c, items, intro):
    out = [BANNER, '#pragma once', '']
    out += intro
    out += ['#include <QObject>', '', 'namespace Velstor {', 'Q_NAMESPACE', '']
    names = []
    for item in items:
        out += item['doc']
        out.append(f'enum {item["name"]} {{')
        out += [f'    {v},' for v in item['values'][:-1]] + [f'    {item["values"][-1]}']
        out += ['};', f'Q_ENUM_NS({item["name"]})', '']
        names.append(item['name'])
    out += ['} // namespace Velstor', '']
    out += [f'using Velstor::{n};' for n in names]
    out += [f'using enum Velstor::{n};' for n in names]
    return '\n'.join(out) + '\n'


def gen_records(c, items, includes, intro):
    out = [BANNER, '#pragma once', ''] + intro
    out += [f'#include {inc}' if inc else '' for inc in includes] + ['']
    for item in items:
        out += item['doc']
        if item['kind'] == 'using':
            comment = f' // {item["comment"]}' if item['comment'] else ''
            out += [f'using {item["name"]} = {item["target"]};{comment}', '']
            continue
        name, fields = item['name'], item['fields']
        out += [f'struct {name}', '{', '    Q_GADGET']
        out += [f'    Q_PROPERTY({t} {f} MEMBER {f})' for t, f in fields]
        out += ['public:']
        out += [f'    {t} {f}{default_of(t)};' for t, f in fields]
        out += [f'    bool operator==(const {name} &) const = default;', '};', '']
    return '\n'.join(out)


HEADER_SETUP = {
    'VelstorEnums.h': (
        [],
        ['// Enumerations of the service. On the SOAP wire a value travels as its name,',
         '// on the REST side as its number in text; both come from the meta-enum.', '']),
    'VelstorRecords.h': (
        ['<QByteArray>', '<QDate>', '<QList>', '<QMetaType>', '<QObject>', '<QString>', '<QTime>', '',
         '"VelstorEnums.h"'],
        ['// Wire records of the session, search and administration data. Field order is',
         '// wire order; defaults are 0 / empty / false / no date.', '']),
    'VelstorDocumentRecords.h': (
        ['"VelstorRecords.h"'],
        ['// Wire records of the business documents and reports. Field order is wire',
         '// order; defaults are 0 / empty / false / no date. Text flags hold "E"/"H",',
         '// approval states "E"/"H"/"B" (named in Flags.h).', '']),
}


def gen_results(c):
    out = [BANNER, '#pragma once', '',
           '// Result codes of the IVelstor operations, one group per family; 0 is',
           '// success everywhere. Client windows, the service and the tests all name',
           '// the codes from here.', '']
    for group, doc, codes in c.codes:
        users = [op['name'] for op in c.operations if group in op['codes']]
        out += doc
        if users:
            out.append('// Answered by ' + ', '.join(users) + '.')
        out.append(f'namespace {group} {{')
        width = max(len(n) + len(v) for n, v, _ in codes)
        for n, v, comment in codes:
            decl = f'constexpr int {n} = {v};'
            out.append(decl + (' ' * (width - len(n) - len(v) + 2) + f'// {comment}' if comment else ''))
        out += [f'}} // namespace {group}', '']
    return '\n'.join(out)


def gen_operations(c):
    out = [BANNER, '#include "VelstorOperations.h"', '', '#include "VelstorDocumentRecords.h"', '',
           '#include <algorithm>', '',
           'const char *const kVelstorInterfaceNs = "urn:VelstorIntf-IVelstor";',
           'const char *const kVelstorTypesNs = "urn:VelstorIntf";',
           'const char *const kVelstorSoapPath = "/velstor.dll/soap/IVelstor";',
           'const char *const kVelstorWsdlPath = "/velstor.dll/wsdl/IVelstor";', '',
           'const QList<OperationInfo> &velstorOperations()', '{',
           '    // In the interface\'s order; argument names and order are the wire\'s.',
           '    static const QList<OperationInfo> ops = {']
    for op in sorted(c.operations, key=lambda o: o['number']):
        out.append(f'        {{{op["number"]},')
        out.append(f'         "{op["name"]}",')
        args = [f'{{"{a}", QMetaType::fromType<{t}>()}}' for t, a in op['args']]
        if args:
            out.append('         {' + args[0] + (',' if len(args) > 1 else '},'))
            for i, a in enumerate(args[1:], 1):
                out.append('          ' + a + (',' if i < len(args) - 1 else '},'))
        else:
            out.append('         {},')
        out.append(f'         QMetaType::fromType<{op["result"]}>()}},')
    out += ['    };', '    return ops;', '}', '',
            'const OperationInfo *findOperation(QStringView name)', '{',
            '    const auto &ops = velstorOperations();',
            '    const auto it = std::find_if(ops.cbegin(), ops.cend(), [name](const OperationInfo &op) {',
            '        return name == QLatin1StringView(op.name);', '    });',
            '    return it == ops.cend() ? nullptr : &*it;', '}', '']
    return '\n'.join(out)


def gen_types(c):
    out = [BANNER, '#include "VelstorDocumentRecords.h"', '#include "WireTypes.h"', '',
           '// Registers every wire type once, in the server\'s registration order (the WSDL',
           '// writer lists the types in this order).', 'void registerVelstorTypes()', '{']
    for name, t in c.register:
        kind = c.kinds.get(t)
        if kind == 'enum':
            fn = 'registerEnum'
        elif kind == 'record':
            fn = 'registerRecord'
        elif kind in ('list', 'alias') or t.startswith('QList<'):
            fn = 'registerList'
        else:
            raise ContractError(f'register {name}: {t} is neither enum, record nor list')
        out.append(f'    wire::{fn}<{t}>("{name}");')
    out += ['}', '']
    return '\n'.join(out)


def stub_params(c, op):
    return [param(c, t, a) for t, a in op['args']]


def gen_proxy_h(c):
    out = [BANNER, '#pragma once', '',
           '// The typed client stubs of IVelstor: one synchronous method per operation,',
           '// in the interface\'s order. Failures raise VelstorError.', '',
           '#include "SoapClient.h"', '#include "VelstorDocumentRecords.h"', '',
           'class VelstorProxy', '{', 'public:',
           '    explicit VelstorProxy(const QString &endpoint) : m_client(endpoint) {}', '']
    for op in sorted(c.operations, key=lambda o: o['number']):
        out.append(wrap_call(f'{op["result"]} {op["name"]}', stub_params(c, op), ';', '    '))
    out += ['', 'protected:', '    SoapClient m_client;', '};', '']
    return '\n'.join(out)


def gen_proxy_cpp(c):
    out = [BANNER, '#include "VelstorProxy.h"', '']
    for op in sorted(c.operations, key=lambda o: o['number']):
        out.append(wrap_call(f'{op["result"]} VelstorProxy::{op["name"]}', stub_params(c, op), '', ''))
        values = ', '.join(f'QVariant::fromValue({a})' for _, a in op['args'])
        out += ['{', f'    return m_client.call("{op["name"]}", {{{values}}}).value<{op["result"]}>();', '}', '']
    return '\n'.join(out)


def handler_args(op):
    # The dispatcher has checked the token and resolved the caller before a
    # handler runs, so handlers are not handed it again.
    return [(i, t, a) for i, (t, a) in enumerate(op['args']) if not (i == 0 and a == 'Token')]


def handler_result(c, op):
    # A list answer may travel pre-written (RowMapper's answer sink) rather
    # than as the QList itself, so list handlers hand back the QVariant.
    return 'QVariant' if c.kinds.get(op['result']) == 'list' else op['result']


def gen_service(c):
    out = [BANNER, '#pragma once', '',
           '// Typed handlers of the IVelstor operations. Each operation has a handler',
           '// type (SoapHandlerOf::name) that takes the arguments as the contract types',
           '// them, after the request context (the token is already checked and resolved',
           '// into ctx.caller), and returns the contract\'s result type; a list operation',
           '// returns its page as a QVariant (the list, or its pre-written answer).',
           '// addSoapHandler registers one under the operation\'s name, so a handler',
           '// that does not match its operation does not compile.', '',
           '#include "Handlers.h"', '#include "VelstorDocumentRecords.h"', '',
           'namespace SoapHandlerOf {']
    for op in sorted(c.operations, key=lambda o: o['number']):
        params = ['RequestContext &'] + [param(c, t, a) for _, t, a in handler_args(op)]
        out.append(wrap_call(f'using {op["name"]} = {handler_result(c, op)} (*)', params, ';', ''))
    out += ['} // namespace SoapHandlerOf', '', 'namespace SoapOperation {']
    for op in sorted(c.operations, key=lambda o: o['number']):
        out.append(f'struct {op["name"]}')
        out.append('{')
        out.append(f'    static constexpr const char *name = "{op["name"]}";')
        out.append(f'    using Handler = SoapHandlerOf::{op["name"]};')
        args_name = ' args' if handler_args(op) else ''
        out.append(f'    static QVariant call(Handler handler, RequestContext &ctx, const OperationArgs &{args_name.strip()})')
        out.append('    {')
        call_args = ['ctx'] + [f'args.at<{t}>({i})' for i, t, _ in handler_args(op)]
        if handler_result(c, op) == 'QVariant':
            out.append(wrap_call('        return handler', call_args, ';', ''))
        else:
            out.append(wrap_call('        return QVariant::fromValue(handler', call_args, ');', ''))
        out.append('    }')
        out.append('};')
        out.append('')
    out += ['} // namespace SoapOperation', '',
            '// registry.addSoapHandler<SoapOperation::setCustomer>(setCustomer);',
            'template <typename Op>',
            'void addSoapHandler(HandlerRegistry &registry, typename Op::Handler handler)', '{',
            '    registry.addSoap(Op::name, [handler](RequestContext &ctx, const OperationArgs &args) {',
            '        return Op::call(handler, ctx, args);', '    });', '}', '']
    return '\n'.join(out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--contract', required=True)
    ap.add_argument('--out', required=True)
    ap.add_argument('--part', choices=['protocol', 'service'], required=True)
    opts = ap.parse_args()
    try:
        c = parse(opts.contract)
    except ContractError as e:
        print(f'velstorgen: {e}', file=sys.stderr)
        return 1
    os.makedirs(opts.out, exist_ok=True)
    files = {}
    if opts.part == 'protocol':
        for header, items in c.headers:
            includes, intro = HEADER_SETUP.get(header, (['"VelstorRecords.h"'], []))
            if all(i['kind'] == 'enum' for i in items):
                files[header] = gen_enums(c, items, intro)
            else:
                files[header] = gen_records(c, items, includes, intro)
        files['VelstorResults.h'] = gen_results(c)
        files['VelstorOperations.cpp'] = gen_operations(c)
        files['VelstorTypes.cpp'] = gen_types(c)
        files['VelstorProxy.h'] = gen_proxy_h(c)
        files['VelstorProxy.cpp'] = gen_proxy_cpp(c)
    else:
        files['SoapHandlerTypes.h'] = gen_service(c)
    for name, text in files.items():
        write(os.path.join(opts.out, name), text)
    return 0


if __name__ == '__main__':
    sys.exit(main())
