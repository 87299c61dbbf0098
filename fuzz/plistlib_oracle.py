#!/usr/bin/python3
"""Holds the reader's answers on XML property lists against Python's plistlib.

    plistlib_oracle.py DUMP [--framed] PATH...
    plistlib_oracle.py DUMP --generate COUNT [SEED]

DUMP is tests/platform/info_strings_dump from a build; each PATH is a file or a folder of files
(the fuzz corpus, the crashes a fuzz run kept). --framed: the files are bundle_facts fuzz inputs.
Binary lists are left out: libplist reads those. --generate makes COUNT lists of the shapes real
and odd Info.plist files take, in several encodings, some of them broken, from a fixed SEED.
Exits 1 and names each input where the two differ.

Two allowances. The reader does not check the text of integer, real, data and date values, none
of which it reads, where plistlib refuses a file whose such text does not convert: the oracle's
plistlib is given the same leniency, and files where only that made a difference are counted
apart. And encodings beyond expat's own four are looked up by name in ICU where Python looks them
up in its codecs: where Python knows no codec of the declared name, or its codec leaves a byte of
the file undefined, a difference is counted apart.
"""
import codecs
import io
import re
import json
import os
import plistlib
import random
import struct
import subprocess
import sys

KEYS = ("CFBundleIdentifier", "CFBundleVersion", "CFBundlePackageType")


class LenientParser(plistlib._PlistParser):
    def _placeholder(self):
        self.get_data()
        self.add_object(None)

    end_integer = end_real = end_data = end_date = _placeholder


EXPAT_ENCODINGS = {"utf-8", "utf-16", "iso-8859-1", "us-ascii"}


def encoding_allowance(data, reader_read):
    """Why the reader may read data otherwise than plistlib: it declares an encoding expat leaves
    to its caller, and Python has no codec of that name, or its codec leaves a byte of data
    undefined that ICU's table of the same name may define, or the reader refused the file
    whole, as it does when ICU knows no converter of the name. None when there is no such reason."""
    for prefix, codec in ((b"\xef\xbb\xbf", "utf-8"), (b"\xff\xfe", "utf-16-le"),
                          (b"\xfe\xff", "utf-16-be"), (b"<\0", "utf-16-le"), (b"\0<", "utf-16-be"),
                          (b"", "latin-1")):
        if data.startswith(prefix):
            head = data[len(prefix):len(prefix) + 400].decode(codec, errors="replace")
            break
    match = re.match(r'<\?xml[^>]*encoding\s*=\s*["\']([^"\']*)["\']', head)
    if not match or match.group(1).lower() in EXPAT_ENCODINGS:
        return None
    try:
        codec = codecs.lookup(match.group(1))
    except LookupError:
        return "no Python codec of the name"
    if not reader_read:
        return "no ICU converter of the name"
    for byte in set(data):
        if byte >= 0x80:
            try:
                codec.decode(bytes([byte]))
            except UnicodeError:
                return "a byte Python's codec leaves undefined"
    return None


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


TEXTS = ["com.adobe.InDesign", "10500", "APPL", "$(PRODUCT_BUNDLE_IDENTIFIER)", "x", "", " ",
         "\t", "\n", "\r\n", "\r", "&amp;", "&lt;&gt;", "&quot;&apos;", "&#x4e2d;", "&#233;",
         "&#65;", "&bogus;", "<![CDATA[a<&]]>", "<!-- c -->", "<?pi x?>", "donn\u00e9es",
         "\u4e2d\u6587", "\U0001F600", "<b/>", "<b>i</b>", "&#x1F600;", "]]>", "&", "<"]
KEYS_MADE = list(KEYS) * 3 + ["Other", "", "CFBundleName", "cfbundleidentifier"]
ENCODINGS = [None, "UTF-8", "utf-8", "UTF-16", "utf-16", "ISO-8859-1", "US-ASCII",
             "windows-1252", "latin1", "macintosh", "no-such"]


def text(rng):
    return "".join(rng.choice(TEXTS) for _ in range(rng.randrange(0, 4)))


def value(rng, depth):
    kind = rng.randrange(12 if depth < 4 else 7)
    if kind < 3:
        return "<string>%s</string>" % text(rng) if rng.random() < 0.9 else "<string/>"
    if kind == 3:
        return rng.choice(["<true/>", "<false/>", "<integer>%d</integer>" % rng.randrange(99),
                           "<integer>x</integer>", "<real>1.5</real>", "<data>QUJD</data>",
                           "<date>2014-06-18T00:00:00Z</date>", "<date>never</date>"])
    if kind == 4:
        return rng.choice(["<unknown>%s</unknown>" % text(rng), "<!-- note -->", "<?pi?>", ""])
    if kind == 5:
        return "<key>%s</key>" % rng.choice(KEYS_MADE)
    if kind == 6:
        return "<array/>" if rng.random() < 0.5 else "<dict/>"
    if kind < 10:
        return dictionary(rng, depth + 1)
    return "<array>%s</array>" % "".join(value(rng, depth + 1) for _ in range(rng.randrange(4)))


def dictionary(rng, depth):
    entries = []
    for _ in range(rng.randrange(6)):
        if rng.random() < 0.95:
            entries.append("<key>%s</key>" % rng.choice(KEYS_MADE))
        if rng.random() < 0.95:
            entries.append(value(rng, depth))
        entries.append(rng.choice(["", "\n\t", "\r\n", "<!-- c -->"]))
    return "<dict>%s</dict>" % "".join(entries)


def generated(rng):
    """One list: a declaration, a DOCTYPE, the plist element and a root, encoded, maybe broken."""
    encoding = rng.choice(ENCODINGS)
    parts = []
    if encoding or rng.random() < 0.5:
        parts.append('<?xml version="1.0"%s?>\n' % (' encoding="%s"' % encoding if encoding else ""))
    parts.append(rng.choice([
        "", '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
            '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n',
        "<!DOCTYPE plist>", "<!DOCTYPE plist [<!-- internal -->]>",
        '<!DOCTYPE plist [<!ENTITY e "com.adobe.InDesign">]>',
        '<!DOCTYPE plist SYSTEM "nowhere.dtd">']))
    root = dictionary(rng, 0) if rng.random() < 0.8 else value(rng, 0)
    if rng.random() < 0.1:
        root += value(rng, 0)
    parts.append('<plist version="1.0">%s</plist>\n' % root if rng.random() < 0.9 else root)
    document = "".join(parts)
    name = (encoding or "utf-8").lower()
    if name == "utf-16":
        data = rng.choice([b"\xff\xfe" + document.encode("utf-16-le"),
                           b"\xfe\xff" + document.encode("utf-16-be"),
                           document.encode("utf-16-le")])
    elif name in ("iso-8859-1", "latin1", "us-ascii", "windows-1252", "macintosh"):
        codec = {"us-ascii": "ascii", "macintosh": "mac-roman"}.get(name, name)
        data = document.encode(codec, errors="xmlcharrefreplace")
    else:
        data = document.encode("utf-8", errors="surrogatepass")
        if rng.random() < 0.1:
            data = b"\xef\xbb\xbf" + data
    if rng.random() < 0.15:
        at = rng.randrange(len(data) + 1)
        data = data[:at] + bytes([rng.randrange(256)]) * rng.randrange(3) + data[at + 1:]
    return data


def strings_of(answer):
    """The strings of one line of DUMP's answer, decoded from hex, or None."""
    strings = answer["strings"]
    return None if strings is None else {
        key: None if value is None else bytes.fromhex(value).decode("utf-8")
        for key, value in strings.items()}


def answers_of_stream(dump, inputs):
    stream = b"".join(struct.pack("<I", len(data)) + data for data in inputs)
    out = subprocess.run([dump, "--stream"], input=stream, check=True,
                         capture_output=True).stdout.decode()
    answers = [None] * len(inputs)
    for line in out.splitlines():
        answer = json.loads(line)
        answers[answer["index"]] = strings_of(answer)
    return answers


class Tally:
    """The reader's answers held against plistlib's, input by input."""

    def __init__(self):
        self.read = self.lenient = self.names = self.differ = 0
        self.expected = None

    def differs(self, data, answer):
        """Counts the input; true when the two differ beyond the allowances. plistlib's own answer
        is left in expected."""
        self.expected = expected = plistlib_strings(data, LenientParser)
        if expected is not None:
            self.read += 1
            if plistlib_strings(data, plistlib._PlistParser) is None:
                self.lenient += 1
        if answer == expected:
            return False
        if encoding_allowance(data, answer is not None):
            self.names += 1
            return False
        self.differ += 1
        return True

    def summary(self):
        return (f"{self.read} read by both, {self.lenient} of them only with unchecked value "
                f"texts, {self.names} apart on an encoding Python's codecs know otherwise, "
                f"{self.differ} differ")


def generate(dump, count, seed):
    rng = random.Random(seed)
    inputs = [generated(rng) for _ in range(count)]
    answers = answers_of_stream(dump, inputs)
    tally = Tally()
    for index, data in enumerate(inputs):
        if tally.differs(data, answers[index]) and tally.differ <= 20:
            print(f"generated {index}: {data!r}\n  reader {answers[index]!r}, "
                  f"plistlib {tally.expected!r}")
    print(f"{count} generated XML lists (seed {seed}), {tally.summary()}")
    return 1 if tally.differ else 0


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    dump, args = argv[1], argv[2:]
    if args[:1] == ["--generate"] and len(args) in (2, 3):
        return generate(dump, int(args[1]), int(args[2]) if len(args) == 3 else 1)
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
            answers[chunk[answer["index"] - (2 if framed else 1)]] = strings_of(answer)

    tally = Tally()
    for path in xml_files:
        with open(path, "rb") as f:
            data = info_plist_part(f.read(), framed)
        if tally.differs(data, answers[path]):
            print(f"{path}: reader {answers[path]!r}, plistlib {tally.expected!r}")
    print(f"{len(xml_files)} XML inputs ({len(files) - len(xml_files)} binary left out), "
          f"{tally.summary()}")
    return 1 if tally.differ else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
