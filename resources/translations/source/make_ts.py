#!/usr/bin/env python3
"""Writes the contexts "ZTV::ServiceManager" and "DAB" of zentavio_de.ts and zentavio_ja.ts from interface.py and
dab.py, and the contexts of notices.py, and keeps every other context of the files as it is; the other languages
get the same texts, untranslated."""
import os, re, sys
from xml.sax.saxutils import escape
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from interface import T
from dab import T as DAB
from notices import T as NOTICES

folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
def write(text, code, context, table):
    text = re.sub(r"<context>\s*<name>%s</name>.*?</context>\n?" % re.escape(context), "", text, flags=re.S)
    lines = ["<context>", "    <name>%s</name>" % context]
    for source, (de, ja) in table.items():
        target = {"de": de, "ja": ja}.get(code)
        lines += ["    <message>", "        <source>%s</source>" % escape(source, {'"': "&quot;", "'": "&apos;"}),
                  ('        <translation>%s</translation>' % escape(target, {'"': "&quot;", "'": "&apos;"})) if target
                  else '        <translation type="unfinished"></translation>', "    </message>"]
    lines.append("</context>")
    return text.replace("</TS>", "\n".join(lines) + "\n</TS>")

for code in ("de", "es", "fr", "hi", "it", "ja", "nn", "sv", "tr"):
    path = os.path.join(folder, "zentavio_%s.ts" % code)
    text = open(path, encoding="utf-8").read()
    text = write(text, code, "ZTV::ServiceManager", T)
    text = write(text, code, "DAB", DAB)
    for context, table in NOTICES.items():
        text = write(text, code, context, table)
    open(path, "w", encoding="utf-8").write(text)
