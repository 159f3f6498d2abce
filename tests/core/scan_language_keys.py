#!/usr/bin/env python3
"""Lists the language keys the program's code asks for, for the test that
checks them against the built-in English module.

A key is a wide literal in Shared/ or app/ (.cpp and .h):
- every literal shaped like a key of several parts ("MENU_ITEM_NEW"),
  except the names below that are no language keys;
- a one-word literal ("YES") passed straight to a text lookup (a call whose
  name ends in "Text", or GetString with the key alone), or written on a line
  that also holds a key of several parts (a table of keys);
- keys built at run time from the sample tree's table: a prefix and the
  entry's name, with the copy number appended for the numbered ones.

Writes one C++ initializer per key, {L"KEY", "path:line"}, sorted by key.

usage: scan_language_keys.py SOURCE_ROOT OUTPUT_FILE
"""
import os
import re
import sys

SCANNED_FOLDERS = ("Shared", "app")

# Literals shaped like keys that name other things.
NOT_KEYS = {
    "GLOBAL_SEARCH_HASH",      # a registry value
    "MSH_SCROLL_LINES_MSG",    # a registered window message
    "PROCESSOR_ARCHITECTURE",  # an environment variable
    "QM_CLOCK_FILE",           # environment variables of test runs
    "QM_DATA_WRITE_FAULT",
    "QM_FILE_DIALOG_ANSWERS",
    "QM_UPDATE_CHECK_URL",
}

# The sample tree of the first-launch wizard: captions are the prefix plus the
# entry's name; flagged entries are literal texts or numbered keys.
SAMPLE_FILE = "app/model/DataCenterSample.cpp"
SAMPLE_PREFIX = "WIZARDDLG_SAMPLE_TREE_ITEM_"
SAMPLE_ROW = re.compile(r'\{\s*\d+\s*,\s*L"([^"]*)"\s*,\s*\d+\s*,\s*([^,}]+),\s*\d+\s*\}')
SAMPLE_COPIES = re.compile(r"kNumberedCopies\s*=\s*(\d+)")

LITERAL = re.compile(r'L"([A-Z][A-Z0-9_]*)"')
MULTI_PART = re.compile(r"^[A-Z][A-Z0-9]*(?:_[A-Z0-9]+)+$")
ONE_WORD = re.compile(r"^[A-Z][A-Z0-9]+$")
LOOKUP_CALL = re.compile(r'(?:\w*Text\s*\((?:[^()"]*,\s*)?|GetString\s*\(\s*)L"([A-Z][A-Z0-9]+)"\s*\)')


def scan_line(line):
    """The keys of one line of code."""
    literals = LITERAL.findall(line)
    multi = [k for k in literals if MULTI_PART.match(k) and k not in NOT_KEYS]
    keys = set(multi)
    keys.update(LOOKUP_CALL.findall(line))
    if multi:
        keys.update(k for k in literals if ONE_WORD.match(k))
    return keys


def scan_samples(text, relative, found):
    if SAMPLE_PREFIX not in text:
        raise SystemExit("%s: the sample key prefix %s is gone; update %s" % (relative, SAMPLE_PREFIX, __file__))
    copies = SAMPLE_COPIES.search(text)
    if copies is None:
        raise SystemExit("%s: kNumberedCopies is gone; update %s" % (relative, __file__))
    rows = 0
    for number, line in enumerate(text.splitlines(), 1):
        for name, flags in SAMPLE_ROW.findall(line):
            rows += 1
            if "kLiteral" in flags:
                continue
            if "kKeyNumbered" in flags:
                for n in range(1, int(copies.group(1)) + 1):
                    found.setdefault("%s%s%d" % (SAMPLE_PREFIX, name, n), "%s:%d" % (relative, number))
            else:
                found.setdefault(SAMPLE_PREFIX + name, "%s:%d" % (relative, number))
    if rows == 0:
        raise SystemExit("%s: no sample rows found; update %s" % (relative, __file__))


def scan(root):
    found = {}
    for folder in SCANNED_FOLDERS:
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(base, name)
                relative = os.path.relpath(path, root).replace(os.sep, "/")
                with open(path, encoding="utf-8", errors="replace") as source:
                    text = source.read()
                if relative == SAMPLE_FILE:
                    scan_samples(text, relative, found)
                for number, line in enumerate(text.splitlines(), 1):
                    if line.lstrip().startswith("//") or (relative == SAMPLE_FILE and SAMPLE_ROW.search(line)):
                        continue
                    for key in scan_line(line):
                        found.setdefault(key, "%s:%d" % (relative, number))
    return found


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    found = scan(argv[1])
    lines = ['{L"%s", "%s"},\n' % (key, found[key]) for key in sorted(found)]
    os.makedirs(os.path.dirname(os.path.abspath(argv[2])), exist_ok=True)
    with open(argv[2], "w", encoding="utf-8") as out:
        out.write("// Written by scan_language_keys.py; do not edit.\n")
        out.writelines(lines)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
