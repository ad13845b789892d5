#!/usr/bin/env python3
"""Validates debug-info files against the JSON Schema of docs/debug-info.md.

    check_schema.py VORNASM SOURCE_DIR

Assembles every example and a program with macros, repetitions, includes,
local labels, overlapping origins, variables, included binary files and a
-D name with -g in a scratch folder,
validates each debug-info file, checks that documents broken in known ways
are refused, and that the example in docs/debug-info.md is what vornasm
writes for examples/blink.s. Exit status 77 (skipped) when the jsonschema
module is missing (Debian: python3-jsonschema; scripts/setup.sh --tests
installs it).
"""

import copy
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

try:
    import jsonschema
except ImportError:
    print("check_schema: the jsonschema module is missing (apt-get install python3-jsonschema)")
    sys.exit(77)

PROGRAM = {
    "prog.s": """\
        .include "defs.inc"
        .macro push reg, n=1
        move \\n, \\reg
loop\\@:
        subf 1, \\reg
        brnz loop\\@
        .endm
start:
        push r1
        push r2, 5
        .rept 3
        xorb 1, r3
        .endr
        .irp v, 1, 2
        .data
        .short \\v * K
        .text
        .endr
1:      subf 1, r4
        brnz 1b
        .assign N, 1
        .rept 2
        .assign N, N * 3
        .endr
        .incbin "words.bin"
        .org 2
        stop
        .data
        .incbin "bytes.bin", 1, 2
        .org 0x40
text:
        .ascii "ab"
        .p2align 2
        .byte MODE
""",
    "defs.inc": """\
        .set K, 7
        .macro twice
        xorb 1, r5
        xorb 1, r5
        .endm
        twice
""",
}

BINARIES = {
    "words.bin": bytes([1, 0, 0, 0, 2, 0, 0, 0]),
    "bytes.bin": b"xyz",
}


def schema_of(doc_path):
    text = open(doc_path, encoding="utf-8").read()
    block = re.search(r"<!-- schema -->\n```json\n(.*?)\n```", text, re.S)
    if not block:
        sys.exit("check_schema: no schema block in " + doc_path)
    return text, json.loads(block.group(1))


def doc_example(text):
    """The indented block of the example section."""
    section = text.split("## An example", 1)[1]
    lines = []
    for line in section.split("\n")[1:]:
        if line.startswith("    ") or (line == "" and lines and not lines[-1] == ""):
            lines.append(line[4:])
        elif lines:
            break
    while lines and lines[-1] == "":
        lines.pop()
    return "\n".join(lines) + "\n"


def main():
    vornasm, root = sys.argv[1], sys.argv[2]
    text, schema = schema_of(os.path.join(root, "docs", "debug-info.md"))
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    failures = 0
    checked = 0
    with tempfile.TemporaryDirectory() as work:
        shutil.copytree(os.path.join(root, "examples"), os.path.join(work, "examples"))
        for name, body in PROGRAM.items():
            with open(os.path.join(work, name), "w") as f:
                f.write(body)
        for name, body in BINARIES.items():
            with open(os.path.join(work, name), "wb") as f:
                f.write(body)
        runs = [["examples/" + n] for n in sorted(os.listdir(os.path.join(work, "examples"))) if n.endswith(".s")]
        runs.append(["-D", "MODE=3", "prog.s"])
        documents = {}
        for args in runs:
            source = args[-1]
            r = subprocess.run([vornasm, "-q", "-g"] + args, cwd=work, capture_output=True, text=True)
            if r.returncode != 0:
                print(f"FAIL {source}: vornasm exit status {r.returncode}\n{r.stdout}{r.stderr}")
                failures += 1
                continue
            path = os.path.join(work, source[: source.rfind(".")] + ".dbg.json")
            raw = open(path, encoding="utf-8").read()
            doc = json.loads(raw)
            documents[source] = (doc, raw)
            errors = sorted(validator.iter_errors(doc), key=str)
            for e in errors:
                print(f"FAIL {source}: {list(e.absolute_path)}: {e.message}")
            failures += bool(errors)
            checked += 1
        # The program has what the schema is about.
        prog = documents.get("prog.s", ({}, ""))[0]
        kinds = {s["kind"] for s in prog.get("symbols", [])}
        for kind in ("label", "local", "constant", "define", "macro", "variable"):
            if kind not in kinds:
                print(f"FAIL prog.s: no symbol of kind {kind}")
                failures += 1
        if not any(e["kind"] == "repetition" for e in prog.get("expansions", [])):
            print("FAIL prog.s: no repetition")
            failures += 1
        paths = [f["path"] for f in prog.get("files", [])]
        included = [entry for entry in prog.get("lines", []) if len(entry) == 10]
        if sorted(paths[entry[8]] for entry in included) != ["bytes.bin", "words.bin"]:
            print(f"FAIL prog.s: the .incbin entries do not name both binary files: {included}")
            failures += 1
        # Broken documents are refused.
        base = prog
        if not base:
            sys.exit(f"debug_info_schema: 0 passed, {failures} failed")
        broken = {
            "no lines": lambda d: d.pop("lines"),
            "version 2": lambda d: d.update(version=2),
            "a line entry of 7 values": lambda d: d["lines"][0].pop(),
            "memory 'code'": lambda d: d["lines"][0].__setitem__(0, "code"),
            "an address past the memory": lambda d: d["lines"][0].__setitem__(1, 65536),
            "a digest in capitals": lambda d: d["files"][0].update(sha256=d["files"][0]["sha256"].upper()),
            "a constant with a memory": lambda d: next(s for s in d["symbols"] if s["kind"] == "constant")
            .update(memory="text"),
            "an unknown symbol kind": lambda d: d["symbols"][0].update(kind="variable?"),
            "a local label without its written name": lambda d: next(s for s in d["symbols"] if s["kind"] == "local")
            .pop("written"),
            "a global label with a written name": lambda d: next(s for s in d["symbols"] if s["kind"] == "label")
            .update(written="x"),
            "an expansion without parent": lambda d: d["expansions"][0].pop("parent"),
            "a variable without assignments": lambda d: next(s for s in d["symbols"] if s["kind"] == "variable")
            .pop("assignments"),
            "a constant with assignments": lambda d: next(s for s in d["symbols"] if s["kind"] == "constant")
            .update(assignments=[{"file": 0, "line": 1, "value": 0}]),
            "a line entry of 9 values": lambda d: next(e for e in d["lines"] if len(e) == 10).pop(),
            "a negative incbin offset": lambda d: next(e for e in d["lines"] if len(e) == 10).__setitem__(9, -1),
        }
        for what, damage in broken.items():
            d = copy.deepcopy(base)
            damage(d)
            if validator.is_valid(d):
                print(f"FAIL the schema takes a document with {what}")
                failures += 1
            checked += 1
        # The example of the documentation is the real file.
        raw = documents.get("examples/blink.s", ({}, ""))[1]
        if doc_example(text) != raw:
            print("FAIL docs/debug-info.md: the example is not what vornasm -g examples/blink.s writes:\n" + raw)
            failures += 1
        checked += 1
    print(f"debug_info_schema: {checked - failures} passed, {failures} failed")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
