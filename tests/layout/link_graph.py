"""Configures the project into a scratch folder with --graphviz and checks the
link graph of our libraries: no cycle, and no library reaching one of the
layers above it. Usage: link_graph.py CMAKE SOURCE_DIR SCRATCH_DIR"""
import os
import re
import subprocess
import sys

# Library -> libraries it must never reach, directly or through others.
FORBIDDEN = {
    "platform": {"card", "host", "win", "session", "debugger", "protosw", "console", "sim"},
    "card": {"host", "win", "session", "debugger", "protosw", "console", "sim"},
    "host": {"win", "session", "debugger", "protosw", "console", "sim"},
    "win": {"host", "session", "debugger", "protosw", "console", "sim"},
    # The one wait needs no window library: hostcon and hostgdb wait with it too.
    "wait": {"win", "session", "debugger", "protosw", "console", "sim"},
    "session": {"debugger", "protosw", "console"},
    "debugger": {"protosw", "console"},
    "protosw": {"debugger", "console"},
    "protosw_tables": {"platform", "host", "win", "session", "debugger", "protosw", "sim"},
    "monitor": {"win", "session", "debugger", "protosw", "console", "sim"},
    "gdbboard": {"win", "session", "debugger", "protosw", "console", "sim"},
    "gdbrsp": {"platform", "host", "win", "session", "debugger", "protosw", "console", "sim"},
    "sim": {"host", "win", "session", "debugger", "protosw", "console"},
}


def read_graph(dot):
    names, edges = {}, {}
    for line in open(dot, encoding="utf-8"):
        m = re.match(r'\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]+)"', line)
        if m:
            names[m.group(1)] = m.group(2)
            continue
        m = re.match(r'\s*"(node\d+)"\s*->\s*"(node\d+)"', line)
        # A program's edge to itself is how cmake draws a test discovery step.
        if m and m.group(1) != m.group(2):
            edges.setdefault(m.group(1), set()).add(m.group(2))
    return {names[a]: {names[b] for b in bs} for a, bs in edges.items()}, set(names.values())


def find_cycle(graph):
    state, stack = {}, []

    def visit(n):
        state[n] = 1
        stack.append(n)
        for m in sorted(graph.get(n, ())):
            if state.get(m) == 1:
                return stack[stack.index(m):] + [m]
            if m not in state:
                found = visit(m)
                if found:
                    return found
        stack.pop()
        state[n] = 2
        return None

    for n in sorted(graph):
        if n not in state:
            found = visit(n)
            if found:
                return found
    return None


def reach(graph, start):
    seen, todo = set(), [start]
    while todo:
        for m in graph.get(todo.pop(), ()):
            if m not in seen:
                seen.add(m)
                todo.append(m)
    return seen


def main():
    cmake, source, scratch = sys.argv[1:4]
    os.makedirs(scratch, exist_ok=True)
    dot = os.path.join(scratch, "libs.dot")
    subprocess.run([cmake, "-S", source, "-B", scratch, "-DTERNA_BENCH=OFF", "--graphviz=" + dot],
                   check=True, stdout=subprocess.DEVNULL)
    graph, nodes = read_graph(dot)
    failures = []
    cycle = find_cycle(graph)
    if cycle:
        failures.append("link cycle: " + " -> ".join(cycle))
    for lib, banned in FORBIDDEN.items():
        if lib not in nodes:
            failures.append(f"library {lib} is missing from the graph")
            continue
        for bad in sorted(reach(graph, lib) & banned):
            failures.append(f"{lib} links {bad} (directly or through another library)")
    for f in failures:
        print(f)
    if not failures:
        print(f"{len(nodes)} targets, no cycle, every layer links downwards")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
