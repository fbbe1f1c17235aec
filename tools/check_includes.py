#!/usr/bin/env python3
"""Holds every source file's quoted project includes against the CMake link graph.

A file of target T may include a project header only from T's own folder or from the folder of
a target T links to, directly or through other targets. Every library exports the whole source
root as its include path, so without this check a header-only type could cross a wall with no
link error to show for it.

Usage: check_includes.py BUILD_DIR SOURCE_ROOT
BUILD_DIR holds sf_link_graph.txt, which configuring the project writes
(cmake/SquadfireLinkGraph.cmake). Prints one line per offence and exits 1 if there is any.
"""

import os
import re
import sys

GRAPH_FILE = "sf_link_graph.txt"
SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".hxx", ".inl", ".ipp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


class Target:
    def __init__(self, name, sources, links):
        self.name = name
        self.sources = sources  # paths relative to the source root
        self.links = links  # names of the targets it links directly
        self.folders = sorted({os.path.dirname(path) for path in sources})


def read_graph(build_dir, source_root):
    path = os.path.join(build_dir, GRAPH_FILE)
    if not os.path.isfile(path):
        sys.exit(f"check_includes: no {GRAPH_FILE} in {build_dir}: configure the build first")
    targets = {}
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 5:
                sys.exit(f"check_includes: {path}:{number}: expected 5 tab-separated fields")
            name, _type, target_dir, sources, links = fields
            inside = []
            for source in filter(None, sources.split(";")):
                relative = relative_to(os.path.join(target_dir, source), source_root)
                if relative is not None:
                    inside.append(relative)
            targets[name] = Target(name, inside, [link for link in links.split(";") if link])
    return targets


def relative_to(path, root):
    """The path relative to root, with forward slashes, or None if it lies outside root."""
    relative = os.path.relpath(os.path.normpath(path), root)
    if relative == os.pardir or relative.startswith(os.pardir + os.sep) or os.path.isabs(relative):
        return None
    return relative.replace(os.sep, "/")


def linked_closure(targets, name):
    seen = set()
    pending = [name]
    while pending:
        current = pending.pop()
        if current in seen or current not in targets:
            continue
        seen.add(current)
        pending.extend(targets[current].links)
    return seen


class Ownership:
    """Which targets a file belongs to: the targets that list it, else those of its folder."""

    def __init__(self, targets):
        self.by_file = {}
        self.by_folder = {}
        for target in targets.values():
            for source in target.sources:
                self.by_file.setdefault(source, set()).add(target.name)
            for folder in target.folders:
                self.by_folder.setdefault(folder, set()).add(target.name)

    def owners(self, path):
        return self.by_file.get(path) or self.by_folder.get(os.path.dirname(path), set())


def files_to_check(ownership, source_root, skipped_dir):
    """Every listed source, and every unlisted source file in a folder some target owns."""
    files = set(ownership.by_file)
    for folder in ownership.by_folder:
        absolute = os.path.join(source_root, folder)
        if not os.path.isdir(absolute):
            continue
        for entry in sorted(os.listdir(absolute)):
            if entry.endswith(SOURCE_SUFFIXES) and os.path.isfile(os.path.join(absolute, entry)):
                files.add(f"{folder}/{entry}" if folder else entry)
    return sorted(path for path in files if path.endswith(SOURCE_SUFFIXES)
                  and not is_within(os.path.join(source_root, path), skipped_dir))


def is_within(path, directory):
    return os.path.commonpath([os.path.abspath(path), os.path.abspath(directory)]) == \
        os.path.abspath(directory)


def quoted_includes(absolute_path):
    """(line number, included text) for each quoted include outside a comment."""
    found = []
    in_comment = False
    with open(absolute_path, encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            code = line
            if in_comment:
                end = code.find("*/")
                if end < 0:
                    continue
                code = code[end + 2:]
                in_comment = False
            match = INCLUDE.match(code)
            if match:
                found.append((number, match.group(1)))
            code = re.sub(r"/\*.*?\*/", "", code.split("//", 1)[0])
            if "/*" in code:
                in_comment = True
    return found


def resolve(include, includer, source_root):
    """The included file relative to the source root, the way the compiler looks for a quoted
    include: beside the including file first, then from the root. None if neither exists."""
    for base in (os.path.dirname(os.path.join(source_root, includer)), source_root):
        candidate = os.path.join(base, include)
        if os.path.isfile(candidate):
            return relative_to(candidate, source_root)
    return None


def describe(names):
    return ", ".join(sorted(names))


def check(build_dir, source_root):
    source_root = os.path.abspath(source_root)
    targets = read_graph(build_dir, source_root)
    ownership = Ownership(targets)
    closures = {name: linked_closure(targets, name) for name in targets}
    build_inside = os.path.abspath(build_dir)
    offences = []
    for path in files_to_check(ownership, source_root, build_inside):
        includers = ownership.owners(path)
        for number, include in quoted_includes(os.path.join(source_root, path)):
            header = resolve(include, path, source_root)
            if header is None or is_within(os.path.join(source_root, header), build_inside):
                continue  # not one of ours: an outside package or a generated file
            header_owners = ownership.owners(header)
            folder = os.path.dirname(header) or "."
            if not header_owners:
                offences.append(f'{path}:{number}: includes "{include}" from {folder}, '
                                f"which no target owns")
                continue
            refused = [name for name in includers if not header_owners & closures[name]]
            if refused:
                verb = "does" if len(refused) == 1 else "do"
                offences.append(f'{path}:{number}: includes "{include}" from {folder} '
                                f"({describe(header_owners)}), which {describe(refused)} "
                                f"{verb} not link")
    return offences


def main(argv):
    if len(argv) != 3:
        sys.exit(f"usage: {os.path.basename(argv[0])} BUILD_DIR SOURCE_ROOT")
    offences = check(argv[1], argv[2])
    for offence in offences:
        print(offence)
    if offences:
        print(f"{len(offences)} include(s) cross a wall: link the target that owns the header, "
              f"or move what is shared below both", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
