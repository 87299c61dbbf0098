#!/usr/bin/python3
"""Holds the reader's answers on XML property lists against Python's plistlib.

    plistlib_oracle.py DUMP [--framed] PATH...

DUMP is tests/platform/info_strings_dump from a build; each PATH is a file or a folder of files
(the fuzz corpus, the crashes a fuzz run kept). --framed: the files are bundle_facts fuzz inputs.
Binary lists are left out: libplist reads those. Exits 1 and names each file where the two differ.

The one allowance: the reader does not check the text of integer, real, data and date values,
none of which it reads, where plistlib refuses a file whose such text does not convert. The
oracle's plistlib is given the same leniency, and files where only that made a difference are
counted apart.
"""
import io
import json
import os
import plistlib
import subprocess
import sys

KEYS = ("CFBundleIdentifier", "CFBundleVersion", "CFBundlePackageType")


class LenientParser(plistlib._PlistParser):
    def _placeholder(self):
        self.get_data()
        self.add_object(None)

    end_integer = end_real = end_data = end_date = _placeholder


def plistlib_strings(data, parser_class):
    """The three strings plistlib reads from data's top-level dictionary, or None."""
    try:
        root = parser_class(dict_type=dict).parse(io.BytesIO(data))
    except Exception:
        return None
    if not isinstance(root, dict):
        return None
    return {key: root[key] if isinstance(root.get(key), str) else None for key in KEYS}


def info_plist_part(data, framed):
    if not framed:
        return data
    if len(data) < 2:
        return b""
    return data[2 + min(data[1], len(data) - 2):]


def files_under(paths):
    for path in paths:
        if os.path.isdir(path):
            for name in sorted(os.listdir(path)):
                full = os.path.join(path, name)
                if os.path.isfile(full):
                    yield full
        else:
            yield path


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    dump, args = argv[1], argv[2:]
    framed = "--framed" in args
    files = list(files_under(a for a in args if a != "--framed"))
    xml_files = []
    for path in files:
        with open(path, "rb") as f:
            if not info_plist_part(f.read(), framed).startswith(b"bplist00"):
                xml_files.append(path)

    answers = {}
    # One process for many files; the command line stays well under the system's limit.
    for start in range(0, len(xml_files), 500):
        chunk = xml_files[start:start + 500]
        out = subprocess.run([dump] + (["--framed"] if framed else []) + chunk,
                             check=True, capture_output=True, text=True).stdout
        for line in out.splitlines():
            answer = json.loads(line)
            path = chunk[answer["index"] - (2 if framed else 1)]
            strings = answer["strings"]
            answers[path] = None if strings is None else {
                key: None if value is None else bytes.fromhex(value).decode("utf-8")
                for key, value in strings.items()}

    differ = 0
    lenient = 0
    read = 0
    for path in xml_files:
        with open(path, "rb") as f:
            data = info_plist_part(f.read(), framed)
        expected = plistlib_strings(data, LenientParser)
        if expected is not None:
            read += 1
            if plistlib_strings(data, plistlib._PlistParser) is None:
                lenient += 1
        if answers[path] != expected:
            differ += 1
            print(f"{path}: reader {answers[path]!r}, plistlib {expected!r}")
    print(f"{len(xml_files)} XML inputs ({len(files) - len(xml_files)} binary left out), "
          f"{read} read by both, {lenient} of them only with unchecked value texts, "
          f"{differ} differ")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
