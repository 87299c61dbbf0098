#!/usr/bin/env python3
"""Rewrites the default target's values spelled in C++ test sources into the profile's.

    tests/support/profile_sweep.py FILE...            rewrite the names and identifiers
    tests/support/profile_sweep.py --versions FILE... the version texts too

Every ordinary string literal that holds one of the texts below is split around it and joined
with the expression of tests/support/target.h that gives the profile's value ("Applications/
InDesign A" becomes "Applications/" + profile::keyword() + " A"), longest text first; a path
component "InDesign.app" stays, since the rules never read a bundle's own name. The file
gets the header and the alias it needs. Comments, raw strings and character literals are left
as they are. What it cannot see is a literal whose type must stay const char* (a table's field,
an initializer_list<const char*>, a ternary's other branch): the compiler says where, and the
field becomes a std::string. A version is a number only in its place, so --versions is for files
whose numbers from 9999 to 11000 are all versions; read the diff.
"""

import re
import sys

# Each text in any letter case: as written, the profile's value; in another case, the value in
# another case.
NAMES = [
    ("com.adobe.InDesign", "profile::id()", "profile::idOtherCase()"),
    ("/private/tmp/InDesignCC2014", "profile::linkTail()", None),
    ("InDesignCC2014.bundle", "profile::bundleName()", None),
    ("InDesignCC2014", "profile::className()", "profile::otherCase(profile::className())"),
    ("Acme InDesign CC 2014", "profile::folderName()", "profile::otherCase(profile::folderName())"),
    ("InDesign CC 2014", "profile::name()", "profile::otherCase(profile::name())"),
    ("InDesign", "profile::keyword()", "profile::otherCase(profile::keyword())"),
]
VERSIONS = {
    "10000": "profile::lowestVersion()",
    "10999": "profile::highestVersion()",
    "9999": "profile::earlierVersion()",
    "11000": "profile::laterVersion()",
}
# A number of its own, the ends and the ones beyond them by name, any other in the range supported.
VERSION = re.compile(r"(?<![0-9.])(?:9999|1[01][0-9]{3})(?![0-9])")

# A bundle's own file name is never read by the rules: "/A/InDesign.app" stays as it is.
KEPT_NAME = "InDesign.app"
KEPT = re.compile(r"(?:^|(?<=/))InDesign\.app(?![A-Za-z0-9])")

LITERAL = re.compile(
    r'//[^\n]*|/\*.*?\*/|R"([^(]*)\(.*?\)\1"|\'(?:\\.|[^\\\'])*\'|(?<![A-Za-z0-9_])"((?:\\.|[^\\"\n])*)"',
    re.S)


def pieces(body, table, versions):
    """body split into ('text', literal piece) and ('expr', expression) in order."""
    out = [("text", body)]
    for text, expr, other_case in table:
        pattern = re.compile(re.escape(text), re.I if other_case else 0)
        split = []
        for kind, value in out:
            if kind != "text":
                split.append((kind, value))
                continue
            value = KEPT.sub("\0", value)
            at = 0
            for match in pattern.finditer(value):
                split.append(("text", value[at:match.start()].replace("\0", KEPT_NAME)))
                split.append(("expr", expr if match.group(0) == text else other_case))
                at = match.end()
            split.append(("text", value[at:].replace("\0", KEPT_NAME)))
        out = split
    if versions:
        split = []
        for kind, value in out:
            if kind != "text":
                split.append((kind, value))
                continue
            at = 0
            for match in VERSION.finditer(value):
                number = match.group(0)
                if number not in VERSIONS and not number.startswith("10"):
                    continue
                split.append(("text", value[at:match.start()]))
                split.append(("expr", VERSIONS.get(number, "profile::version()")))
                at = match.end()
            split.append(("text", value[at:]))
        out = split
    return [(k, v) for k, v in out if k == "expr" or v]


def rewrite(source, versions):
    changed = False

    def literal(match):
        nonlocal changed
        body = match.group(2)
        if body is None:
            return match.group(0)
        parts = pieces(body, NAMES, versions)
        if all(kind == "text" for kind, _ in parts):
            return match.group(0)
        changed = True
        joined = [value if kind == "expr" else '"' + value + '"' for kind, value in parts]
        # A literal beside this one ("a" "b") is joined to it before any +: give it one to join.
        before = match.string[:match.start()].rstrip()
        after = match.string[match.end():].lstrip()
        if parts[0][0] == "expr" and before.endswith('"'):
            joined.insert(0, '""')
        if parts[-1][0] == "expr" and after.startswith('"'):
            joined.append('""')
        return " + ".join(joined)

    out = LITERAL.sub(literal, source)
    if not changed:
        return source
    if '#include "tests/support/target.h"' not in out:
        includes = list(re.finditer(r'^#include "[^"]+"\n', out, re.M))
        at = includes[-1].end() if includes else 0
        out = out[:at] + '#include "tests/support/target.h"\n' + out[at:]
    if "namespace profile = tests::profile;" not in out and "namespace tests" not in out:
        alias = "namespace profile = tests::profile;\n"
        first = (re.search(r"^namespace \{\n", out, re.M) or
                 re.search(r"^namespace [^\n]*\{\n", out, re.M))
        if first:
            at = first.end()
            out = out[:at] + "\n" + alias + ("" if out[at:].startswith("\n") else "\n") + out[at:]
        else:
            includes = list(re.finditer(r"^#include [^\n]+\n", out, re.M))
            at = includes[-1].end() if includes else 0
            out = out[:at] + "\n" + alias + out[at:]
    return out


def main(argv):
    versions = "--versions" in argv
    for path in (a for a in argv if a != "--versions"):
        with open(path, encoding="utf-8", errors="surrogateescape") as f:
            source = f.read()
        out = rewrite(source, versions)
        if out != source:
            with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
                f.write(out)
            print(path)


if __name__ == "__main__":
    main(sys.argv[1:])
