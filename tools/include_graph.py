#!/usr/bin/env python3
# Prints the include graph of the modules (a module is one .cpp with its .h) of the chosen
# folders and every circle of includes in the sources. Usage: include_graph.py ROOT [lab,menu,screen]
import os, re, sys
root = sys.argv[1]
show = sys.argv[2].split(',') if len(sys.argv) > 2 else ['lab', 'menu', 'screen']
dirs = ['lab', 'menu', 'screen', 'platform', 'viz', 'approx', 'lp', 'setfile', 'base', 'chstool', 'dist']
edges = {}
for d in dirs:
    for f in sorted(os.listdir(os.path.join(root, d))) if os.path.isdir(os.path.join(root, d)) else []:
        if not f.endswith(('.cpp', '.h')): continue
        mod = d + '/' + f.rsplit('.', 1)[0]
        for line in open(os.path.join(root, d, f), encoding='utf-8', errors='replace'):
            m = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
            if not m: continue
            t = m.group(1).rsplit('.', 1)[0]
            if t != mod: edges.setdefault(mod, set()).add(t)
nodes = set(edges) | {t for s in edges.values() for t in s}
index, low, stack, on, comps, n = {}, {}, [], set(), [], [0]
sys.setrecursionlimit(10000)
def sc(v):
    index[v] = low[v] = n[0]; n[0] += 1; stack.append(v); on.add(v)
    for w in edges.get(v, ()):
        if w not in index: sc(w); low[v] = min(low[v], low[w])
        elif w in on: low[v] = min(low[v], index[w])
    if low[v] == index[v]:
        c = []
        while True:
            w = stack.pop(); on.discard(w); c.append(w)
            if w == v: break
        comps.append(c)
for v in sorted(nodes):
    if v not in index: sc(v)
for d in show:
    print('== ' + d)
    for v in sorted(x for x in edges if x.startswith(d + '/')):
        print('  %-24s -> %s' % (v, ' '.join(sorted(edges[v]))))
cyc = [sorted(c) for c in comps if len(c) > 1]
print('== circles of includes:', 'none' if not cyc else '')
for c in cyc: print('  ' + ' <-> '.join(c))
