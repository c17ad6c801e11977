#!/usr/bin/env python3
"""Lists kit exports whose weak declarations differ from another
declaration or definition of the same name.

The kit's exports are extern "C": a weak declaration whose parameters
differ from the definition in another module links silently and corrupts
memory at run time. This script collects every LI_EXPORT declaration and
definition under kit/src, resolves simple typedef aliases (LtView and
_LtView *, LtFloat and double, arrays and pointers) and prints each name
that has a weak declaration and more than one form. Exit status 1 when it
finds one.
"""
import collections
import os
import re
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'kit', 'src')
IGNORED = {'const', 'struct', 'enum'}


def sources():
    for folder, _, files in os.walk(ROOT):
        for name in files:
            if name.endswith(('.h', '.cpp')):
                path = os.path.join(folder, name)
                with open(path, errors='replace') as f:
                    yield path, re.sub(r'//[^\n]*', '', f.read())


def code(text):
    # Macro bodies are not declarations.
    return re.sub(r'#define(?:[^\n]*\\\n)*[^\n]*', '', text)


def main():
    texts = list(sources())
    aliases = {}
    weak_macros = set()
    for _, text in texts:
        for m in re.finditer(r'typedef\s+(?:struct\s+)?([\w\s]+?)\s*(\*?)\s*(\w+)\s*;', text):
            base, star, name = m.groups()
            if base.strip() != name:
                aliases[name] = (base.strip().split()[-1], star)
        for m in re.finditer(r'#define\s+(\w+)\s+__attribute__\(\(weak\)\)', text):
            weak_macros.add(m.group(1))

    def resolve(token_list):
        out = []
        for token in token_list:
            seen = 0
            while token in aliases and seen < 8:
                base, star = aliases[token]
                token = base
                if star:
                    out.append(token)
                    out.append('*')
                    token = None
                    break
                seen += 1
            if token:
                out.append(token)
        return out

    def form(params):
        params = params.strip()
        if params in ('', 'void'):
            return ()
        result = []
        for param in params.split(','):
            param = re.sub(r'=.*', '', param).strip()
            param = re.sub(r'(\w+)\s*\[\s*\w*\s*\]', r'* \1', param)
            tokens = [t for t in re.findall(r'\w+|\*|&|\.\.\.', param) if t not in IGNORED]
            words = [t for t in tokens if re.match(r'\w', t)]
            # The last word is the parameter's name when a type precedes it.
            if len(words) >= 2 and re.match(r'\w', tokens[-1]):
                tokens = tokens[:-1]
            result.append(' '.join(resolve(tokens)))
        return tuple(result)

    def ret(text):
        tokens = [t for t in re.findall(r'\w+|\*', text) if t not in IGNORED]
        return ' '.join(resolve(tokens))

    found = collections.defaultdict(list)
    pattern = re.compile(r'LI_EXPORT\s+([\w\s\*]*?)\b(\w+)\s*\(([^;{()]*)\)\s*(\w*)\s*(__attribute__\(\(weak\)\))?\s*[;{]')
    for path, text in texts:
        for m in pattern.finditer(code(text)):
            result, name, params, macro, attribute = m.groups()
            weak = bool(attribute) or macro in weak_macros
            found[name].append((path, ret(result), form(params), weak))

    mismatches = 0
    for name, entries in sorted(found.items()):
        if not any(weak for *_, weak in entries):
            continue
        forms = {(r, p) for _, r, p, _ in entries}
        if len(forms) > 1:
            mismatches += 1
            print(name)
            for path, r, p, weak in entries:
                print('   %s %s | %s | %s' % ('weak' if weak else '    ', os.path.relpath(path, ROOT), r,
                                             ', '.join(p)))
    return 1 if mismatches else 0


if __name__ == '__main__':
    sys.exit(main())
