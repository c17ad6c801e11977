#!/usr/bin/env python3
"""Writes the C++ header of an automation interface from its member list:
the interface (a struct of pure virtual members deriving from IDispatch),
its interface identifier and its one member table, whose thunks call the
interface's members. Every caller (Invoke, the Lua binding, event firing)
reads that table, so what a script sees is what the interface declares.

The member list, one line each ('#' starts a comment):

    interface ITestCalc {5B1C0E2A-6D44-4E7B-9A51-2C3D4E5F6071}
    propget Value 0 -> I4
    propput Value 0 (I4 value)
    method  Scale 2 (R8 factor, [optional] I4 times) -> R8
    method  Split 3 (BSTR text, [out] BSTR head) -> I4

A line may open with what the member does beyond the object's own state,
which hosts that keep members from untrusted callers read:

    [writes_file] method  SaveFile 7 (BSTR file_name)
    [loads_code]  method  CreatePlugin 8 (BSTR progid) -> I4

Dispatch identifiers follow the type library's order. Types: I2, I4, R4,
R8, BOOL, DATE, BSTR, VARIANT, DISPATCH, UNKNOWN. An optional argument
arrives as a VARIANT (VT_ERROR with DISP_E_PARAMNOTFOUND when left out),
whatever its declared type; an [out] argument as a pointer; the result
as a last pointer argument. Members are named get_X, put_X and X.

usage: make_member_table.py <members file> <header to write>"""
import re
import sys

TYPES = {
    # name: (VARTYPE, C++ type, VARIANT field)
    'I2': ('VT_I2', 'std::int16_t', 'iVal'),
    'I4': ('VT_I4', 'std::int32_t', 'lVal'),
    'R4': ('VT_R4', 'float', 'fltVal'),
    'R8': ('VT_R8', 'double', 'dblVal'),
    'BOOL': ('VT_BOOL', 'VARIANT_BOOL', 'boolVal'),
    'DATE': ('VT_DATE', 'DATE', 'date'),
    'BSTR': ('VT_BSTR', 'BSTR', 'bstrVal'),
    'VARIANT': ('VT_VARIANT', 'VARIANT', None),
    'DISPATCH': ('VT_DISPATCH', 'IDispatch *', 'pdispVal'),
    'UNKNOWN': ('VT_UNKNOWN', 'IUnknown *', 'punkVal'),
}
KINDS = {'propget': 'DISPATCH_PROPERTYGET', 'propput': 'DISPATCH_PROPERTYPUT', 'method': 'DISPATCH_METHOD'}
EFFECTS = {'writes_file': 'kLcAuWritesFile', 'loads_code': 'kLcAuLoadsCode'}
LINE = re.compile(r'^((?:\[\w+\]\s*)*)(propget|propput|method)\s+(\w+)\s+(-?\d+)\s*(?:\((.*)\))?\s*(?:->\s*(\w+))?\s*$')
GUID = re.compile(r'^\{([0-9A-Fa-f]{8})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{12})\}$')


def fail(where, message):
    sys.exit('%s: %s' % (where, message))


def guid_init(text, where):
    m = GUID.match(text)
    if not m:
        fail(where, 'bad interface identifier ' + text)
    d4 = m.group(4) + m.group(5)
    return '{0x%s, 0x%s, 0x%s, {%s}}' % (m.group(1), m.group(2), m.group(3),
                                       ', '.join('0x' + d4[i:i + 2] for i in range(0, 16, 2)))


def parse(path):
    name, iid, members = None, None, []
    for number, raw in enumerate(open(path, encoding='utf-8'), 1):
        where = '%s:%d' % (path, number)
        line = raw.split('#', 1)[0].strip()
        if not line:
            continue
        if line.startswith('interface '):
            parts = line.split()
            if len(parts) != 3:
                fail(where, 'expected: interface <name> {iid}')
            name, iid = parts[1], guid_init(parts[2], where)
            continue
        m = LINE.match(line)
        if not m:
            fail(where, 'cannot read: ' + line)
        effects, kind, member, dispid, args, result = m.groups()
        effects = re.findall(r'\[(\w+)\]', effects)
        for effect in effects:
            if effect not in EFFECTS:
                fail(where, 'unknown effect [%s]' % effect)
        params = []
        for arg in filter(None, (a.strip() for a in (args or '').split(','))):
            am = re.match(r'^((?:\[(?:out|optional|in)\]\s*)*)(\w+)\s+(\w+)$', arg)
            if not am or am.group(2) not in TYPES:
                fail(where, 'bad argument: ' + arg)
            flags = set(re.findall(r'\[(\w+)\]', am.group(1)))
            params.append((am.group(3), am.group(2), flags))
        if result and result not in TYPES:
            fail(where, 'bad result type: ' + result)
        if kind == 'propput' and (result or len(params) < 1):
            fail(where, 'a put takes its value as its last argument and has no result')
        members.append((kind, member, int(dispid), params, result, effects))
    if not name:
        fail(path, 'no interface line')
    return name, iid, members


def method_name(kind, member):
    return {'propget': 'get_', 'propput': 'put_', 'method': ''}[kind] + member


def cpp_param(ptype, flags, pname):
    ctype = 'VARIANT' if 'optional' in flags else TYPES[ptype][1]
    if 'out' in flags:
        return '%s *%s' % (ctype.rstrip(' *') + (' *' if ctype.endswith('*') else ''), pname)
    return '%s%s%s' % (ctype, '' if ctype.endswith('*') else ' ', pname)


def arg_expr(i, ptype, flags):
    field = None if 'optional' in flags else TYPES[ptype][2]
    ref = 'a[%d]' % i if field is None else 'a[%d].%s' % (i, field)
    return '&' + ref if 'out' in flags else ref


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    name, iid, members = parse(sys.argv[1])
    out = []
    w = out.append
    w('// Generated by make_member_table.py from %s; do not edit.' % sys.argv[1].rsplit('/', 1)[-1])
    w('#pragma once')
    w('')
    w('#include "dispatch/LcAuMemberTable.h"')
    w('')
    w('constexpr IID IID_%s = %s;' % (name, iid))
    w('')
    w('struct %s : IDispatch' % name)
    w('{')
    for kind, member, dispid, params, result, effects in members:
        args = [cpp_param(t, f, n) for n, t, f in params]
        if result:
            args.append(cpp_param(result, {'out'}, 'result'))
        w('    virtual HRESULT %s(%s) = 0;' % (method_name(kind, member), ', '.join(args)))
    w('};')
    w('')
    for index, (kind, member, dispid, params, result, effects) in enumerate(members):
        if params:
            rows = []
            for n, t, f in params:
                flag = ' | '.join(['kLcAuIn'] * ('out' not in f or 'in' in f) + ['kLcAuOut'] * ('out' in f) +
                                  ['kLcAuOptional'] * ('optional' in f))
                rows.append('{"%s", %s, %s}' % (n, TYPES[t][0], flag))
            w('inline const LcAuParam k%sParams%d[] = {%s};' % (name, index, ', '.join(rows)))
    w('')
    w('inline const LcAuMember k%sMembers[] = {' % name)
    for index, (kind, member, dispid, params, result, effects) in enumerate(members):
        args = [arg_expr(i, t, f) for i, (n, t, f) in enumerate(params)]
        if result:
            field = TYPES[result][2]
            args.append('a.Result()' if field is None else '&a.Result()->' + field)
        w('    {"%s", %d, %s, %s, %s, %d,' % (member, dispid, KINDS[kind], TYPES[result][0] if result else 'VT_EMPTY',
                                           'k%sParams%d' % (name, index) if params else 'nullptr', len(params)))
        # A member with neither arguments nor result leaves the argument list
        # unnamed (no unused parameter).
        w('     [](IDispatch *o, LcAuArgs &%s) { return static_cast<%s *>(o)->%s(%s); }%s},' %
          ('a' if args else '', name, method_name(kind, member), ', '.join(args),
           ', ' + ' | '.join(EFFECTS[e] for e in effects) if effects else ''))
    w('};')
    w('')
    w('inline const LcAuMemberTable k%sTable("%s", IID_%s, k%sMembers);' % (name, name, name, name))
    with open(sys.argv[2], 'w', encoding='utf-8') as f:
        f.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
