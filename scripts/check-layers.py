#!/usr/bin/env python3
"""Lists every include of app/ that points up the layers, and every header of
the institution and its documents that is not named after the main class it
holds (see app/README.md). Usage: check-layers.py [REPO]; exits 1 when there
is one."""
import os
import re
import sys

root = os.path.join(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'app')
rank = {'core': 0, 'l10n': 0, 'kit': 1, 'merchant': 2, 'personal': 2, 'institution': 2, 'documents': 2,
        'seller': 2, 'shell': 3}
modules = {d for d, r in rank.items() if r == 2}
# The modules a module may build on: institution documents sit on the
# institution's records; the cash register sells over the shop's and the
# institution's data.
builds_on = {'documents': {'institution'}, 'seller': {'merchant', 'institution', 'documents'}}
# The folders whose headers are named after their main class, the class
# prefix `Institution` (or `Inst`) written `inst_`; a header that declares
# functions outside a class is named after what they share, unchecked.
named_after_class = {'institution', 'documents'}
declared = re.compile(r'^(?:class|struct) ([A-Z]\w*)(?: final)?(?: :.*| \{.*)?$', re.M)
free_function = re.compile(r'^[A-Za-z][\w:<>,*& ]* \w+\(', re.M)
include = re.compile(r'^\s*#\s*include\s+([<"])([^">]+)[">]', re.M)
widgets = re.compile(r'^Q(Widget|Dialog|Label|PushButton|LineEdit|Layout|BoxLayout|VBoxLayout|HBoxLayout|'
                     r'StyledItemDelegate|Application|AbstractButton|Frame|ScrollArea|TableView|ListView)$|^QtWidgets')
faults = []
for folder, _, names in os.walk(root):
    for name in names:
        if not name.endswith(('.h', '.cpp')):
            continue
        path = os.path.relpath(os.path.join(folder, name), root)
        parts = path.split(os.sep)
        top = parts[0]
        if top not in rank:
            continue
        rules = top in ('core', 'l10n') or (top in modules and len(parts) == 2)
        with open(os.path.join(folder, name), encoding='utf-8') as source:
            text = source.read()
        if top in named_after_class and name.endswith('.h'):
            classes = declared.findall(text)
            stem = name[:-2]
            shown = [re.sub(r'(?<=[a-z0-9])(?=[A-Z])', '_', re.sub(r'^Institution', 'Inst', c)).lower() for c in classes]
            if classes and stem not in shown and not free_function.search(text):
                faults.append(f'{path}: named after none of its classes ({", ".join(classes)})')
        for kind, target in include.findall(text):
            if kind == '<':
                if rules and widgets.match(target):
                    faults.append(f'{path}: <{target}> (records and rules keep no widgets)')
                continue
            aim = target.split('/')[0]
            if aim not in rank:
                continue
            if rank[aim] > rank[top] or (aim in modules and top in modules and aim != top
                                           and aim not in builds_on.get(top, set())):
                faults.append(f'{path}: "{target}" points up')
            elif rules and top in modules and target.startswith(top + '/screens/'):
                faults.append(f'{path}: "{target}" (rules include no screens)')
for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
