#!/usr/bin/env python3
"""Puts the spell-check dictionaries the system has into DEST/Dictionaries:
copies of the Hunspell .aff and .dic files and a description "<code>.ini" for
each (UTF-16 LE with a byte-order mark, CR LF lines). Dictionaries the system
lacks are left out; an empty folder is valid (spelling then has no language).

usage: make_dictionaries.py SOURCE_FOLDER STAMP DEST...
"""
import os
import shutil
import sys

# (file code, language name shown to the user)
LANGUAGES = [
    ("en_US", "English (US)"),
    ("de_DE", "Deutsch"),
]
SIGNATURE = "Tarvessa Version 1"


def description(code, name):
    lines = [
        "LanguageName=" + name,
        "DictionaryFormatSignature=" + SIGNATURE,
        "FileNameDictionary=" + code + ".dic",
        "FileNameAffix=" + code + ".aff",
        "FileNameCustomDictionary=" + code + "_custom.txt",
    ]
    return ("\ufeff" + "".join(line + "\r\n" for line in lines)).encode("utf-16-le")


def copy_if_changed(source, target):
    if os.path.exists(target) and os.path.getsize(target) == os.path.getsize(source) \
            and os.path.getmtime(target) >= os.path.getmtime(source):
        return
    shutil.copyfile(source, target)


def main():
    source, stamp, destinations = sys.argv[1], sys.argv[2], sys.argv[3:]
    found = [(code, name) for code, name in LANGUAGES
             if all(os.path.isfile(os.path.join(source, code + ext)) for ext in (".aff", ".dic"))]
    for destination in destinations:
        folder = os.path.join(destination, "Dictionaries")
        os.makedirs(folder, exist_ok=True)
        for code, name in found:
            for ext in (".aff", ".dic"):
                copy_if_changed(os.path.join(source, code + ext), os.path.join(folder, code + ext))
            with open(os.path.join(folder, code + ".ini"), "wb") as out:
                out.write(description(code, name))
    with open(stamp, "w") as out:
        out.write(" ".join(code for code, _ in found) + "\n")
    if not found:
        print("make_dictionaries: no Hunspell dictionaries in " + source + "; spelling has no language")


if __name__ == "__main__":
    main()
