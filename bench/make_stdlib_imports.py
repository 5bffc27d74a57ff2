#!/usr/bin/env python3
"""Writes the import graph of the Python standard library as an edge list for loopfinder-names:
one line `a -> b` for each standard-library module a that imports module b anywhere in its
source (inside functions too). Packages count as modules; `from p import x` imports p, and
p.x where that is a module. Test packages and site-packages are left out.

A real graph with many cycles: Python 3.11 on Debian 12 gives 782 modules, 3,614 edges and a
strongly connected group of 213 modules.

Usage: bench/make_stdlib_imports.py [STDLIB_FOLDER] > stdlib.txt
"""
import ast
import os
import sys
import sysconfig


def modules_under(root):
    """Module name -> (source path, whether it is a package's __init__)."""
    modules = {}
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in ("site-packages", "dist-packages", "__pycache__")
                         and not d.startswith("test"))
        rel = os.path.relpath(folder, root)
        if rel != "." and not os.path.exists(os.path.join(folder, "__init__.py")):
            dirs[:] = []
            continue
        package = [] if rel == "." else rel.split(os.sep)
        for name in sorted(f for f in files if f.endswith(".py")):
            stem = name[:-3]
            parts = package if stem == "__init__" else package + [stem]
            if parts:
                modules[".".join(parts)] = (os.path.join(folder, name), stem == "__init__")
    return modules


def imported_names(tree, package):
    for node in ast.walk(tree):
        if isinstance(node, ast.Import):
            yield from (alias.name for alias in node.names)
        elif isinstance(node, ast.ImportFrom):
            anchor = package.split(".") if package else []
            if node.level > 1:
                anchor = anchor[: len(anchor) - (node.level - 1)]
            base = ".".join((anchor if node.level else []) + ([node.module] if node.module else []))
            yield base
            yield from (f"{base}.{alias.name}" if base else alias.name for alias in node.names)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else sysconfig.get_paths()["stdlib"]
    modules = modules_under(root)
    edges = set()
    for module, (path, is_package) in modules.items():
        try:
            with open(path, "rb") as source:
                tree = ast.parse(source.read(), path)
        except (SyntaxError, ValueError):
            continue
        package = module if is_package else module.rpartition(".")[0]
        for name in imported_names(tree, package):
            while name and name not in modules:  # a name imported from a module
                name = name.rpartition(".")[0]
            if name and name != module:
                edges.add((module, name))
    for a, b in sorted(edges):
        print(f"{a} -> {b}")


if __name__ == "__main__":
    main()
