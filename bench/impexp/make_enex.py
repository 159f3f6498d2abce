#!/usr/bin/env python3
"""Writes an Evernote export file of N notes (default 5,000) for the import
benchmark: titles, dates, tags and a few formatted paragraphs of about 1 KB
per note. Usage: make_enex.py OUTPUT [N]"""
import random
import sys

WORDS = ("meeting notes budget travel garden recipe invoice project reminder "
         "library summer winter coffee letter review draft market station "
         "family doctor school music report quarterly backup weekend").split()


def paragraph(rng, words):
    return " ".join(rng.choice(WORDS) for _ in range(words)).capitalize() + "."


def note(rng, n):
    parts = ["<div>%s</div>" % paragraph(rng, 18) for _ in range(4)]
    parts.insert(1, "<div><b>%s</b> <i>%s</i></div>" % (paragraph(rng, 3), paragraph(rng, 5)))
    parts.append("<ul><li>%s</li><li>%s</li></ul>" % (paragraph(rng, 4), paragraph(rng, 4)))
    body = "".join(parts)
    return ("  <note>\n    <title>Note %d %s</title>\n"
            "    <created>20240206T%02d%02d00Z</created>\n"
            "    <updated>20240207T%02d%02d00Z</updated>\n"
            "    <tag>%s</tag>\n"
            "    <content><![CDATA[<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
            "<!DOCTYPE en-note SYSTEM \"http://xml.evernote.com/pub/enml2.dtd\"><en-note>%s</en-note>]]></content>\n"
            "  </note>\n") % (n, rng.choice(WORDS), n % 24, n % 60, n % 24, n % 60, rng.choice(WORDS), body)


def main():
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 5000
    rng = random.Random(20061)
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<!DOCTYPE en-export SYSTEM "http://xml.evernote.com/pub/evernote-export4.dtd">\n'
                '<en-export export-date="20240206T182025Z" application="Evernote" version="10.74.1">\n')
        for n in range(1, count + 1):
            f.write(note(rng, n))
        f.write("</en-export>\n")


if __name__ == "__main__":
    main()
