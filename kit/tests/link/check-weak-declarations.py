#!/usr/bin/env python3
"""Fails when a kit source file declares weak a function the shipped library
defines: what a module calls is linked, so such a declaration only hides a
missing link. Names in weak-declared.txt are the exceptions; one listed that
is no longer declared weak fails the check too, so the list only shrinks.
Usage: check-weak-declarations.py <libzurtkit.so> <kit source folder>"""
import pathlib
import re
import subprocess
import sys

library, source = sys.argv[1], pathlib.Path(sys.argv[2]).resolve()
here = pathlib.Path(__file__).resolve().parent
allowed = {l.split()[0] for l in (here / 'weak-declared.txt').read_text().splitlines() if l.strip()}
symbols = subprocess.run(['nm', '-C', '--defined-only', library], check=True, capture_output=True,
                         text=True).stdout.splitlines()
defined = set()
for line in symbols:
    parts = line.split(' ', 2)
    if len(parts) == 3 and parts[1] in 'TtWi':
        name = parts[2].split('(')[0]
        defined.add(name.split('::')[-1])

attribute = r'__attribute__\(\(weak\)\)'
declared = {}
for path in sorted(source.rglob('*')):
    if path.suffix not in ('.h', '.cpp') or {'tests', 'fuzz', 'bench'} & set(path.relative_to(source).parts):
        continue
    # Comments are blanked (their length kept, so positions and line
    # numbers stay): a ';' or a call-like word in a comment must not be
    # taken for code.
    text = re.sub(r'//[^\n]*|/\*.*?\*/', lambda c: re.sub(r'[^\n]', ' ', c.group(0)),
                  path.read_text(errors='replace'), flags=re.S)
    macros = re.findall(r'^\s*#\s*define\s+(\w+)\s+' + attribute + r'\s*$', text, re.M)
    marker = re.compile(attribute + ''.join(r'|\b%s\b' % m for m in macros))
    # A function-like macro that declares weak its argument, applied to the
    # entries of a list macro: LIST(X, L) with L(name) entries, or X(name).
    for macro in re.findall(r'^\s*#\s*define\s+(\w+)\(\w+\)[^\n]*' + attribute, text, re.M):
        for use in re.finditer(r'^[ \t]*%s\(\s*(\w+)\s*\)' % macro, text, re.M):
            line = text.count('\n', 0, use.start()) + 1
            declared.setdefault(use.group(1), f'{path}:{line}')
        for use in re.finditer(r'^(\w+)\(([\w, ]*\b%s\b[\w, ]*)\)' % macro, text, re.M):
            position = [a.strip() for a in use.group(2).split(',')].index(macro)
            head = re.search(r'#\s*define\s+%s\(([\w, ]*)\)' % use.group(1), text)
            slot = [a.strip() for a in head.group(1).split(',')][position] if head else macro
            for name in re.findall(r'\b%s\((\w+)\)' % slot, text):
                declared.setdefault(name, f'{path}')
    for m in marker.finditer(text):
        start = text.rfind('\n', 0, m.start()) + 1
        if re.match(r'\s*#', text[start:m.start()]):
            continue
        head = max(text.rfind(c, 0, m.start()) for c in ';{}')
        body = re.sub(r'//[^\n]*|^\s*#[^\n]*$', '', text[head + 1:m.start()], flags=re.M)
        call = re.search(r'(\w+)\s*\(', body)
        if call:
            line = text.count('\n', 0, m.start()) + 1
            declared.setdefault(call.group(1), f'{path}:{line}')

failed = False
wrong = sorted(n for n in declared if n in defined and n not in allowed)
if wrong:
    failed = True
    print('declared weak although the library defines them:')
    for n in wrong:
        print(f'  {n}  ({declared[n]})')
stale = sorted(n for n in allowed if not (n in declared and n in defined))
if stale:
    failed = True
    print('listed in weak-declared.txt but no longer declared weak (strike them):')
    for n in stale:
        print(f'  {n}')
sys.exit(1 if failed else 0)
