"""Configures the project into a scratch folder with --graphviz and checks the
link graph of our libraries: no cycle, and no library reaching one of the
layers above it. Then the #include lines of every library's and program's
sources (from CMake's file API): a header of ours is included only by the
library that owns it or by one that links it, directly or through others,
so that a layer cannot reach above itself through a header either; and only
the terminal presenter includes curses.
Usage: link_graph.py CMAKE SOURCE_DIR SCRATCH_DIR"""
import glob
import json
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
    "gdbrsp": {"host", "win", "session", "debugger", "protosw", "console", "sim"},
    "sim": {"host", "win", "session", "debugger", "protosw", "console"},
    "download": {"host", "win", "session", "debugger", "protosw", "console", "sim"},
}

# Folders whose targets are checks, not layers: they include what they test.
NOT_LAYERS = ("tests/", "bench/", "fuzz/")
# The one file that talks to curses; everything else draws into the cell screen.
CURSES_FILE = "platform/terminal.cpp"
CURSES_HEADERS = re.compile(r"^(n?curses\w*|ncursesw/.*|term|panel|menu|form)\.h$")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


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


def read_sources(scratch, source):
    """Target name -> its source files (paths relative to the source tree)."""
    replies = glob.glob(os.path.join(scratch, ".cmake", "api", "v1", "reply", "codemodel-v2-*.json"))
    if not replies:
        return None
    reply_dir = os.path.dirname(replies[0])
    model = json.load(open(replies[0], encoding="utf-8"))
    sources = {}
    for config in model["configurations"][:1]:
        for ref in config["targets"]:
            target = json.load(open(os.path.join(reply_dir, ref["jsonFile"]), encoding="utf-8"))
            files = []
            for src in target.get("sources", []):
                if src.get("isGenerated"):
                    continue
                path = src["path"]
                if os.path.isabs(path):
                    path = os.path.relpath(path, source)
                if not path.startswith("..") and os.path.isfile(os.path.join(source, path)):
                    files.append(path.replace(os.sep, "/"))
            sources[target["name"]] = files
    return sources


def header_owners(sources):
    """Header's folder -> targets with sources there; a header beside a
    source (x.h, x.cpp) belongs to that source's target alone."""
    by_folder, by_stem = {}, {}
    for name, files in sources.items():
        for f in files:
            if f.startswith(NOT_LAYERS):
                continue
            by_folder.setdefault(os.path.dirname(f), set()).add(name)
            by_stem.setdefault(os.path.splitext(f)[0], set()).add(name)
    def owners(header):
        stem = os.path.splitext(header)[0]
        return by_stem.get(stem) or by_folder.get(os.path.dirname(header), set())
    return owners


def check_includes(graph, sources, source):
    failures = []
    owners = header_owners(sources)
    for name, files in sorted(sources.items()):
        if all(f.startswith(NOT_LAYERS) for f in files):
            continue
        allowed = reach(graph, name) | {name}
        for f in files:
            if f.startswith(NOT_LAYERS):
                continue
            for line in open(os.path.join(source, f), encoding="utf-8", errors="replace"):
                m = INCLUDE.match(line)
                if not m:
                    continue
                quote, header = m.groups()
                if quote == "<":
                    if CURSES_HEADERS.match(header) and f != CURSES_FILE:
                        failures.append(f"{f} includes <{header}>: only {CURSES_FILE} talks to curses")
                    continue
                if not os.path.exists(os.path.join(source, header)):
                    continue  # beside the file, or generated
                own = owners(header)
                if own and not own & allowed:
                    failures.append(f"{f} ({name}) includes {header} of {', '.join(sorted(own))}, "
                                    "which it does not link")
    return failures


def main():
    cmake, source, scratch = sys.argv[1:4]
    os.makedirs(scratch, exist_ok=True)
    query = os.path.join(scratch, ".cmake", "api", "v1", "query")
    os.makedirs(query, exist_ok=True)
    open(os.path.join(query, "codemodel-v2"), "w").close()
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
    sources = read_sources(scratch, source)
    if sources is None:
        failures.append("cmake wrote no code model: the #include lines were not checked")
    else:
        failures += check_includes(graph, sources, source)
    for f in failures:
        print(f)
    if not failures:
        print(f"{len(nodes)} targets, no cycle, every layer links downwards and includes only what it links")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
